#include "input_warnings.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "error_line.h"
#include "leading_number.h"
#include "run_error.h"
#include "to_int16.h"

namespace tesmora {
namespace {

bool English(ReportLanguage language) { return language == ReportLanguage::English; }

// As --help and the window name them.
std::string ValueName(std::size_t k, ReportLanguage language) {
    static constexpr const char* English[] = {"FREQUENCY", "DIVISIONS", "UDC", "USIN"};
    static constexpr const char* Chinese[] = {"输出频率", "0-180°分成的份数", "方波幅值Udc", "正弦波幅值Usin"};
    return language == ReportLanguage::English ? English[k] : Chinese[k];
}

std::string Shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value + 0.0);
    return text;
}

std::string Quoted(const std::string& text, ReportLanguage language) {
    return English(language) ? "'" + text + "'" : "“" + text + "”";
}

}  // namespace

std::vector<std::string> ValueTextWarnings(const std::array<std::string, 4>& texts, std::size_t count,
                                           ReportLanguage language) {
    std::vector<std::string> warnings;
    const bool en = English(language);
    for (std::size_t k = 0; k < count && k < texts.size(); ++k) {
        const std::string& text = texts[k];
        std::size_t used = 0;
        const double value = LeadingNumber(text, &used);
        const std::string named = ValueName(k, language) + (en ? " " : "") + Quoted(text, language);
        if (used == 0) {
            warnings.push_back(en ? named + " does not start with a number: it is read as 0"
                                  : named + "不是以数字开头：按0计算");
            continue;
        }
        if (!(value >= -32768.5 && value < 32767.5)) continue;  // the run stops with an overflow
        const std::int16_t whole = ToInt16(value);
        if (used < text.size()) {
            warnings.push_back(en ? named + ": the text after the number " + text.substr(0, used) +
                                        " is ignored"
                                  : named + "：数字" + text.substr(0, used) + "之后的文字被忽略");
        }
        if (whole != value) {
            warnings.push_back(en ? named + " is not a whole number: it is read as " + std::to_string(whole) +
                                        " (a half goes to the even one)"
                                  : named + "不是整数：按" + std::to_string(whole) + "计算（恰为一半时取偶数）");
        }
    }
    return warnings;
}

std::vector<std::string> ClassicInputWarnings(const TableInputs& in, ReportLanguage language) {
    std::vector<std::string> warnings;
    if (in.udc != 0 && std::abs(in.usin) > std::abs(in.udc)) {
        const std::string m = Shown(std::round(std::abs(static_cast<double>(in.usin) / in.udc) * 1000) / 1000);
        const std::string usin = std::to_string(in.usin), udc = std::to_string(in.udc);
        warnings.push_back(English(language)
                               ? "USIN " + usin + " V is above UDC " + udc + " V (Usin / Udc = " + m +
                                     " > 1): the table over-modulates, so its output is not the sine asked for"
                               : "正弦波幅值Usin " + usin + " V大于方波幅值Udc " + udc + " V（Usin / Udc = " + m +
                                     " > 1）：过调制，输出不是所要的正弦波");
    }
    return warnings;
}

std::string ZeroWidthWatch::Warning() const {
    if (pulses_ == 0 || nonZero_ != 0) return {};
    const bool en = English(language_);
    const std::string head = en ? "every pulse width is 0 us" : "所有脉宽都是0 us";
    // Usin 0 asks for nothing, and a text read as 0 is said already.
    if (inputs_.usin == 0) return {};
    // A slot is a 2N-th of the sine's period.
    const double slotUs = 1e6 / (2.0 * std::abs(static_cast<double>(inputs_.frequency)) * inputs_.pulses);
    const std::string slot = Shown(std::round(slotUs * 1000) / 1000);
    const std::string f = std::to_string(inputs_.frequency), n = std::to_string(inputs_.pulses);
    if (slotUs < 1) {
        return en ? head + ": at FREQUENCY " + f + " Hz and DIVISIONS " + n + " a slot is 1e6 / (2 f N) = " + slot +
                        " us (FREQUENCY is the output sine's frequency, not the switching frequency)"
                  : head + "：输出频率" + f + " Hz、分成" + n + "份时每份只有1e6 / (2 f N) = " + slot +
                        " us（输出频率是正弦波的频率，不是开关频率）";
    }
    const std::string m = Shown(std::round(std::abs(static_cast<double>(inputs_.usin) / inputs_.udc) * 1000) / 1000);
    return en ? head + ": in a slot of " + slot + " us at Usin / Udc = " + m + " even the widest pulse is under 0.5 us"
              : head + "：每份" + slot + " us、Usin / Udc = " + m + "时最宽的脉冲也不到0.5 us";
}

std::string ClassicWarningLine(const std::string& message, ReportLanguage language) {
    return English(language) ? WarningLine(message) : "tesmora-tables: 警告：" + ShownOnOneLine(message) + "\n";
}

std::string RunErrorText(const RunError& error, ReportLanguage language) {
    if (!English(language)) return error.what();
    return DescribeRunErrorInEnglish(error.kind(), error.fileName(), error.reason());
}

}  // namespace tesmora
