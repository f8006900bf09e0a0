// The JSON form: every key, the figures unchanged, null where a figure does
// not exist, never NaN or infinity.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "generate_tables.h"
#include "report_json.h"
#include "table_report.h"

namespace {

using nlohmann::json;
using tesmora::ReportFigures;

ReportFigures Report(const char* f, const char* n, const char* udc, const char* usin,
                     double deadTime = 0) {
    tesmora::TableReport report(0, deadTime);
    tesmora::ComputePulses(f, n, udc, usin, report);
    return report.Figures();
}

// Every number in the document is finite, and what null stands for is known.
void ExpectFinite(const json& j, const std::string& where = "") {
    if (j.is_number_float()) {
        EXPECT_TRUE(std::isfinite(j.get<double>())) << where;
    }
    if (j.is_structured()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            ExpectFinite(*it, where + "/" + (j.is_object() ? it.key() : std::string("[]")));
        }
    }
}

TEST(ReportJson, HasEveryKeyWithTheFigures) {
    const ReportFigures r = Report("50", "200", "300", "220", 3);
    const std::string text = tesmora::ReportJson(r);
    ASSERT_EQ(text.back(), '\n');
    const json j = json::parse(text);
    ExpectFinite(j);

    EXPECT_EQ(j.at("inputs"), (json{{"frequency_hz", 50}, {"pulses", 200}, {"udc_v", 300},
                                    {"usin_v", 220}}));
    EXPECT_EQ(j.at("modulation_index").get<double>(), 220.0 / 300);
    EXPECT_EQ(j.at("period_us").get<double>(), 20000);
    EXPECT_EQ(j.at("slot_us").get<double>(), 50);
    EXPECT_EQ(j.at("switching_hz").get<double>(), 20000);

    const json& widths = j.at("widths");
    EXPECT_EQ(widths.at("min_us"), 0);
    EXPECT_EQ(widths.at("max_us"), 37);
    EXPECT_EQ(widths.at("zero_count"), 2);
    EXPECT_EQ(widths.at("clipped_count"), 0);
    EXPECT_EQ(widths.at("max_duty").get<double>(), 37.0 / 50);
    EXPECT_EQ(widths.at("distinct_count"), r.widths.distinctCount);

    const json& area = j.at("area");
    EXPECT_EQ(area.at("table_us"), r.area.tableUs);
    EXPECT_EQ(area.at("demanded_us"), r.area.demandedUs);
    EXPECT_EQ(area.at("unrounded_us").get<double>(), r.area.unroundedUs);
    EXPECT_EQ(area.at("exact_us").get<double>(), *r.area.exactUs);
    EXPECT_EQ(area.at("error_percent").get<double>(), *r.area.errorPercent);

    const json& fundamental = j.at("fundamental");
    EXPECT_EQ(fundamental.at("amplitude_v").get<double>(), r.fundamental.amplitudeV);
    EXPECT_EQ(fundamental.at("ratio_to_usin").get<double>(), *r.fundamental.ratioToUsin);
    EXPECT_EQ(fundamental.at("phase_deg").get<double>(), *r.fundamental.phaseDeg);

    const json& harmonics = j.at("harmonics");
    ASSERT_EQ(harmonics.size(), 400u);  // 3, 5 ... 801
    for (std::size_t k = 0; k < harmonics.size(); ++k) {
        EXPECT_EQ(harmonics[k].size(), 3u);
        EXPECT_EQ(harmonics[k].at("order"), 3 + 2 * k);
        EXPECT_EQ(harmonics[k].at("amplitude_v").get<double>(), r.harmonics[k].amplitudeV);
        EXPECT_EQ(harmonics[k].at("percent_of_fundamental").get<double>(),
                  *r.harmonics[k].percentOfFundamental);
    }
    EXPECT_EQ(j.at("thd_percent").get<double>(), *r.thdPercent);
    EXPECT_EQ(j.at("thd_bandwidth_percent").get<double>(), *r.thdBandwidthPercent);
    EXPECT_EQ(j.at("thd_bandwidth_order"), 801);
    EXPECT_EQ(j.at("wthd_percent").get<double>(), *r.wthdPercent);
    const json& deadTime = j.at("dead_time");
    EXPECT_EQ(deadTime.at("us"), 3.0);
    EXPECT_EQ(deadTime.at("shorter_pulses"), r.shorterPulses);
    EXPECT_EQ(deadTime.at("shorter_gaps"), 0);
    EXPECT_EQ(deadTime.at("fundamental_change_v").get<double>(), r.deadTimeFundamentalChangeV);
    ASSERT_EQ(deadTime.at("harmonics").size(), 5u);  // 3, 5 ... 11
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(deadTime.at("harmonics")[k].at("order"), 3 + 2 * k);
        EXPECT_EQ(deadTime.at("harmonics")[k].at("amplitude_v").get<double>(),
                  r.deadTimeHarmonics[k].amplitudeV);
    }
    // Without a timer or a load: no figures of theirs, and the WTHD judges.
    EXPECT_TRUE(j.at("timer").is_null());
    EXPECT_TRUE(j.at("current").is_null());
    EXPECT_EQ(j.at("judged_by"), (json{{"figure", "wthd_percent"}, {"value", *r.wthdPercent}}));
    EXPECT_EQ(j.at("warnings"), (json{"zero_pulses", "pulses_shorter_than_dead_time"}));

    // Nothing beyond the keys above.
    EXPECT_EQ(j.size(), 18u);
    EXPECT_EQ(widths.size(), 6u);
    EXPECT_EQ(area.size(), 5u);
    EXPECT_EQ(deadTime.size(), 5u);
    EXPECT_EQ(fundamental.size(), 3u);
}

