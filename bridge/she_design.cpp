#include "she_design.h"

#include <algorithm>
#include <cmath>

#include "fixed_decimals.h"
#include "generate_tables.h"
#include "header_plan.h"

namespace tesmora {
namespace {

constexpr double Pi = 3.14159265358979323846;

std::string Number(double x, int decimals = 6) { return Fixed(x, decimals); }

std::string OrdersText(const std::vector<int>& orders) {
    std::string out;
    for (const int n : orders) {
        if (!out.empty()) out += ",";
        out += std::to_string(n);
    }
    return out.empty() ? "none" : out;
}

SheProblem ProblemOf(const SheRequest& r, const TableInputs& in) {
    if (in.frequency <= 0 || in.udc <= 0 || in.usin <= 0) {
        throw SheInputsProblem("--modulation she needs a frequency, Udc and Usin above 0");
    }
    SheProblem p;
    p.angles = r.she.angles > 0 ? r.she.angles : in.pulses;
    if (p.angles < 1 || p.angles > MaxSheAngles) {
        throw SheInputsProblem("--modulation she solves for 1 to " + std::to_string(MaxSheAngles) +
                               " angles a quarter period, and the divisions value gives " + std::to_string(in.pulses) +
                               ": give --angles K");
    }
    p.eliminated = r.she.eliminate.empty() ? DefaultEliminated(p.angles) : r.she.eliminate;
    if (static_cast<int>(p.eliminated.size()) != p.angles - 1) {
        throw SheInputsProblem("--eliminate names " + std::to_string(p.eliminated.size()) + (p.eliminated.size() == 1 ? " order; " : " orders; ") +
                               std::to_string(p.angles) + " angles remove " + std::to_string(p.angles - 1) +
                               " (one angle sets the fundamental)");
    }
    p.levels = r.she.levels;
    p.fundamental = static_cast<double>(in.usin) / in.udc;
    return p;
}

[[noreturn]] void NoSolution(const SheProblem& p, double udc) {
    std::string where;
    for (const SheRange& r : SheSolvableRanges(p)) {
        if (!where.empty()) where += ", ";
        where += Number(r.low) + " to " + Number(r.high) + " (Usin " +
                 Number(r.low * udc, 3) + " to " + Number(r.high * udc, 3) + " V)";
    }
    throw SheInputsProblem("no switching angles give b1 = Usin/Udc = " + Number(p.fundamental) + " with " +
                           std::to_string(p.angles) + " angles eliminating " + OrdersText(p.eliminated) + " (" +
                           std::to_string(p.levels) + " levels); solutions exist for b1 " +
                           (where.empty() ? std::string("nowhere") : where));
}

// The previous table's solution carried to this amplitude in small steps,
// so that it stays on its branch; its place in the list, or none.
std::optional<std::size_t> Followed(const SheRequest& r, SheProblem p, const std::vector<SheSolution>& list) {
    const double target = p.fundamental;
    SheSolution s = *r.follow;
    constexpr int Steps = 16;
    for (int k = 1; k <= Steps && !s.angles.empty(); ++k) {
        p.fundamental = r.followB1 + (target - r.followB1) * k / Steps;
        s = RefineShe(p, s.angles, s.startLevel);
    }
    if (s.angles.empty()) return std::nullopt;
    for (std::size_t i = 0; i < list.size(); ++i) {
        bool same = list[i].startLevel == s.startLevel;
        for (std::size_t k = 0; same && k < s.angles.size(); ++k) same = std::abs(list[i].angles[k] - s.angles[k]) < 1e-6;
        if (same) return i;
    }
    return std::nullopt;
}

std::size_t Choose(const SheRequest& r, const SheProblem& p, const std::vector<SheSolution>& list, SheFigures& f) {
    if (r.follow) {
        if (const auto i = Followed(r, p, list)) return *i;
        f.notes.push_back("the branch followed from Usin " + Number(r.followUsin, 3) +
                          " V ends before this Usin; the family goes on with solution #1");
        return 0;
    }
    if (r.she.solution > 0) {
        if (static_cast<std::size_t>(r.she.solution) > list.size()) {
            throw SheInputsProblem("--she-solution " + std::to_string(r.she.solution) + ": there are only " +
                                   std::to_string(list.size()) + " solutions");
        }
        return static_cast<std::size_t>(r.she.solution - 1);
    }
    return 0;
}

SheListed Listed(const SheSolution& s, int highest) {
    SheListed l{s.angles, s.startLevel, s.residual, SheWthdPercent(s, highest), 0, {}};
    double line = 0;
    for (int n = 0; n <= highest; ++n) {
        l.harmonics.push_back(n == 0 ? 0.0 : SheHarmonic(s, n));
        if (n > 1 && n % 3 != 0) line += (l.harmonics[n] / n) * (l.harmonics[n] / n);
    }
    l.lineWthdPercent = 100 * std::sqrt(line) / std::abs(l.harmonics[1]);
    return l;
}

}  // namespace

void SolutionEdges(const SheSolution& s, std::vector<double>& angles, std::vector<int>& levels) {
    angles.clear();
    levels.clear();
    const int first = s.startLevel;
    auto after = [&](std::size_t k) { return first == 0 ? (k % 2 == 0 ? 1 : 0) : (k % 2 == 0 ? -first : first); };
    const std::size_t n = s.angles.size();
    for (int half = 0; half < 2; ++half) {
        const int sign = half == 0 ? 1 : -1;
        const double base = half * Pi;
        if (first != 0) {
            angles.push_back(base);
            levels.push_back(sign * first);
        }
        for (std::size_t k = 0; k < n; ++k) {
            angles.push_back(base + s.angles[k]);
            levels.push_back(sign * after(k));
        }
        for (std::size_t k = n; k-- > 0;) {
            angles.push_back(base + Pi - s.angles[k]);
            levels.push_back(sign * (k == 0 ? first : after(k - 1)));
        }
    }
}

SheDesign::SheDesign(const SheRequest& request) : request_(request) {
    const auto& t = request.texts;
    const TableInputs in = ConvertInputs(t[0], t[1], t[2], t[3]);
    const SheProblem p = ProblemOf(request, in);
    SheFigures& f = figures_;
    f.frequencyHz = in.frequency;
    f.udc = in.udc;
    f.usin = in.usin;
    f.b1 = p.fundamental;
    f.angles = p.angles;
    f.levels = p.levels;
    f.eliminated = p.eliminated;
    f.starts = SheStarts(p.angles);
    // A few angles leave few orders below 4N + 1: at least 49, so the WTHD weighs the first harmonics left.
    f.highest = request.harmonics > 0 ? request.harmonics : std::min(131069, std::max({49, 4 * in.pulses + 1, 4 * p.angles + 1}));
    solutions_ = SolveShe(p);
    if (solutions_.empty()) NoSolution(p, in.udc);
    // Listed by WTHD, lowest first.
    std::stable_sort(solutions_.begin(), solutions_.end(), [&](const SheSolution& x, const SheSolution& y) {
        return SheWthdPercent(x, f.highest) < SheWthdPercent(y, f.highest);
    });
    for (const SheSolution& s : solutions_) f.solutions.push_back(Listed(s, f.highest));
    f.chosen = Choose(request, p, solutions_, f);
    if (request.header.Wanted() || request.header.TimerCounts()) {
        std::vector<double> angles;
        std::vector<int> levels;
        SolutionEdges(Chosen(), angles, levels);
        schedule_ = ScheduleEdges(angles, levels, in.frequency, request.header);
        PlayedEdges played;
        played.countHz = schedule_->countHz;
        played.periodCounts = static_cast<double>(schedule_->period);
        for (const std::uint32_t c : schedule_->counts) played.angles.push_back(2 * Pi * c / played.periodCounts);
        played.levels = schedule_->levels;
        f.played = played;
    }
}

std::vector<std::string> SheDesign::Description(bool family) const {
    const SheFigures& f = figures_;
    std::vector<std::string> d{"Selective harmonic elimination: " + std::to_string(f.angles) +
                               " angles a quarter period, " + std::to_string(f.levels) + " levels, eliminating " +
                               OrdersText(f.eliminated)};
    if (family) {
        d.push_back(Number(f.frequencyHz, 3) + " Hz, Udc " + Number(f.udc, 3) + " V; each row's solution followed "
                    "from the row before");
    } else {
        std::string angles;
        for (const double a : Chosen().angles) angles += Number(a * 180 / Pi) + " ";
        d.push_back(Number(f.frequencyHz, 3) + " Hz, Udc " + Number(f.udc, 3) + " V, Usin " + Number(f.usin, 3) +
                    " V (b1 " + Number(f.b1) + "), solution #" + std::to_string(f.chosen + 1) +
                    " of " + std::to_string(f.solutions.size()));
        d.push_back("angles (degrees): " + angles);
    }
    d.push_back("counts at " + Number(schedule_->countHz, 3) + " Hz; one compare interrupt an edge");
    return d;
}

std::string SheDesign::HeaderText(const std::string& fileName) const {
    return EdgeScheduleHeader({*schedule_}, {}, request_.header, Description(false), fileName);
}

std::string SheFamilyHeaderText(const std::vector<const SheDesign*>& designs, const std::string& fileName) {
    std::vector<EdgeSchedule> tables;
    std::vector<std::string> usins;
    for (const SheDesign* d : designs) {
        tables.push_back(*d->schedule_);
        usins.push_back(std::to_string(static_cast<int>(d->figures_.usin)));
    }
    const SheDesign& first = *designs.front();
    return EdgeScheduleHeader(tables, usins, first.request_.header, first.Description(true), fileName);
}

}  // namespace tesmora
