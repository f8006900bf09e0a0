// The text form: the JSON form's numbers, labelled in Chinese, with units.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "generate_tables.h"
#include "report_json.h"
#include "report_text.h"
#include "table_report.h"

namespace {

using nlohmann::json;

std::string Fixed(double x, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
    // A figure a rounding away from 0 on the negative side shows as 0.
    const std::string text = buffer;
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) return text.substr(1);
    return text;
}

struct Forms {
    std::string text;
    json j;
};

Forms Both(const char* f, const char* n, const char* udc, const char* usin, double deadTime = 0) {
    tesmora::TableReport report(0, deadTime);
    tesmora::ComputePulses(f, n, udc, usin, report);
    return {tesmora::ReportText(report.Figures()), json::parse(tesmora::ReportJson(report.Figures()))};
}

// Each line of the text form as "  label：value unit", the value rounded
// from the JSON form's figure; null shows as a dash without its unit.
struct Line {
    const char* label;
    const char* pointer;
    int decimals;  // -1: a whole number
    const char* unit;
};

const Line Lines[] = {
    {"输出频率", "/inputs/frequency_hz", -1, " Hz"},
    {"脉冲个数 N", "/inputs/pulses", -1, ""},
    {"方波幅值Udc", "/inputs/udc_v", -1, " V"},
    {"正弦波幅值Usin", "/inputs/usin_v", -1, " V"},
    {"调制比 m = Usin/Udc", "/modulation_index", 6, ""},
    {"周期 T", "/period_us", 3, " µs"},
    {"时隙 Ts = T/2N", "/slot_us", 3, " µs"},
    {"开关频率 2Nf", "/switching_hz", 0, " Hz"},
    {"最小", "/widths/min_us", -1, " µs"},
    {"最大", "/widths/max_us", -1, " µs"},
    {"宽度为零的脉冲", "/widths/zero_count", -1, " 个"},
    {"宽于时隙的脉冲", "/widths/clipped_count", -1, " 个"},
    {"最大占空比 |w|/Ts", "/widths/max_duty", 6, ""},
    {"不同的脉宽", "/widths/distinct_count", -1, " 种"},
    {"输出的 Σ|w|（按时隙截断）", "/area/table_us", 3, " µs"},
    {"要求的 Σ|w|（未截断）", "/area/demanded_us", 3, " µs"},
    {"取整前 Σ|w|", "/area/unrounded_us", 3, " µs"},
    {"正弦波的面积 |m|·T/π", "/area/exact_us", 3, " µs"},
    {"误差", "/area/error_percent", 4, " %"},
    {"幅值", "/fundamental/amplitude_v", 4, " V"},
    {"与 |Usin| 之比", "/fundamental/ratio_to_usin", 6, ""},
    {"相位", "/fundamental/phase_deg", 3, " °"},
    {"脉冲序列本身的 THD（全部谐波，由有效值）", "/thd_percent", 4, " %"},
    {"死区时间", "/dead_time/us", 3, " µs"},
    {"短于死区时间的脉冲", "/dead_time/shorter_pulses", -1, " 个"},
    {"关断时间短于死区时间的时隙", "/dead_time/shorter_gaps", -1, " 个"},
    {"死区时间使基波变化", "/dead_time/fundamental_change_v", 4, " V"},
};

void ExpectSameFigures(const Forms& forms) {
    for (const Line& line : Lines) {
        const json& value = forms.j.at(json::json_pointer(line.pointer));
        std::string shown;
        if (value.is_null()) {
            shown = "—";
        } else if (line.decimals < 0) {
            shown = std::to_string(value.get<long long>()) + line.unit;
        } else {
            shown = Fixed(value.get<double>(), line.decimals) + line.unit;
        }
        const std::string expected = "\n  " + std::string(line.label) + "：" + shown + "\n";
        EXPECT_NE(forms.text.find(expected), std::string::npos) << expected;
    }
    const std::string order = std::to_string(forms.j.at("thd_bandwidth_order").get<int>());
    for (const auto& [label, key] : {std::pair{"THD（至 ", "thd_bandwidth_percent"},
                                     std::pair{"WTHD（至 ", "wthd_percent"}}) {
        const json& value = forms.j.at(key);
        const std::string expected = std::string(label) + order + " 次）：" +
                                     (value.is_null() ? "—" : Fixed(value.get<double>(), 4) + " %");
        EXPECT_NE(forms.text.find(expected), std::string::npos) << expected;
    }
    // One row per harmonic, in order.
    std::size_t at = forms.text.find("  次数");
    ASSERT_NE(at, std::string::npos);
    for (const json& h : forms.j.at("harmonics")) {
        char row[128];
        const json& percent = h.at("percent_of_fundamental");
        std::snprintf(row, sizeof row, "\n  %4d  %12s  %12s\n", h.at("order").get<int>(),
                      Fixed(h.at("amplitude_v").get<double>(), 4).c_str(),
                      percent.is_null() ? "—" : Fixed(percent.get<double>(), 4).c_str());
        at = forms.text.find(row, at);
        ASSERT_NE(at, std::string::npos) << row;
    }
}

TEST(ReportText, ShowsTheSameFiguresAsTheJson) {
    ExpectSameFigures(Both("50", "200", "300", "220"));
    ExpectSameFigures(Both("50", "20", "100", "220", 2.5));
    ExpectSameFigures(Both("-50", "3", "300", "-220"));
    ExpectSameFigures(Both("50", "0", "300", "220"));
    ExpectSameFigures(Both("0", "0", "0", "0"));
}

TEST(ReportText, WarningsWithTheirCodeAndChineseText) {
    const Forms over = Both("50", "20", "100", "220");
    // The code is the label: the text is not labelled again.
    EXPECT_NE(over.text.find("\n  overmodulation：有脉冲宽于其时隙，按占满时隙计\n"), std::string::npos) << over.text;
    const Forms negative = Both("50", "200", "300", "-220", 3);
    for (const char* line : {"\n  negative_widths：表中有负脉宽\n",
                             "\n  zero_pulses：表中有宽度为零的脉冲\n",
                             "\n  pulses_shorter_than_dead_time：有脉冲短于死区时间"}) {
        EXPECT_NE(negative.text.find(line), std::string::npos) << line;
    }
    EXPECT_NE(Both("50", "3", "300", "220").text.find("\n  low_resolution：不同的脉宽少于 10 种\n"),
              std::string::npos);
    EXPECT_NE(Both("10", "39", "300", "220").text.find("警告\n  无\n"), std::string::npos);
}

}  // namespace

namespace {

// The last line names the figure that judges the table, with its value.
TEST(ReportText, EndsWithTheJudgingFigure) {
    const Forms plain = Both("50", "200", "300", "220");
    const std::size_t last = plain.text.rfind('\n', plain.text.size() - 2) + 1;
    const std::string line = plain.text.substr(last);
    EXPECT_EQ(line.rfind("判断此表看 WTHD（" + Fixed(plain.j.at("wthd_percent").get<double>(), 4) + " %）", 0), 0u)
        << line;
    EXPECT_NE(line.find("脉冲序列本身"), std::string::npos);
    EXPECT_EQ(line.back(), '\n');
    // Without a fundamental there is no WTHD to read.
    const Forms none = Both("50", "0", "300", "220");
    EXPECT_NE(none.text.find("判断此表看 WTHD（—）"), std::string::npos);
}

}  // namespace