// The harmonics are written as text, not through the document: the whole
// still reads back to the same document, which dumps to the same bytes.
TEST(ReportJson, IsWhatTheDocumentWouldDump) {
    struct Case {
        const char* n;
        const char* usin;
        std::optional<tesmora::Load> load;
    };
    for (const Case& c : {Case{"200", "220", std::nullopt}, Case{"3", "220", tesmora::Load{10, 0.01, 0}},
                          Case{"0", "220", tesmora::Load{10, 0.01, 0}}, Case{"20", "0", std::nullopt},
                          Case{"32767", "220", tesmora::Load{2, 0.001, 1e-5}}}) {
        SCOPED_TRACE(c.n);
        tesmora::TableReport report(tesmora::ReportSettings{0, 1.5, c.load});
        tesmora::ComputePulses(std::string(c.n) == "32767" ? "1" : "50", c.n, "300", c.usin, report);
        const std::string text = tesmora::ReportJson(report.Figures());
        EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(2) + "\n", text);
        const json j = json::parse(text);
        EXPECT_TRUE(j.at("harmonics").is_array());
        if (c.load && !j.at("current").is_null()) {
            EXPECT_EQ(j.at("current").at("harmonics").size(), j.at("harmonics").size());
        }
    }
}

TEST(ReportJson, GridLimitsOrderByOrder) {
    tesmora::ReportSettings settings{0, 0, tesmora::Load{10, 0.01, 0}};
    settings.limits = tesmora::GridLimits{tesmora::LimitsStandard::Ieee1547, 20};
    tesmora::TableReport report(settings);
    tesmora::ComputePulses("50", "20", "300", "220", report);
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(tesmora::ReportJson(report.Figures()));
    const nlohmann::ordered_json& l = j.at("limits");
    std::vector<std::string> keys;
    for (auto it = l.begin(); it != l.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"standard", "rated_current_a", "unit", "orders", "last_order",
                                              "complete", "total", "total_limit", "pass"}));
    EXPECT_EQ(l.at("standard"), "ieee1547");
    EXPECT_EQ(l.at("rated_current_a"), 20.0);
    ASSERT_EQ(l.at("orders").size(), 49u);
    // The 3rd: its RMS over 20 A, against 4 %.
    double a3 = 0;
    for (const auto& h : j.at("current").at("harmonics")) {
        if (h.at("order") == 3) a3 = h.at("amplitude_a");
    }
    const auto& third = l.at("orders").at(1);
    EXPECT_EQ(third.at("order"), 3);
    EXPECT_NEAR(third.at("value").get<double>(), a3 / std::sqrt(2.0) / 20 * 100, 1e-12);
    EXPECT_EQ(third.at("limit"), 4.0);
    EXPECT_EQ(third.at("pass"), third.at("value").get<double>() <= 4.0);
    // Without --limits the key is not there: the classic form stays as it was.
    EXPECT_FALSE(json::parse(tesmora::ReportJson(Report("50", "20", "300", "220"))).contains("limits"));
}

TEST(ReportJson, NullWhereAFigureDoesNotExist) {
    // N = 0: no pulses, no slot, no fundamental.
    const json none = json::parse(tesmora::ReportJson(Report("50", "0", "300", "220")));
    ExpectFinite(none);
    for (const char* key : {"slot_us", "switching_hz", "thd_percent", "thd_bandwidth_percent",
                            "wthd_percent"}) {
        EXPECT_TRUE(none.at(key).is_null()) << key;
    }
    EXPECT_TRUE(none.at("widths").at("min_us").is_null());
    EXPECT_TRUE(none.at("widths").at("max_us").is_null());
    EXPECT_TRUE(none.at("widths").at("max_duty").is_null());
    EXPECT_EQ(none.at("fundamental"),
              (json{{"amplitude_v", 0.0}, {"ratio_to_usin", nullptr}, {"phase_deg", nullptr}}));
    for (const json& h : none.at("harmonics")) EXPECT_TRUE(h.at("percent_of_fundamental").is_null());
    EXPECT_FALSE(none.at("area").at("exact_us").is_null());

    // Usin = 0: every width 0, the area to compare with is 0.
    const json zero = json::parse(tesmora::ReportJson(Report("50", "20", "300", "0")));
    ExpectFinite(zero);
    EXPECT_TRUE(zero.at("area").at("error_percent").is_null());
    EXPECT_TRUE(zero.at("fundamental").at("ratio_to_usin").is_null());
    EXPECT_TRUE(zero.at("thd_percent").is_null());

    // f = 0, Udc = 0 and N = 0 run without a width: no period, no index.
    const json nothing = json::parse(tesmora::ReportJson(Report("0", "0", "0", "0")));
    ExpectFinite(nothing);
    EXPECT_TRUE(nothing.at("modulation_index").is_null());
    EXPECT_TRUE(nothing.at("period_us").is_null());
    EXPECT_TRUE(nothing.at("area").at("exact_us").is_null());
}

TEST(ReportJson, NegativeWidthsKeepTheirSign) {
    const json j = json::parse(tesmora::ReportJson(Report("50", "200", "300", "-220")));
    EXPECT_EQ(j.at("widths").at("min_us"), -37);
    EXPECT_EQ(j.at("widths").at("max_us"), 0);
    EXPECT_LT(j.at("modulation_index").get<double>(), 0);
    EXPECT_NEAR(j.at("fundamental").at("phase_deg").get<double>(), 180, 1e-6);
    EXPECT_EQ(j.at("warnings"), (json{"negative_widths", "zero_pulses"}));
}

}  // namespace
