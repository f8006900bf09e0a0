#include "plot_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "fixed_decimals.h"

namespace tesmora {
namespace {

constexpr double Width = 900;
constexpr double Height = 680;
constexpr double Left = 80;
constexpr double Right = 870;
constexpr double WaveTop = 90;
constexpr double WaveBottom = 330;
constexpr double SpectrumTop = 420;
constexpr double SpectrumBottom = 620;

// Chinese text on any common system: the first of these that is installed.
constexpr const char* Fonts =
    "'Noto Sans CJK SC', 'Source Han Sans SC', 'WenQuanYi Zen Hei', 'WenQuanYi Micro Hei', "
    "'Microsoft YaHei', 'PingFang SC', SimHei, 'AR PL UMing CN', sans-serif";

std::string N(double x) { return Fixed(x, 2); }

// 1, 2 or 5 times a power of ten, so that span holds about count steps.
double NiceStep(double span, int count) {
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10 * power;
}

int DecimalsFor(double step) {
    return step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

std::string Text(double x, double y, const std::string& text, const char* anchor = "middle",
                 int size = 13, const char* extra = "") {
    return "<text x=\"" + N(x) + "\" y=\"" + N(y) + "\" font-size=\"" + std::to_string(size) +
           "\" text-anchor=\"" + anchor + "\"" + extra + ">" + text + "</text>\n";
}

std::string Line(double x1, double y1, double x2, double y2, const char* style) {
    return "<line x1=\"" + N(x1) + "\" y1=\"" + N(y1) + "\" x2=\"" + N(x2) + "\" y2=\"" + N(y2) +
           "\" " + style + "/>\n";
}

// Maps figures to the drawing: a linear axis each way.
struct Frame {
    double x0, x1, y0, y1;           // values at the edges
    double left, right, top, bottom;  // pixels
    double X(double x) const { return left + (x - x0) / (x1 - x0) * (right - left); }
    double Y(double y) const { return bottom - (y - y0) / (y1 - y0) * (bottom - top); }
};

// Grid lines with their labels, and the frame around the panel.
std::string Axes(const Frame& f, double xStep, double yStep, const std::string& xLabel,
                 const std::string& yLabel) {
    std::string s;
    const char* grid = "stroke=\"#dddddd\" stroke-width=\"1\"";
    for (double x = std::ceil(f.x0 / xStep) * xStep; x <= f.x1 + xStep * 1e-9; x += xStep) {
        s += Line(f.X(x), f.top, f.X(x), f.bottom, grid);
        s += Text(f.X(x), f.bottom + 18, Fixed(x, DecimalsFor(xStep)), "middle", 12);
    }
    for (double y = std::ceil(f.y0 / yStep) * yStep; y <= f.y1 + yStep * 1e-9; y += yStep) {
        s += Line(f.left, f.Y(y), f.right, f.Y(y), grid);
        s += Text(f.left - 6, f.Y(y) + 4, Fixed(y, DecimalsFor(yStep)), "end", 12);
    }
    s += "<rect x=\"" + N(f.left) + "\" y=\"" + N(f.top) + "\" width=\"" + N(f.right - f.left) +
         "\" height=\"" + N(f.bottom - f.top) + "\" fill=\"none\" stroke=\"#444444\"/>\n";
    s += Text((f.left + f.right) / 2, f.bottom + 38, xLabel);
    const double middle = (f.top + f.bottom) / 2;
    s += "<text x=\"20\" y=\"" + N(middle) + "\" font-size=\"13\" text-anchor=\"middle\" " +
         "transform=\"rotate(-90 20 " + N(middle) + ")\">" + yLabel + "</text>\n";
    return s;
}

// A sine of the given amplitude and phase over one period, as a polyline.
std::string Sine(const Frame& f, double periodMs, double amplitude, double phaseDeg,
                 const char* style) {
    std::string points;
    const int steps = 720;
    for (int k = 0; k <= steps; ++k) {
        const double t = periodMs * k / steps;
        const double v =
            amplitude * std::sin(2 * std::numbers::pi * k / steps + phaseDeg * std::numbers::pi / 180);
        points += N(f.X(t)) + "," + N(f.Y(v)) + " ";
    }
    return "<polyline fill=\"none\" " + std::string(style) + " points=\"" + points + "\"/>\n";
}

std::string PulsePanel(const ReportFigures& r, const PulseTrainSketch& sketch) {
    const TableInputs& in = r.inputs;
    const double udc = std::abs(static_cast<double>(in.udc));
    if (!r.periodUs || in.pulses < 1) {
        return Text(Width / 2, (WaveTop + WaveBottom) / 2, "没有脉冲", "middle", 16);
    }
    const double periodMs = *r.periodUs / 1000;
    const double v1 = r.fundamental.amplitudeV;
    const double peak = std::max({udc, std::abs(static_cast<double>(in.usin)), v1, 1.0}) * 1.1;
    const double yStep = NiceStep(2 * peak, 6);
    const double yMax = std::ceil(peak / yStep) * yStep;
    const Frame f{0, periodMs, -yMax, yMax, Left, Right, WaveTop, WaveBottom};
    std::string s = Axes(f, NiceStep(periodMs, 10), yStep, "时间 (ms)", "电压 (V)");
    s += Line(f.left, f.Y(0), f.right, f.Y(0), "stroke=\"#888888\" stroke-width=\"1\"");

    const double halfMs = periodMs / 2;
    if (sketch.HasEveryPulse()) {
        // Both halves: the second is the first with the opposite sign.
        std::string d;
        for (const double half : {0.0, 1.0}) {
            for (const OutputPulse& p : sketch.Pulses()) {
                if (p.height == 0) continue;
                const double from = p.startSeconds * 1000 + half * halfMs;
                const double height = half == 0 ? p.height : -p.height;
                d += 'M';
                d += N(f.X(from)) + "," + N(f.Y(0)) + "V" + N(f.Y(height)) + "H" +
                     N(f.X(from + p.widthSeconds * 1000)) + "V" + N(f.Y(0)) + "Z";
            }
        }
        s += "<path fill=\"#7fa7d9\" stroke=\"#3a6fb0\" stroke-width=\"0.5\" d=\"" + d + "\"/>\n";
    } else {
        // Too many pulses to tell apart: each column shaded by its duty.
        const std::vector<double>& duty = sketch.ColumnDuty();
        const double column = halfMs / duty.size();
        for (const double half : {0.0, 1.0}) {
            for (std::size_t c = 0; c < duty.size(); ++c) {
                if (duty[c] == 0) continue;
                const double from = c * column + half * halfMs;
                const double height = (duty[c] > 0) == (half == 0) ? udc : -udc;
                const double top = std::min(f.Y(0), f.Y(height));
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
    // The legend, in the top right corner.
    const double x = Right - 250;
    s += "<rect x=\"" + N(x - 10) + "\" y=\"" + N(WaveTop + 8) +
         "\" width=\"252\" height=\"66\" fill=\"#ffffff\" fill-opacity=\"0.85\" stroke=\"#bbbbbb\"/>\n";
    s += "<rect x=\"" + N(x) + "\" y=\"" + N(WaveTop + 16) +
         "\" width=\"24\" height=\"10\" fill=\"#7fa7d9\" stroke=\"#3a6fb0\"/>\n";
    s += Text(x + 32, WaveTop + 26, "脉冲 ±" + Fixed(udc, 0) + " V", "start", 12);
    s += Line(x, WaveTop + 41, x + 24, WaveTop + 41,
              "stroke=\"#d62728\" stroke-width=\"2\" stroke-dasharray=\"6,4\"");
    s += Text(x + 32, WaveTop + 45, "目标正弦波 Usin = " + std::to_string(in.usin) + " V", "start", 12);
    s += Line(x, WaveTop + 60, x + 24, WaveTop + 60, "stroke=\"#2ca02c\" stroke-width=\"3\"");
    s += Text(x + 32, WaveTop + 64, "表的基波 " + Fixed(v1, 2) + " V", "start", 12);
    return s;
}

std::string SpectrumPanel(const ReportFigures& r, double top = SpectrumTop,
                          double bottom = SpectrumBottom) {
    if (!r.thdBandwidthPercent) {
        return Text(Width / 2, (top + bottom) / 2, "没有基波", "middle", 16);
    }
    double largest = 0;
    for (const HarmonicFigure& h : r.harmonics) {
        largest = std::max(largest, h.percentOfFundamental.value_or(0));
    }
    const double yStep = NiceStep(std::max(largest, 1e-3) * 1.1, 5);
    const double yMax = std::ceil(std::max(largest, 1e-3) * 1.1 / yStep) * yStep;
    // Room on the right for the bar of order H.
    const double xMax = r.highestOrder + 2;
    // Orders are whole numbers: no tick between two of them.
    const double xStep = std::max(1.0, NiceStep(xMax, 10));
    const Frame f{0, xMax, 0, yMax, Left, Right, top, bottom};
    std::string s = Axes(f, xStep, yStep, "谐波次数", "占基波 (%)");
    // Odd orders only, two orders apart: a bar is most of that gap wide.
    const double bar = std::clamp(0.8 * (f.X(r.everyOrder ? 1 : 2) - f.X(0)), 0.6, 12.0);
    std::string d;
    for (const HarmonicFigure& h : r.harmonics) {
        const double p = h.percentOfFundamental.value_or(0);
        if (f.Y(0) - f.Y(p) < 0.05) continue;  // nothing to see
        d += 'M';
        d += N(f.X(h.order)) + "," + N(f.Y(0)) + "V" + N(f.Y(p));
    }
    if (!d.empty()) {
        s += "<path fill=\"none\" stroke=\"#3a6fb0\" stroke-width=\"" + N(bar) + "\" d=\"" + d +
             "\"/>\n";
    }
    return s;
}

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
    std::string s = Axes(f, NiceStep(periodMs, 10), yStep, "时间 (ms)", r.modulation->output + " (V)");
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
        const double column = periodMs / sketch.outputColumns.size();
        for (std::size_t c = 0; c < sketch.outputColumns.size(); ++c) {
            const double v = sketch.outputColumns[c];
            if (v == 0) continue;
            d += 'M';
            d += N(f.X(c * column)) + "," + N(f.Y(0)) + "V" + N(f.Y(v)) + "H" +
                 N(f.X((c + 1) * column)) + "V" + N(f.Y(0)) + "Z";
        }
        s += "<path fill=\"#7fa7d9\" stroke=\"none\" d=\"" + d + "\"/>\n";
    }
    if (r.fundamental.phaseDeg) {
        s += Sine(f, periodMs, v1, *r.fundamental.phaseDeg, "stroke=\"#2ca02c\" stroke-width=\"3\"");
    }
    const double target = in.frequency < 0 ? -static_cast<double>(in.usin) : in.usin;
    s += Sine(f, periodMs, target, 0, "stroke=\"#d62728\" stroke-width=\"1.5\" stroke-dasharray=\"6,4\"");
    const double x = Right - 250;
    s += "<rect x=\"" + N(x - 10) + "\" y=\"" + N(top + 8) +
         "\" width=\"252\" height=\"66\" fill=\"#ffffff\" fill-opacity=\"0.85\" stroke=\"#bbbbbb\"/>\n";
    s += "<rect x=\"" + N(x) + "\" y=\"" + N(top + 16) +
         "\" width=\"24\" height=\"10\" fill=\"#7fa7d9\" stroke=\"#3a6fb0\"/>\n";
    s += Text(x + 32, top + 26,
              r.modulation->output + (sketch.everySlot ? "" : "（每列的平均值）"), "start", 12);
    s += Line(x, top + 41, x + 24, top + 41,
              "stroke=\"#d62728\" stroke-width=\"2\" stroke-dasharray=\"6,4\"");
    s += Text(x + 32, top + 45, "目标正弦波 Usin = " + std::to_string(in.usin) + " V", "start", 12);
    s += Line(x, top + 60, x + 24, top + 60, "stroke=\"#2ca02c\" stroke-width=\"3\"");
    s += Text(x + 32, top + 64, "基波 " + Fixed(v1, 2) + " V", "start", 12);
    return s;
}

// Each leg's duty over one period: leg A's, and the others delayed.
std::string DutyPanel(const ReportFigures& r, const LegsSketch& sketch, double top, double bottom) {
    const double periodMs = *r.periodUs / 1000;
    const Frame f{0, periodMs, 0, 1, Left, Right, top, bottom};
    std::string s = Axes(f, NiceStep(periodMs, 10), 0.2, "时间 (ms)", "占空比");
    const char* colours[] = {"#1f77b4", "#ff7f0e", "#9467bd"};
    const std::size_t columns = sketch.dutyColumns.size();
    const double column = periodMs / columns;
    // What leg A follows, under the legs' steps: the zero-sequence signal shows.
    if (sketch.referenceDuty.size() == columns) {
        std::string points;
        for (std::size_t c = 0; c < columns; ++c) {
            points += N(f.X((c + 0.5) * column)) + "," + N(f.Y(sketch.referenceDuty[c])) + " ";
        }
        const char* style = "stroke=\"#444444\" stroke-width=\"1\" stroke-dasharray=\"4,3\"";
        s += Polyline(points, style);
        const double x = Right - 70 * static_cast<double>(sketch.legs.size()) - 150;
        s += Line(x, top - 8, x + 20, top - 8, style);
        s += Text(x + 24, top - 4, "A 的参考 (1+r)/2", "start", 12);
    }
    for (std::size_t l = 0; l < sketch.legs.size() && l < 3; ++l) {
        const auto delay = static_cast<std::size_t>(std::llround(sketch.legs[l].second * columns));
        std::string points;
        for (std::size_t c = 0; c < columns; ++c) {
            const double d = sketch.dutyColumns[(c + columns - delay % columns) % columns];
            points += N(f.X(c * column)) + "," + N(f.Y(d)) + " " + N(f.X((c + 1) * column)) + "," +
                      N(f.Y(d)) + " ";
        }
        const std::string style = "stroke=\"" + std::string(colours[l]) + "\" stroke-width=\"1.5\"";
        s += Polyline(points, style.c_str());
        const double x = Right - 70 * (static_cast<double>(sketch.legs.size()) - l);
        s += Line(x, top - 8, x + 20, top - 8, style.c_str());
        s += Text(x + 24, top - 4, std::string("桥臂 ") + sketch.legs[l].first, "start", 12);
    }
    return s;
}

}  // namespace

std::string PlotLegsSvg(const ReportFigures& r, const LegsSketch& sketch) {
    const TableInputs& in = r.inputs;
    const ModulationFigures& m = *r.modulation;
    const bool duties = sketch.legs.size() >= 3;
    const double height = duties ? 940 : Height;
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + N(Width) + "\" height=\"" +
         N(height) + "\" viewBox=\"0 0 " + N(Width) + " " + N(height) + "\" font-family=\"" +
         Fonts + "\">\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    s += Text(Width / 2, 30,
              "SPWM " + m.kind + "（" + m.reference + "，" + m.sampling + "，" + m.alignment +
                  "）：" + std::to_string(in.frequency) + " Hz，N = " + std::to_string(in.pulses) +
                  "，Udc " + std::to_string(in.udc) + " V，Usin " + std::to_string(in.usin) + " V",
              "middle", 16, " font-weight=\"bold\"");
    s += Text(Width / 2, 60, "一个周期的输出电压 " + m.output + "、目标正弦波与基波", "middle", 14);
    s += LegsOutputPanel(r, sketch, WaveTop, WaveBottom);
    double spectrumTop = SpectrumTop;
    if (duties) {
        s += Text(Width / 2, SpectrumTop - 20, "三个桥臂的占空比", "middle", 14);
        s += DutyPanel(r, sketch, SpectrumTop, SpectrumTop + 160);
        spectrumTop = SpectrumTop + 260;
    }
    s += Text(Width / 2, spectrumTop - 20,
              m.output + " 的谐波频谱（" + (r.everyOrder ? "各次 2" : "奇次 3") + " … " +
                  std::to_string(r.highestOrder) + "）  THD = " + Fixed(r.thdPercent, 2) +
                  " %  WTHD = " + Fixed(r.wthdPercent, 3) + " %  m = " + Fixed(r.modulationIndex, 4),
              "middle", 14);
    s += SpectrumPanel(r, spectrumTop, spectrumTop + (SpectrumBottom - SpectrumTop));
    s += "</svg>\n";
    return s;
}

std::string PlotSvg(const ReportFigures& r, const PulseTrainSketch& sketch) {
    const TableInputs& in = r.inputs;
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + N(Width) + "\" height=\"" +
         N(Height) + "\" viewBox=\"0 0 " + N(Width) + " " + N(Height) + "\" font-family=\"" +
         Fonts + "\">\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    s += Text(Width / 2, 30,
              "SPWM 脉宽表：输出频率 " + std::to_string(in.frequency) + " Hz，" +
                  std::to_string(in.pulses) + " 个脉冲，Udc " + std::to_string(in.udc) +
                  " V，Usin " + std::to_string(in.usin) + " V",
              "middle", 16, " font-weight=\"bold\"");
    s += Text(Width / 2, 60, "一个周期的脉冲序列、目标正弦波与表的基波", "middle", 14);
    s += PulsePanel(r, sketch);
    s += Text(Width / 2, SpectrumTop - 20,
              "谐波频谱（奇次 3 … " + std::to_string(r.highestOrder) + "）  THD = " +
                  Fixed(r.thdPercent, 2) + " %  调制比 m = " + Fixed(r.modulationIndex, 4),
              "middle", 14);
    s += SpectrumPanel(r);
    s += "</svg>\n";
    return s;
}

}  // namespace tesmora
