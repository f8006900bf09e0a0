#pragma once

#include "legs_report.h"
#include "report_figures.h"
#include "report_settings.h"

namespace tesmora {

// How each leg switches over one period, and at what current: every change
// of its level, in time order around the period (an edge on a slot boundary
// counts where the next slot does not go on at the same level), and with an
// R-L load whose L > 0 the switching-loss index, the sum over those edges of
// |i(t_e)|, the load's exact steady-state current at each edge (ripple
// included, see edge_current.h): for three phases the leg's own phase
// current of a star load, from its phase voltage; for a bridge the load's
// current, which both legs carry. Leg A's figures, each leg's, and their
// sums. Switching losses grow about linearly with the current switched, so
// the index compares references at one load and switching frequency.
// Without a load, with a capacitor or with L = 0 (the current then steps
// with the voltage at each edge) there is no index, and noIndexReason says
// why. No dead time: the edges are the command's. A leg whose own voltage
// is leg A's some whole slots later (three phases sharing one table, a
// bipolar bridge) has leg A's index, as it switches the same currents.
ReportFigures::Switching SwitchingOf(const LegsModel& model, const LegSource& leg, const Load* load);
// Whether SwitchingOf gives an index at this load: R-L with R > 0 and L > 0.
bool SwitchingIndexed(const Load* load);

}  // namespace tesmora
