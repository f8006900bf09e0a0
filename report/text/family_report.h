#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report_language.h"

namespace tesmora {

// The reports of a family, one for each Usin: text reports each under a
// line naming its table and Usin, JSON reports as the "tables" of one object.
// A piece at a time, for a family printed as it is made:
// the line in front of text report k of count,
std::string FamilyReportHeading(std::size_t k, std::size_t count, const std::string& usin,
                                ReportLanguage language = ReportLanguage::Chinese);
// and JSON report k of count as an element of "tables", its comma included;
std::string FamilyReportJsonItem(std::string report, std::size_t k, std::size_t count);
constexpr const char* FamilyReportJsonHead = "{\n  \"tables\": [\n";
constexpr const char* FamilyReportJsonTail = "  ]\n}\n";

// or whole.
std::string FamilyReportText(const std::vector<std::string>& reports, const std::vector<std::string>& usins,
                             ReportLanguage language = ReportLanguage::Chinese);
std::string FamilyReportJson(const std::vector<std::string>& reports);

}  // namespace tesmora
