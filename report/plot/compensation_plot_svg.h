#pragma once

#include <string>

#include "report_figures.h"

namespace tesmora {

// The load current's orders 3 ... 13 of a compensated table beside the
// uncompensated table's, both with the dead time, in dB of the compensated
// fundamental: one panel of the bridge's plot, between left and right,
// top and bottom (pixels), its legend from legendLeft.
std::string CompensationSpectrumPanel(const ReportFigures::Compensation& c, double left, double right, double top,
                                      double bottom, double legendLeft);

}  // namespace tesmora
