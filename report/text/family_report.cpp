#include "family_report.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tesmora {

std::string FamilyReportHeading(std::size_t k, std::size_t count, const std::string& usin,
                                ReportLanguage language) {
    const auto t = [language](std::string_view chinese) { return InLanguage(language, chinese); };
    return t("=== 表 ") + std::to_string(k + 1) + " / " + std::to_string(count) + t("：Usin ") + usin + " ===\n";
}

std::string FamilyReportJsonItem(std::string report, std::size_t k, std::size_t count) {
    // Nested two levels down: each of its lines indented by four more, its
    // last line end the item's. Made in the report's own bytes, from the
    // back, a line at a time: a report is megabytes, and a family makes one
    // on every core.
    const std::string_view tail = k + 1 < count ? ",\n" : "\n";
    const std::size_t kept = report.empty() ? 0 : report.size() - 1;
    const auto lines = static_cast<std::size_t>(std::count(report.begin(), report.begin() + kept, '\n'));
    const std::size_t size = 4 + kept + 4 * lines + tail.size();
    report.resize(size);
    char* const s = report.data();
    std::memcpy(s + size - tail.size(), tail.data(), tail.size());
    std::size_t to = size - tail.size();
    std::size_t from = kept;
    while (true) {
        const std::size_t end = std::string_view(s, from).rfind('\n');
        const std::size_t start = end == std::string_view::npos ? 0 : end + 1;
        to -= from - start;
        std::memmove(s + to, s + start, from - start);
        if (start == 0) break;
        to -= 5;
        std::memcpy(s + to, "\n    ", 5);
        from = end;
    }
    std::memset(s, ' ', 4);
    return report;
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
