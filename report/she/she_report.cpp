#include "she_report.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "edge_spectrum.h"
#include "fixed_decimals.h"
#include "svg_parts.h"

namespace tesmora {
namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Degrees = 180 / Pi;
// A harmonic below this share of Udc counts as eliminated (rounding).
constexpr double Zero = 1e-9;

std::string Say(ReportLanguage language, const char* chinese, const char* english) {
    return language == ReportLanguage::English ? english : chinese;
}

std::string Orders(const std::vector<int>& orders) {
    std::string out;
    for (const int n : orders) {
        if (!out.empty()) out += ", ";
        out += std::to_string(n);
    }
    return out.empty() ? "-" : out;
}

// The first few orders above 1 and up to the highest that are not zero.
std::vector<int> FirstNonzero(const SheListed& s, int count) {
    std::vector<int> orders;
    for (std::size_t n = 3; static_cast<int>(orders.size()) < count && n < s.harmonics.size(); n += 2) {
        if (std::abs(s.harmonics[n]) > Zero) orders.push_back(static_cast<int>(n));
    }
    return orders;
}

std::string SolutionLine(const SheFigures& f, std::size_t k, ReportLanguage language) {
    const SheListed& s = f.solutions[k];
    std::string line = "  #" + std::to_string(k + 1) + (k == f.chosen ? " * " : "   ");
    line += Say(language, "起始电平 ", "start ") + (s.startLevel > 0 ? "+1" : s.startLevel < 0 ? "-1" : "0") + "  ";
    for (const double a : s.angles) line += Fixed(a * Degrees, 6) + "° ";
    // The residual (below 1e-12, rounding's noise) is in the JSON only: C libraries differ in it.
    line += " WTHD " + Fixed(s.wthdPercent, 4) + " % (" + Say(language, "线电压 ", "line ") +
            Fixed(s.lineWthdPercent, 4) + " %)  " + Say(language, "最低非零谐波 ", "first nonzero ");
    for (const int n : FirstNonzero(s, 3)) {
        line += std::to_string(n) + ": " + Fixed(100 * std::abs(s.harmonics[n] / s.harmonics[1]), 3) + " % ";
    }
    return line + "\n";
}

std::string PlayedText(const SheFigures& f, ReportLanguage language) {
    const PlayedEdges& p = *f.played;
    const std::vector<double> a = PlayedAmplitudes(p, f.highest);
    std::string out = Say(language, "定时器回放（计数量化后的边沿）\n", "Played back by the timer (edges rounded to counts)\n");
    out += "  " + Say(language, "每周期计数: ", "Counts a period: ") + Fixed(p.periodCounts, 0) + " @ " +
           Fixed(p.countHz, 3) + " Hz\n";
    out += "  " + Say(language, "基波: ", "Fundamental: ") + Fixed(a[1] * f.udc, 6) + " V\n";
    double weighted = 0;
    for (int n = 2; n <= f.highest; ++n) weighted += (a[n] / n) * (a[n] / n);
    out += "  WTHD: " + Fixed(100 * std::sqrt(weighted) / a[1], 4) + " %\n";
    out += "  " + Say(language, "消除的谐波（回放后）:", "Eliminated orders as played:") + "\n";
    for (const int n : f.eliminated) {
        if (n > f.highest) continue;
        out += "    " + std::to_string(n) + ": " + Fixed(a[n] * f.udc, 6) + " V (" + Fixed(100 * a[n] / a[1], 4) + " %)\n";
    }
    out += "  " + Say(language, "直流与偶次（最大）: ", "Mean and even orders (largest): ");
    double even = a[0];
    for (int n = 2; n <= f.highest; n += 2) even = std::max(even, a[n]);
    return out + Fixed(even * f.udc, 6) + " V\n";
}

nlohmann::json SolutionJson(const SheFigures& f, const SheListed& s) {
    nlohmann::json angles = nlohmann::json::array();
    for (const double a : s.angles) angles.push_back(a * Degrees);
    nlohmann::json first = nlohmann::json::array();
    for (const int n : FirstNonzero(s, 3)) first.push_back({{"order", n}, {"amplitude_v", std::abs(s.harmonics[n]) * f.udc}});
    return {{"angles_deg", angles},
            {"start_level", s.startLevel},
            {"residual", s.residual},
            {"wthd_percent", s.wthdPercent},
            {"line_wthd_percent", s.lineWthdPercent},
            {"first_nonzero", first}};
}

}  // namespace

