#pragma once

#include <string>
#include <vector>

#include "report_language.h"

namespace tesmora {

// The reports of a family, one for each Usin, as one text: text reports
// each under a line naming its table and Usin, JSON reports as the "tables"
// of one object.
std::string FamilyReportText(const std::vector<std::string>& reports, const std::vector<std::string>& usins,
                             ReportLanguage language = ReportLanguage::Chinese);
std::string FamilyReportJson(const std::vector<std::string>& reports);

}  // namespace tesmora
