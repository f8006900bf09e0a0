// What the plot shows: its title figures, both halves of the pulse train,
// and one bar per visible harmonic. (plot_svg_render_test.sh renders it.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "generate_tables.h"
#include "plot_svg.h"
#include "report_reference.h"
#include "table_report.h"

namespace {

struct Plot {
    std::string svg;
    tesmora::ReportFigures figures;
};

Plot Draw(const char* f, const char* n, const char* udc, const char* usin) {
    tesmora::TableReport report(0, 0);
    tesmora::PulseTrainSketch sketch;
    tesmora::ComputePulses(f, n, udc, usin, report);
    tesmora::ComputePulses(f, n, udc, usin, sketch);
    return {tesmora::PlotSvg(report.Figures(), sketch), report.Figures()};
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// The d attribute of the first path with this fill.
std::string PathWithFill(const std::string& svg, const std::string& fill) {
    const std::size_t at = svg.find("<path fill=\"" + fill + "\"");
    if (at == std::string::npos) return {};
    const std::size_t d = svg.find(" d=\"", at) + 4;
    return svg.substr(d, svg.find('"', d) - d);
}

TEST(PlotSvg, TitleHoldsTheThdAndTheModulationIndex) {
    const Plot p = Draw("50", "200", "300", "220");
    char thd[32];
    std::snprintf(thd, sizeof thd, "THD = %.2f %%", *p.figures.thdPercent);
    EXPECT_NE(p.svg.find(thd), std::string::npos) << thd;
    EXPECT_NE(p.svg.find("调制比 m = 0.7333"), std::string::npos);
    EXPECT_EQ(p.svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    EXPECT_NE(p.svg.find("font-family=\"'Noto Sans CJK SC'"), std::string::npos);
    EXPECT_NE(p.svg.find("sans-serif\""), std::string::npos);
}

TEST(PlotSvg, EveryNonZeroPulseInBothHalves) {
    for (const char* usin : {"220", "-220"}) {
        SCOPED_TRACE(usin);
        const Plot p = Draw("50", "200", "300", usin);
        int nonZero = 0;
        for (int w : tesmora::testing::TableWidths(50, 200, 300, std::stoi(usin))) nonZero += w != 0;
        const std::string pulses = PathWithFill(p.svg, "#7fa7d9");
        EXPECT_EQ(Count(pulses, "M"), 2u * nonZero);
        EXPECT_EQ(Count(pulses, "Z"), 2u * nonZero);
    }
}

TEST(PlotSvg, OneBarPerVisibleHarmonic) {
    const Plot p = Draw("50", "20", "100", "220");
    const std::string bars = PathWithFill(p.svg, "none");
    std::size_t visible = 0;
    for (const auto& h : p.figures.harmonics) visible += *h.percentOfFundamental > 0.01;
    EXPECT_GE(Count(bars, "M"), visible);
    EXPECT_LE(Count(bars, "M"), p.figures.harmonics.size());
}

// The labels under the spectrum, the last panel: its x axis is the harmonic order.
std::vector<std::string> OrderLabels(const std::string& svg) {
    const std::string tick = "class=\"x-tick\">";
    std::vector<std::string> labels;
    for (std::size_t at = svg.find(tick, svg.find("谐波频谱")); at != std::string::npos;
         at = svg.find(tick, at + 1)) {
        const std::size_t from = at + tick.size();
        labels.push_back(svg.substr(from, svg.find('<', from) - from));
    }
    return labels;
}

TEST(PlotSvg, HarmonicOrdersAreWholeNumbers) {
    for (int highest : {3, 4, 5, 2001}) {
        SCOPED_TRACE(highest);
        tesmora::TableReport report(highest, 0);
        tesmora::PulseTrainSketch sketch;
        tesmora::ComputePulses("50", "5", "300", "220", report);
        tesmora::ComputePulses("50", "5", "300", "220", sketch);
        const std::vector<std::string> labels =
            OrderLabels(tesmora::PlotSvg(report.Figures(), sketch));
        ASSERT_GE(labels.size(), 3u);
        for (const std::string& label : labels) {
            EXPECT_EQ(label.find('.'), std::string::npos) << label;
        }
    }
}

// The x of every text of the form <text x="X" ... text-anchor="start"> whose
// content starts with `what`.
std::vector<double> StartsOf(const std::string& svg, const std::string& what) {
    std::vector<double> xs;
    const std::string end = "text-anchor=\"start\">" + what;
    for (std::size_t at = svg.find(end); at != std::string::npos; at = svg.find(end, at + 1)) {
        const std::size_t open = svg.rfind("<text x=\"", at);
        xs.push_back(std::stod(svg.substr(open + 9)));
    }
    return xs;
}

TEST(PlotSvg, SpectrumInDecibelsWithTheLargestFiveAndTheCarrierGroups) {
    const Plot p = Draw("50", "200", "300", "220");
    EXPECT_NE(p.svg.find("相对基波 (dB)"), std::string::npos);
    EXPECT_NE(p.svg.find(">-80</text>"), std::string::npos);
    EXPECT_NE(p.svg.find("奇次 3 … 801 次，至 40050 Hz"), std::string::npos);
    // The five largest by an independent sort, each listed with its order and dB.
    std::vector<tesmora::HarmonicFigure> sorted = p.figures.harmonics;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.amplitudeV > b.amplitudeV; });
    for (std::size_t k = 0; k < 5; ++k) {
        char entry[64];
        std::snprintf(entry, sizeof entry, "%d 次：%.1f dB", sorted[k].order,
                      20 * std::log10(*sorted[k].percentOfFundamental / 100));
        EXPECT_NE(p.svg.find(entry), std::string::npos) << entry;
    }
    EXPECT_EQ(p.svg.find(std::to_string(sorted[5].order) + " 次："), std::string::npos);
    // Carrier groups at 2N = 400 and 800.
    EXPECT_EQ(Count(p.svg, "stroke=\"#9467bd\" stroke-width=\"1\" stroke-dasharray"), 2u);
    EXPECT_NE(p.svg.find(">fs</text>"), std::string::npos);
    EXPECT_NE(p.svg.find(">2fs</text>"), std::string::npos);
}

TEST(PlotSvg, LegendsStandOutsideThePlotAreas) {
    // The plot areas end at x = 740 (their frames); the legends start right of them.
    for (const char* usin : {"220", "-220", "1000"}) {
        SCOPED_TRACE(usin);
        const Plot p = Draw("50", "20", "300", usin);
        EXPECT_NE(p.svg.find("width=\"660.00\""), std::string::npos);  // the frames: 80 ... 740
        for (const char* legend : {"脉冲 ±", "目标正弦波", "表的基波", "最大的五个谐波", "载波组"}) {
            const std::vector<double> xs = StartsOf(p.svg, legend);
            ASSERT_FALSE(xs.empty()) << legend;
            for (double x : xs) EXPECT_GT(x, 740) << legend;
        }
    }
}

TEST(PlotSvg, CurrentPanelWithALoad) {
    tesmora::TableReport report(tesmora::ReportSettings{0, 0, tesmora::Load{10, 0.01, 0}});
    tesmora::PulseTrainSketch sketch;
    report.AttachSketch(&sketch);
    tesmora::ComputePulses("50", "20", "300", "220", report);
    const tesmora::ReportFigures r = report.Figures();
    const std::string svg = tesmora::PlotSvg(r, sketch);
    EXPECT_NE(svg.find("负载电流（R 10 Ω，L 0.01 H）"), std::string::npos);
    EXPECT_NE(svg.find("电流 (A)"), std::string::npos);
    char ripple[64];
    std::snprintf(ripple, sizeof ripple, "纹波峰峰值 %.3f A", r.current->ripplePeakToPeakA);
    EXPECT_NE(svg.find(ripple), std::string::npos) << ripple;
    EXPECT_EQ(Count(svg, "<polygon "), 1u);
    for (double x : StartsOf(svg, "基波电流")) EXPECT_GT(x, 740);
    // Without a load there is no such panel.
    EXPECT_EQ(Draw("50", "20", "300", "220").svg.find("<polygon "), std::string::npos);
}

TEST(PlotSvg, GridLimitsPanelMarksEachOrdersLimit) {
    // IEC 61000-3-2 Class A: one mark a order 2 ... 40, each at its limit.
    tesmora::ReportSettings settings{0, 0, tesmora::Load{10, 0.01, 0}};
    settings.limits = tesmora::GridLimits{tesmora::LimitsStandard::Iec61000_3_2A, 0};
    tesmora::TableReport report(settings);
    tesmora::PulseTrainSketch sketch;
    report.AttachSketch(&sketch);
    tesmora::ComputePulses("50", "20", "300", "220", report);
    const tesmora::ReportFigures r = report.Figures();
    ASSERT_TRUE(r.limits);
    const std::string svg = tesmora::PlotSvg(r, sketch);
    EXPECT_NE(svg.find("电流谐波与 IEC 61000-3-2 A 类限值"), std::string::npos);
    const std::size_t at = svg.find("class=\"limit\"");
    ASSERT_NE(at, std::string::npos);
    const std::size_t d = svg.find(" d=\"", at) + 4;
    const std::string marks = svg.substr(d, svg.find('"', d) - d);
    EXPECT_EQ(Count(marks, "M"), 39u);
    EXPECT_EQ(Count(marks, "H"), 39u);
    // Without --limits there is no such panel.
    EXPECT_EQ(Draw("50", "20", "300", "220").svg.find("class=\"limit\""), std::string::npos);
}

TEST(PlotSvg, TablesWithoutPulsesOrFundamentalSayso) {
    const Plot none = Draw("50", "0", "300", "220");
    EXPECT_NE(none.svg.find("没有脉冲"), std::string::npos);
    EXPECT_NE(none.svg.find("没有基波"), std::string::npos);
    EXPECT_NE(none.svg.find("THD = — %"), std::string::npos);
    const Plot zero = Draw("50", "20", "300", "0");
    EXPECT_EQ(zero.svg.find("没有脉冲"), std::string::npos);
    EXPECT_NE(zero.svg.find("没有基波"), std::string::npos);
}

}  // namespace