std::vector<double> PlayedAmplitudes(const PlayedEdges& p, int highest) {
    EdgeSpectrum spectrum(highest);
    double mean = 0;
    for (std::size_t k = 0; k < p.angles.size(); ++k) {
        const double from = p.angles[k];
        const double to = k + 1 < p.angles.size() ? p.angles[k + 1] : p.angles[0] + 2 * Pi;
        if (p.levels[k] != 0) spectrum.AddPulse(from, to, p.levels[k]);
        mean += p.levels[k] * (to - from) / (2 * Pi);
    }
    spectrum.Finish();
    std::vector<double> a{std::abs(mean)};
    for (int n = 1; n <= highest; ++n) a.push_back(TermFromEdges(spectrum.Edges(n), n).Amplitude());
    return a;
}

std::string SheReportText(const SheFigures& f, ReportLanguage language) {
    std::string out = Say(language, "选择性谐波消除报告\n", "Selective harmonic elimination report\n");
    out += "  " + Say(language, "输出频率: ", "Output frequency: ") + Fixed(f.frequencyHz, 6) + " Hz\n";
    out += "  Udc: " + Fixed(f.udc, 6) + " V, Usin: " + Fixed(f.usin, 6) + " V, b1 = Usin/Udc: " + Fixed(f.b1, 6) + "\n";
    out += "  " + Say(language, "每四分之一周期角度数 K: ", "Angles a quarter period K: ") + std::to_string(f.angles) +
           ", " + Say(language, "电平: ", "levels: ") + std::to_string(f.levels) + "\n";
    out += "  " + Say(language, "消除的谐波: ", "Eliminated orders: ") + Orders(f.eliminated) + "\n";
    out += Say(language, "解（", "Solutions (") + std::to_string(f.solutions.size()) +
           Say(language, "个，牛顿法，每个起始电平 ", ", by Newton from ") + std::to_string(f.starts) +
           Say(language, " 个起点；* 为写入表的解）\n", " starting points per starting level; * is the one written)\n");
    for (std::size_t k = 0; k < f.solutions.size(); ++k) out += SolutionLine(f, k, language);
    for (const std::string& note : f.notes) out += "  " + note + "\n";
    const SheListed& s = f.solutions[f.chosen];
    out += Say(language, "解 #", "Spectrum of solution #") + std::to_string(f.chosen + 1) +
           Say(language, " 的频谱（奇次，V，相对基波 %）\n", " (odd orders, V, % of the fundamental)\n");
    const double b1 = s.harmonics[1];
    for (int n = 1; n <= f.highest; n += 2) {
        const double b = s.harmonics[n];
        out += "  " + std::to_string(n) + ": " + Fixed(std::abs(b) * f.udc, 6) + " V  " +
               Fixed(100 * std::abs(b / b1), 4) + " %\n";
    }
    if (f.played) out += PlayedText(f, language);
    return out;
}

std::string SheReportJson(const SheFigures& f) {
    nlohmann::json solutions = nlohmann::json::array();
    for (const SheListed& s : f.solutions) solutions.push_back(SolutionJson(f, s));
    const SheListed& s = f.solutions[f.chosen];
    nlohmann::json spectrum = nlohmann::json::array();
    for (int n = 1; n <= f.highest; n += 2) spectrum.push_back({{"order", n}, {"amplitude_v", std::abs(s.harmonics[n]) * f.udc}});
    nlohmann::json j = {{"inputs", {{"frequency_hz", f.frequencyHz}, {"udc_v", f.udc}, {"usin_v", f.usin}}},
                        {"modulation", "she"},
                        {"b1", f.b1},
                        {"angles", f.angles},
                        {"levels", f.levels},
                        {"eliminated", f.eliminated},
                        {"starts", f.starts},
                        {"solutions", solutions},
                        {"chosen", f.chosen + 1},
                        {"spectrum", spectrum},
                        {"notes", f.notes}};
    if (f.played) {
        const std::vector<double> a = PlayedAmplitudes(*f.played, f.highest);
        nlohmann::json played = nlohmann::json::array();
        for (int n = 0; n <= f.highest; ++n) played.push_back({{"order", n}, {"amplitude_v", a[n] * f.udc}});
        j["played"] = {{"count_hz", f.played->countHz}, {"period_counts", f.played->periodCounts}, {"spectrum", played}};
    }
    return j.dump(2) + "\n";
}

}  // namespace tesmora
