#include <algorithm>
#include <cmath>
#include <vector>

#include "she_report.h"
#include "svg_parts.h"

namespace tesmora {
namespace {

constexpr double Pi = 3.14159265358979323846;

// The period's levels as (angle in degrees, level) corners.
std::vector<std::pair<double, double>> Corners(const SheListed& s) {
    std::vector<std::pair<double, double>> edges;  // angle, level after
    const int first = s.startLevel;
    auto levelAfter = [&](std::size_t k) {  // in the quarter wave, after angle k
        if (first == 0) return (k % 2 == 0) ? 1.0 : 0.0;
        return first * ((k % 2 == 0) ? -1.0 : 1.0);
    };
    const std::size_t n = s.angles.size();
    for (int half = 0; half < 2; ++half) {
        const double sign = half == 0 ? 1 : -1, base = half * 180.0;
        edges.push_back({base, sign * first});
        for (std::size_t k = 0; k < n; ++k) edges.push_back({base + s.angles[k] * 180 / Pi, sign * levelAfter(k)});
        for (std::size_t k = n; k-- > 0;) {
            edges.push_back({base + 180 - s.angles[k] * 180 / Pi, sign * (k == 0 ? first : levelAfter(k - 1))});
        }
    }
    return edges;
}

std::string Waveform(const SheFigures& f, const svg::Frame& fr) {
    const SheListed& s = f.solutions[f.chosen];
    const auto corners = Corners(s);
    std::string path = "M";
    path += svg::N(fr.X(0)) + "," + svg::N(fr.Y(corners[0].second));
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const double next = k + 1 < corners.size() ? corners[k + 1].first : 360;
        path += " L" + svg::N(fr.X(corners[k].first)) + "," + svg::N(fr.Y(corners[k].second)) + " L" +
                svg::N(fr.X(next)) + "," + svg::N(fr.Y(corners[k].second));
    }
    std::string out = "<path d=\"" + path + "\" fill=\"none\" stroke=\"#1f4e9c\" stroke-width=\"1.5\"/>\n";
    std::string sine = "M";
    for (int d = 0; d <= 360; d += 2) {
        if (d > 0) sine += " L";
        sine += svg::N(fr.X(d)) + "," + svg::N(fr.Y(f.b1 * std::sin(d * Pi / 180)));
    }
    out += "<path d=\"" + sine + "\" fill=\"none\" stroke=\"#c0392b\" stroke-width=\"1\"/>\n";
    // The solved angles of the first quarter, each marked and labelled.
    for (std::size_t k = 0; k < s.angles.size(); ++k) {
        const double x = fr.X(s.angles[k] * 180 / Pi);
        out += svg::Line(x, fr.top, x, fr.bottom, "stroke=\"#888888\" stroke-dasharray=\"3,3\"");
        char label[32];
        std::snprintf(label, sizeof label, "%.3f°", s.angles[k] * 180 / Pi);
        out += svg::Text(x, fr.top - 4 - 12.0 * static_cast<double>(k % 3), label, "middle", 10);
    }
    return out;
}

std::string Spectrum(const SheFigures& f, const svg::Frame& fr) {
    const SheListed& s = f.solutions[f.chosen];
    const double b1 = std::abs(s.harmonics[1]);
    std::string out;
    for (int n = 1; n <= f.highest; n += 2) {
        const double share = std::min(1.0, std::abs(s.harmonics[n]) / b1);
        out += svg::Line(fr.X(n), fr.Y(0), fr.X(n), fr.Y(100 * share), "stroke=\"#1f4e9c\" stroke-width=\"2\"");
    }
    return out;
}

}  // namespace

std::string ShePlotSvg(const SheFigures& f, ReportLanguage language) {
    const bool en = language == ReportLanguage::English;
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"900\" height=\"620\" font-family=\"" +
                      std::string(svg::Fonts) + "\">\n<rect width=\"900\" height=\"620\" fill=\"white\"/>\n";
    const svg::Frame wave{0, 360, -1.3, 1.3, 80, 870, 70, 300};
    out += svg::Axes(wave, 30, 0.5, en ? "angle (°)" : "角度 (°)", en ? "output / Udc" : "输出 / Udc", 25);
    out += Waveform(f, wave);
    const svg::Frame spectrum{0, static_cast<double>(f.highest) + 1, 0, 100, 80, 870, 370, 580};
    out += svg::Axes(spectrum, svg::NiceStep(f.highest, 10), 20, en ? "order" : "谐波次数", en ? "% of fundamental" : "相对基波 %", 25);
    out += Spectrum(f, spectrum);
    return out + "</svg>\n";
}

}  // namespace tesmora
