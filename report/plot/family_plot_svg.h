#pragma once

#include <string>
#include <vector>

#include "report_figures.h"
#include "report_language.h"

namespace tesmora {

// One SVG image for a family of tables, one for each Usin: the fundamental
// against Usin (with the target |Usin| beside it), and below it the WTHD (and
// the current's THD with a load) against Usin.
std::string FamilyPlotSvg(const std::vector<ReportFigures>& tables,
                          ReportLanguage language = ReportLanguage::Chinese);

}  // namespace tesmora
