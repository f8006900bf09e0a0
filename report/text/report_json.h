#pragma once

#include <string>

#include "report_figures.h"

namespace tesmora {

// The report as one JSON object (UTF-8, ending in a line end). A figure that
// does not exist for these inputs is null; every number is finite.
std::string ReportJson(const ReportFigures& figures);

}  // namespace tesmora
