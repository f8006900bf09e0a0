#pragma once

#include <array>
#include <vector>

#include "legs_report.h"
#include "report_settings.h"
#include "steady_state.h"
#include "switched_leg.h"

namespace tesmora {

// The bridge run forward in time, period after period, exactly between its
// edges, from the load's state at the first gap's start: in each gap the
// leg sits on the rail its current picks at the gap's start, and from where
// that current reaches 0 the diodes hold it there. The other terms of the
// output are the leg's own past (copies a whole number of slots later, as
// in the periodic steady state). The circuit loses energy in R, so the
// periods settle where rail-by-rail iteration can swing; it stops when a
// period ends as the one before it did, or after about `budget` gaps (at
// least four periods; fewer only where the budget is under four).
struct GapRelaxation {
    std::vector<GapRail> rails;  // of the last period run
    int periods = 0;
    bool settled = false;
};

GapRelaxation RelaxGaps(const LegCommand& command, const std::vector<DeadGap>& gaps, std::vector<GapRail> rails,
                        const LegVoltage& output, const Load& load, double slotSeconds, double legSign,
                        LoadState start, long budget);

// Three legs of their own into a star of three equal R-L phases (each leg
// with its own command and gaps; the current of leg x out of it into phase
// x). In a gap a leg sits on the rail its own current picks; a current that
// reaches 0 is held there and the pole floats to the neutral: (s_y + s_z) / 2
// while the other two conduct, to the one that does when two are held.
struct StarLeg {
    LegCommand command;
    std::vector<DeadGap> gaps;
    std::vector<GapRail> rails;
};
struct StarRelaxation {
    int periods = 0;
    bool settled = false;
};
// start: the currents of legs A and B at slot 0 (C's is the rest).
StarRelaxation RelaxStar(std::array<StarLeg, 3>& legs, const Load& load, double slotSeconds,
                         std::array<double, 2> start, long budget);

}  // namespace tesmora
