#pragma once

#include "legs_report.h"
#include "report_figures.h"
#include "report_settings.h"

namespace tesmora {

// How leg A switches over one period, and at what current: every change of
// its level, in time order around the period (an edge on a slot boundary
// counts where the next slot does not go on at the same level), and with an
// R-L load (load not null, no capacitor) the switching-loss index, the sum
// over those edges of |i(t_e)|, the load's exact steady-state current at
// each edge (ripple included, see edge_current.h) from the model's output
// voltage (V_AN of a star load, V_AB of a bridge's load: the current that
// leg A carries). Switching losses grow about linearly with the current
// switched, so the index compares references at one load and switching
// frequency. No dead time: the edges are the command's.
ReportFigures::Switching SwitchingOf(const LegsModel& model, const LegSource& leg, const Load* load);

}  // namespace tesmora
