/*
 * Builds a whole SVG drawing as one string, stacking panels down a page of fixed width. The two
 * public functions first work out where each panel starts, skipping the room of panels that have
 * no data, then write a heading and call a panel function for each. A panel picks a rounded scale
 * from its data, makes a Frame that turns data values into page coordinates, and appends axes,
 * data and legend in that order. The order matters because SVG paints later elements over earlier
 * ones. Legend symbols are placed by the panels themselves, so their heights must agree with the
 * row spacing in Legend.
 */
#include "plot_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include <cstdlib>
#include <numbers>

#include "compensation_plot_svg.h"
#include "fixed_decimals.h"
#include "report_language.h"
#include "svg_parts.h"

namespace tesmora {
namespace {

std::string T(std::string_view chinese) { return InLabelLanguage(chinese); }

using svg::DecimalsFor;
using svg::Fonts;
using svg::Frame;
using svg::Line;
using svg::N;
using svg::NiceStep;
using svg::Text;

// Fixes what the panels here share: the y label stands at x = 20, left of the tick numbers beside
// the plot area, and the x tick texts carry a class by which they can be found in the output.
std::string Axes(const Frame& f, double xStep, double yStep, const std::string& xLabel,
                 const std::string& yLabel) {
    return svg::Axes(f, xStep, yStep, xLabel, yLabel, 20, " class=\"x-tick\"");
}

// Page units, with y growing downwards. The plot areas are 740 - 80 = 660 wide, and the bar widths
// and label spacings below are chosen against that.
constexpr double Width = 1000;
constexpr double Left = 80;
constexpr double Right = 740;       // the plot areas end here; the legends stand beside them
constexpr double LegendLeft = 765;
constexpr double WaveTop = 90;
constexpr double WaveBottom = 320;
// Axes puts the axis label 38 below a panel and the headings stand 20 or 28 above the next one, so
// a much smaller gap would make the two collide.
constexpr double PanelGap = 100;    // the axis labels of one panel and the heading of the next
constexpr double CurrentHeight = 190;
constexpr double SpectrumHeight = 230;
constexpr double CompensationHeight = 200;
// -80 dB is 0.01 % of the fundamental. Bars grow upwards from this value, so a harmonic at or
// below it has no bar.
constexpr double Floor = -80;       // dB below the fundamental: the spectrum's bottom
// Two panels: the wave and the spectrum.
constexpr double SpectrumTop = WaveBottom + PanelGap;
constexpr double SpectrumBottom = SpectrumTop + SpectrumHeight;

// A load's value as given, in few digits: 0.01, 4.7e-06.
std::string NumberShown(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", x);
    return text;
}

// A sine of the given amplitude and phase over one period, as a polyline.
std::string Sine(const Frame& f, double periodMs, double amplitude, double phaseDeg,
                 const char* style) {
    std::string points;
    const int steps = 720;
    // 721 points, half a degree apart: the end point k = steps is included so that the curve
    // reaches the right edge of the frame.
    for (int k = 0; k <= steps; ++k) {
        const double t = periodMs * k / steps;
        // The angle comes from k / steps, not from t, so the curve is one full cycle whatever the
        // period is. A positive phase moves it to the left.
        const double v =
            amplitude * std::sin(2 * std::numbers::pi * k / steps + phaseDeg * std::numbers::pi / 180);
        points += N(f.X(t)) + "," + N(f.Y(v)) + " ";
    }
    return "<polyline fill=\"none\" " + std::string(style) + " points=\"" + points + "\"/>\n";
}

// A legend beside a panel, outside its plot area: each entry a symbol
// (already placed at the entry's height) and its text.
struct Entry {
    std::string symbol;
    std::string text;
};

// Row k has its text baseline at top + 20 + 20k, counting from 0. A symbol must already be drawn
// for that row: a line usually sits 4 above the baseline, so at top + 16, 36, 56. An entry with an
// empty symbol still takes a row. The text starts 32 to the right of LegendLeft, which clears
// symbols 24 wide.
std::string Legend(double top, const std::vector<Entry>& entries) {
    std::string s;
    double y = top + 20;
    for (const Entry& e : entries) {
        s += e.symbol;
        s += Text(LegendLeft + 32, y, e.text, "start", 12);
        y += 20;
    }
    return s;
}

// Draws the pulses, or shaded columns when they are too dense, with the two sines over them.
// Without a period or pulses a short message takes the place of the whole panel, legend included.
std::string PulsePanel(const ReportFigures& r, const PulseTrainSketch& sketch) {
    const TableInputs& in = r.inputs;
    const double udc = std::abs(static_cast<double>(in.udc));
    // Written as !(x > 0) so that a NaN period is turned away too, not just zero or a negative
    // one.
    if (!r.periodUs || in.pulses < 1 || !(sketch.PeriodSeconds() > 0)) {
        return Text((Left + Right) / 2, (WaveTop + WaveBottom) / 2, T("没有脉冲"), "middle", 16);
    }
    // The timer's period when it plays the values back, else 1 / |f|.
    const double periodMs = sketch.PeriodSeconds() * 1000;
    const double v1 = r.fundamental.amplitudeV;
    // A tenth of headroom over the tallest curve; the 1.0 keeps the scale from collapsing when
    // every voltage is zero.
    const double peak = std::max({udc, std::abs(static_cast<double>(in.usin)), v1, 1.0}) * 1.1;
    // The axis is symmetric and ends on a grid line. With 311 V as the largest value, peak is
    // 342.1, the step for 684.2 over 6 intervals is 200, and yMax becomes 400.
    const double yStep = NiceStep(2 * peak, 6);
    const double yMax = std::ceil(peak / yStep) * yStep;
    const Frame f{0, periodMs, -yMax, yMax, Left, Right, WaveTop, WaveBottom};
    std::string s = Axes(f, NiceStep(periodMs, 10), yStep, T("时间 (ms)"), T("电压 (V)"));
    s += Line(f.left, f.Y(0), f.right, f.Y(0), "stroke=\"#888888\" stroke-width=\"1\"");

    const double halfMs = periodMs / 2;
    if (sketch.HasEveryPulse()) {
        // Both halves: the second is the first with the opposite sign.
        std::string d;
        // The sketch holds the first half period; the loop value serves both as the flag for the
        // sign and as the factor of the time shift.
        for (const double half : {0.0, 1.0}) {
            for (const OutputPulse& p : sketch.Pulses()) {
                if (p.height == 0) continue;
                const double from = p.startSeconds * 1000 + half * halfMs;
                const double height = half == 0 ? p.height : -p.height;
                // Each pulse is a closed box in the path data: start on the zero line, go up or
                // down to the height, across the width, and back. Collecting them in one path
                // keeps a dense pulse train to a single element.
                d += 'M';
                d += N(f.X(from)) + "," + N(f.Y(0)) + "V" + N(f.Y(height)) + "H" +
                     N(f.X(from + p.widthSeconds * 1000)) + "V" + N(f.Y(0)) + "Z";
            }
        }
        s += "<path fill=\"#7fa7d9\" stroke=\"#3a6fb0\" stroke-width=\"0.5\" d=\"" + d + "\"/>\n";
    } else {
        // Too many pulses to tell apart: each column shaded by its duty.
        const std::vector<double>& duty = sketch.ColumnDuty();
        // The duty columns span half a period, so their width is taken from halfMs and the second
        // pass fills the other half.
        const double column = halfMs / duty.size();
        for (const double half : {0.0, 1.0}) {
            for (std::size_t c = 0; c < duty.size(); ++c) {
                if (duty[c] == 0) continue;
                const double from = c * column + half * halfMs;
                // The comparison flips the sign in the second half: a positive duty gives +udc in
                // the first half and -udc in the second, a negative one the reverse.
                const double height = (duty[c] > 0) == (half == 0) ? udc : -udc;
                // A rect needs its upper corner and a height that isn't negative, and y grows
                // downwards, so the smaller of the two y values is the top for either sign.
                const double top = std::min(f.Y(0), f.Y(height));
                // The column is drawn at full voltage and its opacity carries the duty: 0.25 gives
                // 0.250. The magnitude is capped at 1, the largest meaningful opacity.
                s += "<rect x=\"" + N(f.X(from)) + "\" y=\"" + N(top) + "\" width=\"" +
                     N(f.X(from + column) - f.X(from)) + "\" height=\"" +
                     N(std::abs(f.Y(height) - f.Y(0))) + "\" fill=\"#3a6fb0\" fill-opacity=\"" +
                     Fixed(std::min(std::abs(duty[c]), 1.0), 3) + "\"/>\n";
            }
        }
    }
    // The target on top: where the fundamental matches it, its dashes show.
    if (r.fundamental.phaseDeg) {
        s += Sine(f, periodMs, v1, *r.fundamental.phaseDeg, "stroke=\"#2ca02c\" stroke-width=\"3\"");
    }
    // Usin sin(2 pi f t): a negative f turns the target over, as it does the widths.
    const double target = in.frequency < 0 ? -static_cast<double>(in.usin) : in.usin;
    s += Sine(f, periodMs, target, 0, "stroke=\"#d62728\" stroke-width=\"1.5\" stroke-dasharray=\"6,4\"");
    // The rows follow Legend's spacing: the box 10 high starts at top + 11 and the two lines lie
    // at top + 36 and top + 56, each level with its text.
    s += Legend(WaveTop, {
        {"<rect x=\"" + N(LegendLeft) + "\" y=\"" + N(WaveTop + 11) +
             "\" width=\"24\" height=\"10\" fill=\"#7fa7d9\" stroke=\"#3a6fb0\"/>\n",
         T("脉冲 ±") + Fixed(udc, 0) + " V" + (r.timer ? T("（按固件的值）") : "")},
        {Line(LegendLeft, WaveTop + 36, LegendLeft + 24, WaveTop + 36,
              "stroke=\"#d62728\" stroke-width=\"2\" stroke-dasharray=\"6,4\""),
         T("目标正弦波 Usin = ") + std::to_string(in.usin) + " V"},
        {Line(LegendLeft, WaveTop + 56, LegendLeft + 24, WaveTop + 56,
              "stroke=\"#2ca02c\" stroke-width=\"3\""),
         T("表的基波 ") + Fixed(v1, 2) + " V"},
    });
    return s;
}

// r.current must be set, as it is dereferenced at once; both callers check it first. The low and
// high columns are read in pairs, so they must have the same length. The period is a parameter
// because the two callers take it from different places.
std::string CurrentPanel(const ReportFigures& r, double periodMs, double top, double bottom) {
    const ReportFigures::Current& c = *r.current;
    if (c.low.empty() || !(periodMs > 0)) return {};
    // The small lower bound keeps the axis step above zero for a load that carries no current.
    double peak = std::max(c.fundamentalA, 1e-9);
    for (std::size_t k = 0; k < c.low.size(); ++k) {
        peak = std::max({peak, std::abs(c.low[k]), std::abs(c.high[k])});
    }
    peak *= 1.1;
    const double yStep = NiceStep(2 * peak, 6);
    const double yMax = std::ceil(peak / yStep) * yStep;
    const Frame f{0, periodMs, -yMax, yMax, Left, Right, top, bottom};
    std::string s = Axes(f, NiceStep(periodMs, 10), yStep, T("时间 (ms)"), T("电流 (A)"));
    s += Line(f.left, f.Y(0), f.right, f.Y(0), "stroke=\"#888888\" stroke-width=\"1\"");
    // The band between the lowest and the highest current of each column:
    // the ripple shows as its width.
    const double column = periodMs / static_cast<double>(c.low.size());
    // The outline runs along the highest values from left to right, then back along the lowest
    // from right to left, and the polygon closes itself. Two points per column make flat steps, so
    // a column's extremes hold over its full width.
    std::string points;
    for (std::size_t k = 0; k < c.high.size(); ++k) {
        points += N(f.X(k * column)) + "," + N(f.Y(c.high[k])) + " " + N(f.X((k + 1) * column)) + "," +
                  N(f.Y(c.high[k])) + " ";
    }
    // Counts down with an unsigned index: the test happens before the decrement, so the body sees
    // size - 1 down to 0 and the loop ends without using a wrapped value.
    for (std::size_t k = c.low.size(); k-- > 0;) {
        points += N(f.X((k + 1) * column)) + "," + N(f.Y(c.low[k])) + " " + N(f.X(k * column)) + "," +
                  N(f.Y(c.low[k])) + " ";
    }
    s += "<polygon fill=\"#f4a259\" fill-opacity=\"0.7\" stroke=\"#c8691c\" stroke-width=\"0.8\" points=\"" +
         points + "\"/>\n";
    if (c.phaseDeg) {
        s += Sine(f, periodMs, c.fundamentalA, *c.phaseDeg, "stroke=\"#6a3d9a\" stroke-width=\"2\"");
    }
    // The last three rows have no symbol; they just state figures under the two that explain the
    // drawing.
    s += Legend(top, {
        {"<rect x=\"" + N(LegendLeft) + "\" y=\"" + N(top + 11) +
             "\" width=\"24\" height=\"10\" fill=\"#f4a259\" stroke=\"#c8691c\"/>\n",
         T("电流 i(t)")},
        {Line(LegendLeft, top + 36, LegendLeft + 24, top + 36, "stroke=\"#6a3d9a\" stroke-width=\"2\""),
         T("基波电流 ") + Fixed(c.fundamentalA, 3) + " A"},
        {"", T("纹波峰峰值 ") + Fixed(c.ripplePeakToPeakA, 3) + " A"},
        {"", T("电流 THD ") + Fixed(c.thdPercent, 2) + T(" %（至 ") + std::to_string(r.highestOrder) + T(" 次）")},
        {"", T("基波功率 ") + Fixed(c.powerW, 1) + " W"},
    });
    return s;
}

constexpr double LimitsHeight = 200;

// The current's harmonics in the grid standard's unit, each order's limit
// marked over its bar; a bar over its limit is red.
std::string LimitsPanel(const LimitsFigures& l, double top, double bottom) {
    double largest = 0;
    // Limits count towards the scale as well as values, so a mark far above its bar still lies
    // inside the plot. If the largest is 4, the step is 1 and the axis ends at 5.
    for (const LimitsFigures::Order& o : l.orders) largest = std::max({largest, o.value, o.limit});
    const double yStep = NiceStep(std::max(largest, 1e-9) * 1.1, 6);
    const double yMax = std::ceil(std::max(largest, 1e-9) * 1.1 / yStep) * yStep;
    // One order more than the last leaves room for the right half of its bar and mark.
    const double xMax = l.lastOrder + 1;
    const Frame f{0, xMax, 0, yMax, Left, Right, top, bottom};
    // A step below 1 would put ticks between whole orders.
    std::string s = Axes(f, std::max(1.0, NiceStep(xMax, 10)), yStep, T("谐波次数"),
                         l.percentOfRated ? T("占额定电流 (%)") : T("有效值 (A)"));
    // Six tenths of the distance between neighbouring orders, kept within 1 and 10. With 40 as the
    // last order that is 0.6 * 660 / 41, about 9.7.
    const double bar = std::clamp(0.6 * (f.X(1) - f.X(0)), 1.0, 10.0);
    std::string pass, fail, marks;
    for (const LimitsFigures::Order& o : l.orders) {
        const double x = f.X(o.order);
        std::string& d = o.pass ? pass : fail;
        // A bar less than 0.05 high would not be visible, so it is left out, but its limit mark is
        // still drawn below.
        if (f.Y(0) - f.Y(std::min(o.value, yMax)) >= 0.05) {
            d += 'M';
            d += N(x) + "," + N(f.Y(0)) + "V" + N(f.Y(std::min(o.value, yMax)));
        }
        // The mark reaches a full bar width to either side of the centre, twice as wide as the
        // bar, so it stays visible where a bar passes behind it.
        marks += 'M';
        marks += N(x - bar) + "," + N(f.Y(o.limit)) + "H" + N(x + bar);
    }
    // Bars are vertical strokes, so the stroke width is the bar width. Colours need separate
    // paths, and a path without data is not written. The marks come last, to lie on top.
    if (!pass.empty()) s += "<path fill=\"none\" stroke=\"#3a6fb0\" stroke-width=\"" + N(bar) + "\" d=\"" + pass + "\"/>\n";
    if (!fail.empty()) s += "<path fill=\"none\" stroke=\"#d62728\" stroke-width=\"" + N(bar) + "\" d=\"" + fail + "\"/>\n";
    s += "<path class=\"limit\" fill=\"none\" stroke=\"#222222\" stroke-width=\"2\" d=\"" + marks + "\"/>\n";
    std::vector<Entry> legend{
        {Line(LegendLeft, top + 16, LegendLeft + 24, top + 16, "stroke=\"#3a6fb0\" stroke-width=\"8\""), T("在限值内")},
        {Line(LegendLeft, top + 36, LegendLeft + 24, top + 36, "stroke=\"#d62728\" stroke-width=\"8\""), T("超过限值")},
        {Line(LegendLeft, top + 56, LegendLeft + 24, top + 56, "stroke=\"#222222\" stroke-width=\"2\""), T("限值")},
    };
    if (l.total) legend.push_back({"", T("总畸变 ") + Fixed(*l.total, 2) + " / " + Fixed(l.totalLimit, 1) + " %"});
    legend.push_back({"", std::string(T("结论：")) + (l.pass ? T("通过") : T("超限"))});
    s += Legend(top, legend);
    return s;
}

// Any standard other than "ieee1547" gets the second heading. The rated current is named just in
// the first.
std::string LimitsHeading(const LimitsFigures& l) {
    return l.standard == "ieee1547"
               ? T("电流谐波与 IEEE 1547-2018 限值（额定电流 ") + Fixed(l.ratedCurrentA, 3) + T(" A）")
               : std::string(T("电流谐波与 IEC 61000-3-2 A 类限值"));
}

// 100 % gives 0 dB, 10 % gives -20 and 1 % gives -40. A missing or zero percentage becomes minus
// infinity, which avoids the logarithm of zero and fails each later comparison with Floor.
double Decibels(const HarmonicFigure& h) {
    const double p = h.percentOfFundamental.value_or(0);
    return p > 0 ? 20 * std::log10(p / 100) : -INFINITY;
}

std::string SpectrumPanel(const ReportFigures& r, double top = SpectrumTop,
                          double bottom = SpectrumBottom) {
    // Without a fundamental there is nothing to relate the harmonics to, so a message replaces the
    // panel.
    if (!r.thdBandwidthPercent) {
        return Text((Left + Right) / 2, (top + bottom) / 2, T("没有基波"), "middle", 16);
    }
    // Starting from Floor keeps the maximum finite even if every harmonic is missing.
    double largest = Floor;
    for (const HarmonicFigure& h : r.harmonics) largest = std::max(largest, Decibels(h));
    // 0 dB is the fundamental; a harmonic above it (few pulses) raises the top.
    const double yMax = std::max(0.0, std::ceil(largest / 10) * 10);
    // Up to a top of 20 dB the range is at most 100 and gets a line every 10; from 30 on, every
    // 20.
    const double yStep = yMax - Floor > 100 ? 20 : 10;
    // Room on the right for the bar of order H.
    const double xMax = r.highestOrder + 2;
    // Orders are whole numbers: no tick between two of them.
    const double xStep = std::max(1.0, NiceStep(xMax, 10));
    const Frame f{0, xMax, Floor, yMax, Left, Right, top, bottom};
    std::string s = Axes(f, xStep, yStep, T("谐波次数"), T("相对基波 (dB)"));
    // The carrier groups: the sidebands gather around multiples of the
    // switching frequency, 2N times the output's for this pulse train.
    if (r.switchingHz && r.inputs.frequency != 0) {
        // The switching frequency expressed as an order, to fit the x axis: 10000 Hz with a 50 Hz
        // output is order 200. The sign of the frequency only tells direction here, and zero is
        // excluded above because of the division.
        const double carrier = *r.switchingHz / std::abs(static_cast<double>(r.inputs.frequency));
        const double every = std::ceil(40 / std::max(f.X(carrier) - f.X(0), 1e-9));
        for (int k = 1; k * carrier <= xMax; ++k) {
            const double x = f.X(k * carrier);
            s += Line(x, f.top, x, f.bottom, "stroke=\"#9467bd\" stroke-width=\"1\" stroke-dasharray=\"3,3\"");
            if ((k - 1) % static_cast<int>(every) == 0) {
                // With less than 30 left to the edge of the plot, the label goes to the left of
                // its line so as not to run into the legend.
                const bool room = x + 30 < f.right;
                s += Text(room ? x + 3 : x - 3, f.top + 12,
                          (k == 1 ? std::string() : std::to_string(k)) + "fs", room ? "start" : "end", 11,
                          " fill=\"#6c4a9e\"");
            }
        }
    }
    // Odd orders only, two orders apart: a bar is most of that gap wide.
    const double bar = std::clamp(0.8 * (f.X(r.everyOrder ? 1 : 2) - f.X(0)), 0.6, 12.0);
    std::string d;
    for (const HarmonicFigure& h : r.harmonics) {
        const double db = Decibels(h);
        // The first test also drops minus infinity, so it must come before that value could reach
        // f.Y.
        if (!(db > Floor) || f.Y(Floor) - f.Y(db) < 0.05) continue;  // nothing to see
        d += 'M';
        d += N(f.X(h.order)) + "," + N(f.Y(Floor)) + "V" + N(f.Y(db));
    }
    if (!d.empty()) {
        s += "<path fill=\"none\" stroke=\"#3a6fb0\" stroke-width=\"" + N(bar) + "\" d=\"" + d +
             "\"/>\n";
    }
    // The largest five, numbered over their bars and listed in the legend.
    std::vector<const HarmonicFigure*> ranked;
    for (const HarmonicFigure& h : r.harmonics) {
        if (Decibels(h) > Floor) ranked.push_back(&h);
    }
    // A stable sort keeps harmonics of equal amplitude in their given order, so the same figures
    // yield the same numbering.
    std::stable_sort(ranked.begin(), ranked.end(), [](const HarmonicFigure* a, const HarmonicFigure* b) {
        return a->amplitudeV > b->amplitudeV;
    });
    ranked.resize(std::min<std::size_t>(ranked.size(), 5));
    // Their numbers stand in a row just above the plot area, pushed apart
    // where bars are close, each with a thin line down to its bar.
    std::vector<std::size_t> byOrder(ranked.size());
    for (std::size_t k = 0; k < ranked.size(); ++k) byOrder[k] = k;
    std::sort(byOrder.begin(), byOrder.end(),
              [&](std::size_t a, std::size_t b) { return ranked[a]->order < ranked[b]->order; });
    // Starts at minus infinity so that the first number stands right over its bar. After that a
    // number is at least 12 right of the one before: bars at 200, 205 and 230 get numbers at 200,
    // 212 and 230.
    double next = -INFINITY;
    for (std::size_t k : byOrder) {
        const HarmonicFigure& h = *ranked[k];
        const double x = f.X(h.order);
        const double at = std::max(x, next);
        next = at + 12;
        s += Line(at, f.top - 3, x, f.Y(Decibels(h)) - 1, "stroke=\"#b03a2e\" stroke-width=\"0.6\"");
        s += Text(at, f.top - 5, std::to_string(k + 1), "middle", 11,
                  " font-weight=\"bold\" fill=\"#b03a2e\"");
    }
    std::vector<Entry> entries;
    for (std::size_t k = 0; k < ranked.size(); ++k) {
        const HarmonicFigure& h = *ranked[k];
        // The symbol here is the rank number itself. The + 1 allows for the heading that is
        // inserted in front after the loop: the first harmonic ends up in the second row, at top +
        // 40.
        entries.push_back({Text(LegendLeft + 12, top + 20 + 20 * static_cast<double>(entries.size() + 1),
                                std::to_string(k + 1), "middle", 12, " font-weight=\"bold\" fill=\"#b03a2e\""),
                           std::to_string(h.order) + T(" 次：") + Fixed(Decibels(h), 1) + T(" dB（") +
                               Fixed(h.percentOfFundamental, 2) + T(" %）")});
    }
    entries.insert(entries.begin(), Entry{"", T("最大的五个谐波：")});
    // Must be computed after the heading is inserted, since the size then equals the index of the
    // row about to be added. With five harmonics it is 6 and the baseline is top + 140, as Legend
    // will place it.
    const double carrierY = top + 20 + 20 * static_cast<double>(entries.size());
    entries.push_back({Line(LegendLeft + 12, carrierY - 12, LegendLeft + 12, carrierY + 3,
                            "stroke=\"#9467bd\" stroke-dasharray=\"3,3\""),
                       T("载波组：开关频率 fs 的倍数")});
    entries.push_back({"", T("低于 ") + Fixed(Floor, 0) + T(" dB 的不画")});
    s += Legend(top, entries);
    return s;
}

// fill="none" is needed because SVG otherwise fills the area of an open polyline with black.
std::string Polyline(const std::string& points, const char* style) {
    return "<polyline fill=\"none\" " + std::string(style) + " points=\"" + points + "\"/>\n";
}

// The output over one period with the target and the fundamental over it.
std::string LegsOutputPanel(const ReportFigures& r, const LegsSketch& sketch, double top,
                            double bottom) {
    const TableInputs& in = r.inputs;
    const double periodMs = *r.periodUs / 1000;
    const double v1 = r.fundamental.amplitudeV;
    const double peak =
        std::max({sketch.levelMaxV, std::abs(static_cast<double>(in.usin)), v1, 1.0}) * 1.1;
    const double yStep = NiceStep(2 * peak, 6);
    const double yMax = std::ceil(peak / yStep) * yStep;
    const Frame f{0, periodMs, -yMax, yMax, Left, Right, top, bottom};
    std::string s = Axes(f, NiceStep(periodMs, 10), yStep, T("时间 (ms)"), r.modulation->output + " (V)");
    s += Line(f.left, f.Y(0), f.right, f.Y(0), "stroke=\"#888888\" stroke-width=\"1\"");
    if (sketch.everySlot) {
        std::string d;
        for (const LegsSketch::Segment& g : sketch.segments) {
            d += 'M';
            d += N(f.X(g.fromSeconds * 1000)) + "," + N(f.Y(0)) + "V" + N(f.Y(g.levelV)) + "H" +
                 N(f.X(g.toSeconds * 1000)) + "V" + N(f.Y(0)) + "Z";
        }
        s += "<path fill=\"#7fa7d9\" stroke=\"#3a6fb0\" stroke-width=\"0.5\" d=\"" + d + "\"/>\n";
    } else {
        // Too many pulses to tell apart: the mean output of each column.
        std::string d;
        // The mean is shown as the height of the column, in volts, not as a shade. A column of
        // zero is left out.
        const double column = periodMs / sketch.outputColumns.size();
        for (std::size_t c = 0; c < sketch.outputColumns.size(); ++c) {
            const double v = sketch.outputColumns[c];
            if (v == 0) continue;
            d += 'M';
            d += N(f.X(c * column)) + "," + N(f.Y(0)) + "V" + N(f.Y(v)) + "H" +
                 N(f.X((c + 1) * column)) + "V" + N(f.Y(0)) + "Z";
        }
        // No outline, so that neighbouring columns run together into one shape.
        s += "<path fill=\"#7fa7d9\" stroke=\"none\" d=\"" + d + "\"/>\n";
    }
    if (r.fundamental.phaseDeg) {
        s += Sine(f, periodMs, v1, *r.fundamental.phaseDeg, "stroke=\"#2ca02c\" stroke-width=\"3\"");
    }
    const double target = in.frequency < 0 ? -static_cast<double>(in.usin) : in.usin;
    s += Sine(f, periodMs, target, 0, "stroke=\"#d62728\" stroke-width=\"1.5\" stroke-dasharray=\"6,4\"");
    s += Legend(top, {
        {"<rect x=\"" + N(LegendLeft) + "\" y=\"" + N(top + 11) +
             "\" width=\"24\" height=\"10\" fill=\"#7fa7d9\" stroke=\"#3a6fb0\"/>\n",
         r.modulation->output + (sketch.everySlot ? "" : T("（每列的平均值）"))},
        {Line(LegendLeft, top + 36, LegendLeft + 24, top + 36,
              "stroke=\"#d62728\" stroke-width=\"2\" stroke-dasharray=\"6,4\""),
         T("目标正弦波 Usin = ") + std::to_string(in.usin) + " V"},
        {Line(LegendLeft, top + 56, LegendLeft + 24, top + 56, "stroke=\"#2ca02c\" stroke-width=\"3\""),
         T("基波 ") + Fixed(v1, 2) + " V"},
    });
    return s;
}

// Each leg's duty over one period: leg A's, and the others delayed.
std::string DutyPanel(const ReportFigures& r, const LegsSketch& sketch, double top, double bottom) {
    const double periodMs = *r.periodUs / 1000;
    const Frame f{0, periodMs, 0, 1, Left, Right, top, bottom};
    std::string s = Axes(f, NiceStep(periodMs, 10), 0.2, T("时间 (ms)"), T("占空比"));
    const char* colours[] = {"#1f77b4", "#ff7f0e", "#9467bd"};
    const std::size_t columns = sketch.dutyColumns.size();
    const double column = periodMs / columns;
    // What leg A follows, under the legs' steps: the zero-sequence signal shows.
    if (sketch.referenceDuty.size() == columns) {
        std::string points;
        for (std::size_t c = 0; c < columns; ++c) {
            // Half a column is added so that a sample stands in the middle of the step it belongs
            // to.
            points += N(f.X((c + 0.5) * column)) + "," + N(f.Y(sketch.referenceDuty[c])) + " ";
        }
        const char* style = "stroke=\"#444444\" stroke-width=\"1\" stroke-dasharray=\"4,3\"";
        s += Polyline(points, style);
        // Placed to the left of the legs' keys: with three legs this is x = 380, and the legs
        // follow at 530, 600 and 670.
        const double x = Right - 70 * static_cast<double>(sketch.legs.size()) - 150;
        s += Line(x, top - 8, x + 20, top - 8, style);
        s += Text(x + 24, top - 4, T("A 的参考 (1+r)/2"), "start", 12);
    }
    // Stops at three because there are three colours.
    for (std::size_t l = 0; l < sketch.legs.size() && l < 3; ++l) {
        // The delay is a fraction of the period, turned into whole columns: one third of 720
        // columns is 240.
        const auto delay = static_cast<std::size_t>(std::llround(sketch.legs[l].second * columns));
        std::string points;
        for (std::size_t c = 0; c < columns; ++c) {
            // Adding columns before subtracting keeps the unsigned index from wrapping below zero.
            // With 720 columns and a delay of 240, column 0 reads 480 and column 240 reads 0.
            const double d = sketch.dutyColumns[(c + columns - delay % columns) % columns];
            points += N(f.X(c * column)) + "," + N(f.Y(d)) + " " + N(f.X((c + 1) * column)) + "," +
                      N(f.Y(d)) + " ";
        }
        const std::string style = "stroke=\"" + std::string(colours[l]) + "\" stroke-width=\"1.5\"";
        s += Polyline(points, style.c_str());
        const double x = Right - 70 * (static_cast<double>(sketch.legs.size()) - l);
        s += Line(x, top - 8, x + 20, top - 8, style.c_str());
        s += Text(x + 24, top - 4, std::string(T("桥臂 ")) + sketch.legs[l].first, "start", 12);
    }
    return s;
}

}  // namespace

// The figures must have a modulation and a period. The positions of all panels are settled before
// any text is written, because the height belongs in the opening tag.
std::string PlotLegsSvg(const ReportFigures& r, const LegsSketch& sketch, ReportLanguage asked) {
    // Created before the first label and kept until the function returns, so that every T() call
    // falls within its lifetime.
    const LabelLanguage speaking(asked);
    const TableInputs& in = r.inputs;
    const ModulationFigures& m = *r.modulation;
    const bool duties = sketch.legs.size() >= 3;
    // The same flag decides about the space and the drawing, so a panel left out leaves no gap.
    const bool current = r.current && !r.current->low.empty();
    // The panels one below the other: the output, the legs' duties, the
    // load's current, the spectrum.
    double next = WaveBottom + PanelGap;
    const double dutyTop = next;
    if (duties) next += 160 + PanelGap;
    const double currentTop = next;
    if (current) next += CurrentHeight + PanelGap;
    const double spectrumTop = next;
    // A compensated table: its current's low orders beside the uncompensated table's.
    const double compensationTop = spectrumTop + SpectrumHeight + PanelGap;
    // Without a compensation panel the limits move up into its place.
    const double limitsTop = r.compensation ? compensationTop + CompensationHeight + PanelGap : compensationTop;
    // The lowest panel present sets the page height; the 60 below it holds its tick numbers and
    // axis label.
    const double lastBottom = r.limits         ? limitsTop + LimitsHeight
                              : r.compensation ? compensationTop + CompensationHeight
                                               : spectrumTop + SpectrumHeight;
    const double height = lastBottom + 60;
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + N(Width) + "\" height=\"" +
         N(height) + "\" viewBox=\"0 0 " + N(Width) + " " + N(height) + "\" font-family=\"" +
         Fonts + "\">\n";
    // An SVG is transparent by default, so a white ground is painted first, under everything else.
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    s += Text(Width / 2, 30,
              "SPWM " + m.kind + T("（") + m.reference + T("，") + m.sampling + T("，") + m.alignment +
                  T("）：") + std::to_string(in.frequency) + T(" Hz，N = ") + std::to_string(in.pulses) +
                  T("，Udc ") + std::to_string(in.udc) + T(" V，Usin ") + std::to_string(in.usin) + " V",
              "middle", 16, " font-weight=\"bold\"");
    std::string what = T("一个周期的输出电压 ") + m.output + T("、目标正弦波与基波");
    if (r.deadTimeUs > 0) what += T("（死区时间 ") + Fixed(r.deadTimeUs, 3) + T(" µs 已计入）");
    s += Text(Width / 2, 60, what, "middle", 14);
    s += LegsOutputPanel(r, sketch, WaveTop, WaveBottom);
    if (duties) {
        s += Text((Left + Right) / 2, dutyTop - 28, T("三个桥臂的占空比"), "middle", 14);
        s += DutyPanel(r, sketch, dutyTop, dutyTop + 160);
    }
    if (current) {
        const ReportFigures::Current& c = *r.current;
        // The capacitor is named just when the load has one, that is when its value is above zero.
        s += Text((Left + Right) / 2, currentTop - 20,
                  T("负载电流（R ") + NumberShown(c.load.ohms) + T(" Ω，L ") + NumberShown(c.load.henry) +
                      " H" + (c.load.farad > 0 ? T("，C ") + NumberShown(c.load.farad) + " F" : std::string()) +
                      T("）一个周期，由 ") + m.output,
                  "middle", 14);
        s += CurrentPanel(r, *r.periodUs / 1000, currentTop, currentTop + CurrentHeight);
    }
    // The heading's first order follows everyOrder: 2 when even orders are included, otherwise 3.
    s += Text((Left + Right) / 2, spectrumTop - 28,
              m.output + T(" 的谐波频谱（") + (r.everyOrder ? T("各次 2") : T("奇次 3")) + " … " +
                  std::to_string(r.highestOrder) + T("）  THD = ") + Fixed(r.thdPercent, 2) +
                  " %  WTHD = " + Fixed(r.wthdPercent, 3) + " %  m = " + Fixed(r.modulationIndex, 4),
              "middle", 14);
    s += SpectrumPanel(r, spectrumTop, spectrumTop + SpectrumHeight);
    if (r.compensation) {
        s += Text((Left + Right) / 2, compensationTop - 28,
                  T("负载电流的 3 … 13 次谐波：未补偿与补偿死区 ") + Fixed(r.compensation->deadTimeUs, 3) + T(" µs 后"),
                  "middle", 14);
        s += CompensationSpectrumPanel(*r.compensation, Left, Right, compensationTop,
                                       compensationTop + CompensationHeight, LegendLeft);
    }
    if (r.limits) {
        s += Text((Left + Right) / 2, limitsTop - 28, LimitsHeading(*r.limits), "middle", 14);
        s += LimitsPanel(*r.limits, limitsTop, limitsTop + LimitsHeight);
    }
    s += "</svg>\n";
    return s;
}

// Same layout idea as PlotLegsSvg with fewer panels: pulses, then current and limits if present,
// with the spectrum between them.
std::string PlotSvg(const ReportFigures& r, const PulseTrainSketch& sketch, ReportLanguage asked) {
    const LabelLanguage speaking(asked);
    const TableInputs& in = r.inputs;
    const bool current = r.current && !r.current->low.empty();
    const double currentTop = WaveBottom + PanelGap;
    // 420 without a current panel, 710 with one. With current and limits the limits start at 1040
    // and the page is 1300 high.
    const double spectrumTop = (current ? currentTop + CurrentHeight : WaveBottom) + PanelGap;
    const double spectrumBottom = spectrumTop + SpectrumHeight;
    const double limitsTop = spectrumBottom + PanelGap;
    const double height = (r.limits ? limitsTop + LimitsHeight : spectrumBottom) + 60;
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + N(Width) + "\" height=\"" +
         N(height) + "\" viewBox=\"0 0 " + N(Width) + " " + N(height) + "\" font-family=\"" +
         Fonts + "\">\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    s += Text(Width / 2, 30,
              T("SPWM 脉宽表：输出频率 ") + std::to_string(in.frequency) + T(" Hz，") +
                  std::to_string(in.pulses) + T(" 个脉冲，Udc ") + std::to_string(in.udc) +
                  T(" V，Usin ") + std::to_string(in.usin) + " V",
              "middle", 16, " font-weight=\"bold\"");
    std::string what = T("一个周期的脉冲序列、目标正弦波与表的基波");
    if (r.deadTimeUs > 0) what += T("（死区时间 ") + Fixed(r.deadTimeUs, 3) + T(" µs 已计入）");
    s += Text((Left + Right) / 2, 60, what, "middle", 14);
    s += PulsePanel(r, sketch);
    if (current) {
        const ReportFigures::Current& c = *r.current;
        s += Text((Left + Right) / 2, currentTop - 20,
                  T("负载电流（R ") + NumberShown(c.load.ohms) + T(" Ω，L ") + NumberShown(c.load.henry) +
                      " H" + (c.load.farad > 0 ? T("，C ") + NumberShown(c.load.farad) + " F" : std::string()) +
                      T("）一个周期"),
                  "middle", 14);
        // The period comes from the sketch, as in PulsePanel, so the time axes of the two panels
        // line up.
        s += CurrentPanel(r, sketch.PeriodSeconds() * 1000, currentTop, currentTop + CurrentHeight);
    }
    std::string band = T("谐波频谱（奇次 3 … ") + std::to_string(r.highestOrder) + T(" 次");
    // Gives the end of the band in hertz as well: order 49 at 50 Hz is 2450 Hz. At zero frequency
    // the figure would say nothing, so it is left out.
    if (in.frequency != 0) {
        band += T("，至 ") + Fixed(r.highestOrder * std::abs(static_cast<double>(in.frequency)), 0) + " Hz";
    }
    band += T("）  THD = ") + Fixed(r.thdPercent, 2) + " %  WTHD = " + Fixed(r.wthdPercent, 3) +
            T(" %  调制比 m = ") + Fixed(r.modulationIndex, 4);
    s += Text((Left + Right) / 2, spectrumTop - 28, band, "middle", 14);
    s += SpectrumPanel(r, spectrumTop, spectrumBottom);
    if (r.limits) {
        s += Text((Left + Right) / 2, limitsTop - 28, LimitsHeading(*r.limits), "middle", 14);
        s += LimitsPanel(*r.limits, limitsTop, limitsTop + LimitsHeight);
    }
    s += "</svg>\n";
    return s;
}

}  // namespace tesmora
