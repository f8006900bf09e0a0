#pragma once

#include <functional>
#include <vector>

#include "legs_report.h"
#include "modulated_leg.h"
#include "report_settings.h"

namespace tesmora {

// Widths that make up for the dead time. In each gap after a command edge
// the leg sits on the rail its current picks, or floats where that current
// reaches 0 (switched_leg.h): against the command the gap adds or takes
// away volt-seconds. A compensated table moves each edge so that, with the
// load's own steady-state current through those gaps, every table value's
// share of the leg's on-time is the uncompensated value's without a dead
// time. The gaps move with the edges and the current with the gaps, so the
// values are found as a fixed point: each pass solves the steady state of
// the corrected pattern exactly and sets every value to its target less the
// volt-seconds its gaps added.

// The fixed point x = clamp(target - error(x)) to within `tolerance` (the
// largest move of a pass), each x in [0, limit] and within reach of its
// target. A value held at either end, or held where it swings from pass to
// pass in a cycle, is clipped. error may raise; the loop stops after
// maxPasses and says so.
struct WidthFixedPoint {
    int passes = 0;
    bool settled = false;
    std::vector<bool> held;    // the values held at 0 or the limit in the last pass, or in a cycle
    double lastMove = 0;       // the largest change of the last pass
    std::vector<double> values;
};
WidthFixedPoint SettleWidths(const std::vector<double>& target, double limit, double reach,
                             const std::function<std::vector<double>(const std::vector<double>&)>& error,
                             double tolerance, int maxPasses);

// A pattern's table values, every source's slots in turn (source p's slot k
// at (p S + k) V + v, V values a slot), and the slots they make, placed in
// their slot as the leg's alignment places the uncompensated ones.
std::vector<double> TableValues(const ModulatedLeg& leg);
std::vector<LegSlot> SlotsOfValues(const ModulatedLeg& leg, const std::vector<double>& values);

// A pattern of slots held whole (source p's slot k at p S + k), as the report reads it.
class SlotsLeg : public LegSource {
public:
    SlotsLeg(const std::vector<LegSlot>& slots, int slotsPerSource) : slots_(slots), s_(slotsPerSource) {}
    LegInterval Slot(int k) const override { return SlotOf(0, k); }
    LegInterval SlotOf(int source, int k) const override;

private:
    const std::vector<LegSlot>& slots_;
    int s_;
};

// The volt-seconds (fractions of a slot at the full rail) that the dead
// time's gaps add to each table value of the pattern, in the exact periodic
// steady state with this load. Raises DeadTimeCoversPeriod, or
// DeadTimeUnsettled where the circuit does not settle.
std::vector<double> GapErrors(const ModulatedLeg& leg, const std::vector<LegSlot>& slots, double deadTimeSeconds,
                              const Load& load);

struct DeadTimeCompensation {
    std::vector<LegSlot> slots;  // source p's slot k at p S + k
    int passes = 0;
    bool settled = false;
    int clippedSlots = 0;  // slots with a value held at 0 or the slot's end, or in a cycle
    double lastMoveSeconds = 0;
};
// A pass moves every value by less than this when the widths are found.
constexpr double CompensationToleranceSeconds = 1e-10;
constexpr int CompensationMaxPasses = 40;
DeadTimeCompensation CompensateDeadTime(const ModulatedLeg& leg, double deadTimeSeconds, const Load& load);

}  // namespace tesmora
