#pragma once

#include <string>

#include "legs_report.h"
#include "pulse_train_sketch.h"
#include "report_figures.h"
#include "report_language.h"

namespace tesmora {

// One self-contained SVG image (no scripts, no external files): one period
// of the pulse train with the target sine and the table's fundamental drawn
// over it, and below it the harmonic spectrum in % of the fundamental.
std::string PlotSvg(const ReportFigures& figures, const PulseTrainSketch& sketch,
                    ReportLanguage language = ReportLanguage::Chinese);

// The same for a bridge of legs (figures with a modulation, from LegsReport):
// the output voltage over one period with the target and its fundamental,
// for three legs their duties, and the spectrum of the output.
std::string PlotLegsSvg(const ReportFigures& figures, const LegsSketch& sketch,
                        ReportLanguage language = ReportLanguage::Chinese);

}  // namespace tesmora
