#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tesmora {

// The language of the text report and the plot's labels (--lang); the JSON
// report has none.
enum class ReportLanguage { Chinese, English };

// "zh" or "en".
std::optional<ReportLanguage> ParseReportLanguage(std::string_view text);

// A piece of the report's or the plot's text, written in Chinese where it is
// used, in the language asked for: the English of every piece is in one
// table (report_language.cpp); a piece it lacks stays Chinese.
std::string InLanguage(ReportLanguage language, std::string_view chinese);

}  // namespace tesmora
