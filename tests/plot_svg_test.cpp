// What the plot shows: its title figures, both halves of the pulse train,
// and one bar per visible harmonic. (plot_svg_render_test.sh renders it.)
#include <gtest/gtest.h>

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

// The labels under the spectrum: its x axis is the harmonic order.
std::vector<std::string> OrderLabels(const std::string& svg) {
    const std::string tick = "y=\"638.00\" font-size=\"12\" text-anchor=\"middle\">";
    std::vector<std::string> labels;
    for (std::size_t at = svg.find(tick); at != std::string::npos; at = svg.find(tick, at + 1)) {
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
