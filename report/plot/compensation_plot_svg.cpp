/*
 * Draws paired bars for each harmonic, in dB of one fundamental, and returns them as an SVG
 * fragment for the caller's own svg element. The amplitudes first set the dB floor, the floor sets
 * the frame, and the bars of each series are then gathered into a single path. Axes, bars and
 * legend follow in that order.
 */
#include "compensation_plot_svg.h"

#include <algorithm>
#include <cmath>

#include "fixed_decimals.h"
#include "report_language.h"
#include "svg_parts.h"

namespace tesmora {
namespace {

using namespace svg;

std::string T(std::string_view chinese) { return InLabelLanguage(chinese); }

constexpr const char* Before = "#9a9a9a";
constexpr const char* After = "#3a6fb0";

}  // namespace

std::string CompensationSpectrumPanel(const ReportFigures::Compensation& c, double left, double right, double top,
                                      double bottom, double legendLeft) {
    const auto& orders = c.asked.harmonics;
    const double i1 = c.asked.fundamentalA;
    // Keeps front() and back() below off an empty list and the division by i1 off zero; a NaN i1
    // fails the test too.
    if (orders.empty() || !(i1 > 0)) return Text((left + right) / 2, (top + bottom) / 2, T("没有基波"), "middle", 16);
    auto db = [i1](double a) { return a > 0 ? 20 * std::log10(a / i1) : -INFINITY; };
    // Down to the smallest bar, in steps of 20 dB, at most 200 dB.
    double lowest = 0;
    for (const auto& h : orders) lowest = std::min({lowest, db(h.beforeA), db(h.afterA)});
    // A lowest value of -47 dB gives a floor of -60, and -5 dB gives -20. An amplitude of 0 is
    // -infinity dB, which the limit turns into -200.
    const double floor = std::max(-200.0, std::floor(std::min(lowest, -20.0) / 20) * 20);
    const Frame f{orders.front().order - 1.0, orders.back().order + 1.0, floor, 0, left, right, top, bottom};
    std::string s = Axes(f, 2, 20, T("谐波次数"), T("相对基波 (dB)"), 20, " class=\"x-tick\"");
    const double bar = std::clamp(0.35 * (f.X(2) - f.X(0)) / 2, 2.0, 14.0);
    std::string before, after;
    // A bar is a vertical stroke as wide as the path's stroke-width. Values at or below the floor
    // draw nothing, and values above 0 dB stop at the top of the axis.
    auto add = [&](std::string& d, double x, double value) {
        if (!(value > floor)) return;
        d.append("M").append(N(x)).append(",").append(N(f.Y(floor))).append("V").append(N(f.Y(std::min(value, 0.0))));
    };
    for (const auto& h : orders) {
        // Half a bar plus one pixel to either side leaves a gap of 2 pixels between the pair.
        add(before, f.X(h.order) - bar / 2 - 1, db(h.beforeA));
        add(after, f.X(h.order) + bar / 2 + 1, db(h.afterA));
    }
    for (const auto& [d, colour] : {std::pair{&before, Before}, std::pair{&after, After}}) {
        if (d->empty()) continue;
        s += "<path fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"" + N(bar) + "\" d=\"" + *d +
             "\"/>\n";
    }
    s += Line(legendLeft, top + 16, legendLeft + 24, top + 16, "stroke=\"" + std::string(Before) + "\" stroke-width=\"8\"");
    s += Text(legendLeft + 30, top + 20, T("未补偿"), "start", 12);
    s += Line(legendLeft, top + 36, legendLeft + 24, top + 36, "stroke=\"" + std::string(After) + "\" stroke-width=\"8\"");
    s += Text(legendLeft + 30, top + 40, T("补偿后"), "start", 12);
    s += Text(legendLeft, top + 64, T("ΔV1 ") + Fixed(c.asked.fundamentalChangeBeforeV, 2) + " → " +
                                        Fixed(c.asked.fundamentalChangeV, 2) + " V", "start", 12);
    return s;
}

}  // namespace tesmora
