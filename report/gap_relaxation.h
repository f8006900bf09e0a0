#pragma once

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
// period ends as the one before it did, or after about `budget` gaps.
struct GapRelaxation {
    std::vector<GapRail> rails;  // of the last period run
    int periods = 0;
    bool settled = false;
};

GapRelaxation RelaxGaps(const LegCommand& command, const std::vector<DeadGap>& gaps, std::vector<GapRail> rails,
                        const LegVoltage& output, const Load& load, double slotSeconds, double legSign,
                        LoadState start, long budget);

}  // namespace tesmora
