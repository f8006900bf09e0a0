#pragma once

#include <string>

#include "report_figures.h"

namespace tesmora {

// The report for a person: the same figures as the JSON form, labelled in
// Chinese like the window, with units (UTF-8, CR-free line ends).
std::string ReportText(const ReportFigures& figures);

// The Chinese text of a warning.
std::string WarningText(ReportWarning warning);

}  // namespace tesmora
