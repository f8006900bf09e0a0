#pragma once

#include <optional>

#include "grid_limits.h"
#include "parallel_runner.h"

namespace tesmora {

// What the inverter drives: R in series with L, or with C > 0 an L-C output
// filter whose capacitor C has the load R across it. The current is the one
// through L.
struct Load {
    double ohms = 0;    // R > 0
    double henry = 0;   // L >= 0
    double farad = 0;   // C >= 0; 0: no capacitor
};

// How a bridge's dead-time gaps are judged (see LegsReport).
enum class DeadTimeModel {
    Exact,       // by the sign of the load's steady-state current at each gap
    FirstOrder,  // by the sign of the current's fundamental
};

// What a report is asked to show beside the table itself.
struct ReportSettings {
    int highestOrder = 0;      // 0: 4N + 1; held to 3 ... the larger of 2001 and 4N + 1
    double deadTimeUs = 0;     // the driver's dead time
    std::optional<Load> load;  // none: no current figures, a resistive load for the dead time
    bool edgeAligned = false;  // pulses at their slot's start, not in its middle
    const ParallelRunner* runner = nullptr;  // the harmonics' orders over the cores; none: one thread
    std::optional<GridLimits> limits = std::nullopt;  // judged on the load's current
};

}  // namespace tesmora
