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

// The language of the plot's labels for the length of one drawing call, so
// that the panels' helpers need not hand it on.
class LabelLanguage {
public:
    explicit LabelLanguage(ReportLanguage asked);
    ~LabelLanguage();
    LabelLanguage(const LabelLanguage&) = delete;
    LabelLanguage& operator=(const LabelLanguage&) = delete;

private:
    ReportLanguage before_;
};

// A piece in the language of the drawing call under way (Chinese outside one).
std::string InLabelLanguage(std::string_view chinese);

}  // namespace tesmora
