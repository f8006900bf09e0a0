#pragma once

#include <string>

#include "pulse_train_sketch.h"
#include "report_figures.h"

namespace tesmora {

// One self-contained SVG image (no scripts, no external files): one period
// of the pulse train with the target sine and the table's fundamental drawn
// over it, and below it the harmonic spectrum in % of the fundamental.
std::string PlotSvg(const ReportFigures& figures, const PulseTrainSketch& sketch);

}  // namespace tesmora
