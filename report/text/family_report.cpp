#include "family_report.h"

#include <algorithm>

namespace tesmora {

std::string FamilyReportHeading(std::size_t k, std::size_t count, const std::string& usin,
                                ReportLanguage language) {
    const auto t = [language](std::string_view chinese) { return InLanguage(language, chinese); };
    return t("=== 表 ") + std::to_string(k + 1) + " / " + std::to_string(count) + t("：Usin ") + usin + " ===\n";
}

std::string FamilyReportJsonItem(const std::string& report, std::size_t k, std::size_t count) {
    // Nested two levels down: each of its lines indented by four more.
    std::string out = "    ";
    out.reserve(report.size() + 4 * static_cast<std::size_t>(std::count(report.begin(), report.end(), '\n')) + 8);
    for (std::size_t c = 0; c + 1 < report.size(); ++c) {
        out += report[c];
        if (report[c] == '\n') out += "    ";
    }
    out += k + 1 < count ? ",\n" : "\n";  // in place: a report is megabytes
    return out;
}

std::string FamilyReportText(const std::vector<std::string>& reports, const std::vector<std::string>& usins,
                             ReportLanguage language) {
    std::string out;
    for (std::size_t k = 0; k < reports.size(); ++k) {
        out += FamilyReportHeading(k, reports.size(), usins[k], language) + reports[k];
    }
    return out;
}

std::string FamilyReportJson(const std::vector<std::string>& reports) {
    std::string out = FamilyReportJsonHead;
    for (std::size_t k = 0; k < reports.size(); ++k) out += FamilyReportJsonItem(reports[k], k, reports.size());
    return out + FamilyReportJsonTail;
}

}  // namespace tesmora
