/*
 * Builds a complete SVG document with two panels, one above the other, that share the Usin axis.
 * One pass over the tables fills parallel vectors, in which a missing figure is an empty optional.
 * For each panel Range finds the limits, a step and a Frame are made from them, and Series and
 * Entry add the curves and their legend. The title's figures and the highest order come from the
 * first table alone.
 */
#include "family_plot_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "fixed_decimals.h"
#include "report_language.h"
#include "svg_parts.h"

namespace tesmora {
namespace {

std::string T(std::string_view chinese) { return InLabelLanguage(chinese); }

using svg::Fonts;
using svg::Frame;
using svg::Line;
using svg::N;
using svg::NiceStep;
using svg::Text;

std::string Axes(const Frame& f, double xStep, double yStep, const std::string& xLabel,
                 const std::string& yLabel) {
    return svg::Axes(f, xStep, yStep, xLabel, yLabel, 24);
}

// Pixels. Both panels span Left to Right, with the legend in the strip beyond; the 100 pixels
// between TopBottom and LowTop also hold the lower panel's heading, at LowTop - 20.
constexpr double Width = 1000;
constexpr double Height = 700;
constexpr double Left = 90;
constexpr double Right = 740;
constexpr double LegendLeft = 765;
constexpr double TopPanel = 90;
constexpr double TopBottom = 330;
constexpr double LowTop = 430;
constexpr double LowBottom = 640;

// A polyline through the points that exist, with a dot on each.
std::string Series(const Frame& f, const std::vector<double>& xs,
                   const std::vector<std::optional<double>>& ys, const std::string& colour,
                   const char* dash = "") {
    // ys must have an entry for each of xs. A missing value adds no point, so the line runs
    // straight from the neighbour before it to the one after. The dots are left out above 200
    // entries in xs, whether or not their values exist.
    std::string points;
    std::string dots;
    for (std::size_t k = 0; k < xs.size(); ++k) {
        if (!ys[k]) continue;
        points += N(f.X(xs[k])) + "," + N(f.Y(*ys[k])) + " ";
        dots += "<circle cx=\"" + N(f.X(xs[k])) + "\" cy=\"" + N(f.Y(*ys[k])) + "\" r=\"2.5\" fill=\"" +
                colour + "\"/>\n";
    }
    if (points.empty()) return {};
    return "<polyline fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\"" + dash + " points=\"" +
           points + "\"/>\n" + (xs.size() <= 200 ? dots : std::string());
}

// The sample line sits 4 pixels above the text's baseline. The dash has to be the one given to
// Series for the same curve, as nothing ties the two together.
std::string Entry(double y, const std::string& colour, const std::string& text, const char* dash = "") {
    return Line(LegendLeft, y - 4, LegendLeft + 24, y - 4,
                "stroke=\"" + colour + "\" stroke-width=\"2\"" + std::string(dash)) +
           Text(LegendLeft + 32, y, text, "start", 12);
}

// The range of the values that exist, never empty.
void Range(const std::vector<std::optional<double>>& ys, double& low, double& high) {
    // low and high are widened, not reset, so calls for several curves add up to one common range.
    // Callers start both at 0, which keeps 0 on the axis. Where all values are 0 or missing, the
    // range becomes -1 to 1 instead of a span of zero.
    for (const auto& y : ys) {
        if (!y) continue;
        low = std::min(low, *y);
        high = std::max(high, *y);
    }
    if (!(high > low)) {
        low -= 1;
        high += 1;
    }
}

}  // namespace

std::string FamilyPlotSvg(const std::vector<ReportFigures>& tables, ReportLanguage asked) {
    // Has to stand before the first T call: T takes only the text, and the language asked for is
    // used nowhere else.
    const LabelLanguage speaking(asked);
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + N(Width) + "\" height=\"" + N(Height) +
         "\" viewBox=\"0 0 " + N(Width) + " " + N(Height) + "\" font-family=\"" + Fonts + "\">\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    // An empty family still gives a closed document, a blank white image; front() below needs at
    // least one table.
    if (tables.empty()) return s + "</svg>\n";
    const TableInputs& in = tables.front().inputs;
    s += Text(Width / 2, 30,
              T("SPWM 脉宽表族：") + std::to_string(tables.size()) + T(" 张表，输出频率 ") +
                  std::to_string(in.frequency) + T(" Hz，") + std::to_string(in.pulses) + T(" 个脉冲，Udc ") +
                  std::to_string(in.udc) + " V",
              "middle", 16, " font-weight=\"bold\"");
    std::vector<double> usin;
    std::vector<std::optional<double>> fundamental, target, wthd, currentThd;
    bool load = false;
    for (const ReportFigures& r : tables) {
        usin.push_back(r.inputs.usin);
        // The fundamental's sign follows the table's: a negative Usin turns it over.
        const double sign = r.inputs.usin < 0 ? -1.0 : 1.0;
        fundamental.push_back(sign * r.fundamental.amplitudeV);
        target.push_back(static_cast<double>(r.inputs.usin));
        wthd.push_back(r.wthdPercent);
        // Empty both when the table has no current and when its current has no THD.
        currentThd.push_back(r.current ? r.current->thdPercent : std::nullopt);
        // One table with a current is enough to show the THD curve; the others are then gaps in
        // it.
        load = load || r.current.has_value();
    }
    double x0 = usin.front(), x1 = usin.front();
    for (double u : usin) {
        x0 = std::min(x0, u);
        x1 = std::max(x1, u);
    }
    // A single table, or several with the same Usin, would give an axis of zero width; 300 becomes
    // 299 to 301.
    if (!(x1 > x0)) {
        x0 -= 1;
        x1 += 1;
    }
    const double xStep = NiceStep(x1 - x0, 10);

    s += Text((Left + Right) / 2, TopPanel - 20, T("基波幅值与 Usin"), "middle", 14);
    double low = 0, high = 0;
    Range(fundamental, low, high);
    Range(target, low, high);
    double yStep = NiceStep((high - low) * 1.1, 6);
    // Both limits move outwards to whole steps: with a step of 50, -310 to 310 becomes -350 to
    // 350.
    Frame f{x0, x1, std::floor(low / yStep) * yStep, std::ceil(high / yStep) * yStep,
            Left, Right, TopPanel, TopBottom};
    s += Axes(f, xStep, yStep, "Usin (V)", T("基波 (V)"));
    s += Series(f, usin, target, "#d62728", " stroke-dasharray=\"6,4\"");
    s += Series(f, usin, fundamental, "#2ca02c");
    s += Entry(TopPanel + 20, "#2ca02c", T("表的基波"));
    s += Entry(TopPanel + 40, "#d62728", T("目标 Usin"), " stroke-dasharray=\"6,4\"");

    s += Text((Left + Right) / 2, LowTop - 20, (load ? T("WTHD 与电流 THD（至 ") : T("WTHD（至 ")) + std::to_string(tables.front().highestOrder) + T(" 次）"), "middle", 14);
    low = 0;
    high = 0;
    Range(wthd, low, high);
    if (load) Range(currentThd, low, high);
    low = std::min(low, 0.0);
    yStep = NiceStep((high - low) * 1.1, 5);
    // The 5 % keeps the highest point off the top edge: with a step of 0.5, a high of 2.9 gives
    // 3.5, where rounding up alone would give 3.0.
    Frame g{x0, x1, low, std::ceil(high * 1.05 / yStep) * yStep, Left, Right, LowTop, LowBottom};
    s += Axes(g, xStep, yStep, "Usin (V)", "(%)");
    s += Series(g, usin, wthd, "#3a6fb0");
    s += Entry(LowTop + 20, "#3a6fb0", T("电压的 WTHD"));
    if (load) {
        s += Series(g, usin, currentThd, "#c8691c");
        s += Entry(LowTop + 40, "#c8691c", T("电流 THD"));
    }
    s += "</svg>\n";
    return s;
}

}  // namespace tesmora
