#include "family_report.h"

namespace tesmora {
namespace {

// One JSON report nested two levels down: each of its lines indented by four more.
std::string Nested(const std::string& report) {
    std::string out = "    ";
    for (std::size_t k = 0; k + 1 < report.size(); ++k) {
        out += report[k];
        if (report[k] == '\n') out += "    ";
    }
    return out;
}

}  // namespace

std::string FamilyReportText(const std::vector<std::string>& reports, const std::vector<std::string>& usins,
                             ReportLanguage language) {
    const auto t = [language](std::string_view chinese) { return InLanguage(language, chinese); };
    const std::size_t count = reports.size();
    std::string out;
    for (std::size_t k = 0; k < count; ++k) {
        out += t("=== 表 ") + std::to_string(k + 1) + " / " + std::to_string(count) + t("：Usin ") + usins[k] +
               " ===\n" + reports[k];
    }
    return out;
}

std::string FamilyReportJson(const std::vector<std::string>& reports) {
    const std::size_t count = reports.size();
    std::string out = "{\n  \"tables\": [\n";
    for (std::size_t k = 0; k < count; ++k) out += Nested(reports[k]) + (k + 1 < count ? ",\n" : "\n");
    out += "  ]\n}\n";
    return out;
}

}  // namespace tesmora
