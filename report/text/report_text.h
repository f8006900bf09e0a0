#pragma once

#include <string>

#include "report_figures.h"
#include "report_language.h"

namespace tesmora {

// The report for a person: the same figures as the JSON form, labelled in
// Chinese like the window (or in English), with units (UTF-8, CR-free line ends).
std::string ReportText(const ReportFigures& figures, ReportLanguage language = ReportLanguage::Chinese);

// The text of a warning.
std::string WarningText(ReportWarning warning, ReportLanguage language = ReportLanguage::Chinese);

}  // namespace tesmora
