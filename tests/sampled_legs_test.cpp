// The three legs' tables against brute force: the reference written out
// again from its definition (reference_model.h), scanned against the
// carrier at a step of a millionth of a slot, each crossing and each jump
// refined by bisection. Random designs over every three-phase reference,
// sampling rule and alignment, tiny N, N with and without 3 | N, m up to
// 1.2 and both signs of f: a fixed seed, and one that changes each run
// (printed with the design's command line on a failure).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "modulated_leg.h"
#include "reference_model.h"
#include "table_inputs.h"

namespace {

using namespace tesmora;
using tesmora::testing::Inputs;
using tesmora::testing::ReferenceAtDegrees;
using tesmora::testing::ReferenceFromSinCos;

constexpr int Steps = 1000000;  // scan points a slot
// What the comparator itself may miss: the bisections end at 1e-15 of a
// slot, and a jump smaller than 1e-4 is integrated as if it were smooth
// (at most 1e-4 of one step).
constexpr double ModelError = 1e-10;
// The table's own: a natural on-time within 1e-13 of an end is that end.
constexpr double Tolerance = ModelError + 2 * ModulatedLeg::CrossingTolerance;

struct Design {
    ReferenceKind reference;
    SamplingRule sampling;
    PulseAlignment alignment;
    int f;
    int n;
    int usin;  // Udc is 300: m = 2 Usin / 300
    double psi;

    double Index() const { return 2.0 * usin / 300; }
    std::string CommandLine() const {
        std::ostringstream s;
        s << "tesmora-tables --modulation three-phase --reference " << Name(reference) << " --sampling "
          << Name(sampling) << " --alignment " << Name(alignment);
        if (reference == ReferenceKind::Gdpwm) s << " --clamp-angle " << psi;
        s << " --csv x.csv " << f << " " << n << " 300 " << usin;
        return s.str();
    }
};

// Leg p's reference in slot k at a fraction x of it, with its angle in degrees.
class LegModel {
public:
    LegModel(const Design& d, int p, int k) : d_(d), m_(d.Index()), p_(p), k_(k), slots_(2 * d.n) {}
    double Degrees(double x) const {
        return (d_.f < 0 ? -1.0 : 1.0) * (360.0 * (k_ + x) / slots_ - 120.0 * p_);
    }
    double At(double x) const { return ReferenceAtDegrees(d_.reference, m_, Degrees(x), d_.psi); }

    // Scans [from, to] in steps of a millionth of a slot, sin and cos of the
    // angle turned step by step (taken afresh every 4096 steps), and calls
    // visit(x0, x1, r0, r1) for each step. The ends are read a hair inside.
    template <typename Visit>
    void Scan(double from, double to, Visit visit) const {
        const int steps = static_cast<int>(std::lround((to - from) * Steps));
        const double h = (to - from) / steps;
        const double turn = (Degrees(1) - Degrees(0)) / Steps * std::numbers::pi / 180;
        const double cosTurn = std::cos(turn), sinTurn = std::sin(turn);
        double s = 0, c = 0, previous = 0;
        for (int i = 0; i <= steps; ++i) {
            const double x = std::clamp(from + i * h, from + 1e-12, to - 1e-12);
            if (i % 4096 == 0 || i == steps) {
                const double radians = Degrees(x) * std::numbers::pi / 180;
                s = std::sin(radians);
                c = std::cos(radians);
            } else {
                const double next = s * cosTurn + c * sinTurn;
                c = c * cosTurn - s * sinTurn;
                s = next;
            }
            const double r = ReferenceFromSinCos(d_.reference, m_, s, c, Degrees(x), d_.psi);
            if (i > 0) visit(std::clamp(from + (i - 1) * h, from, to), std::clamp(from + i * h, from, to), previous, r);
            previous = r;
        }
    }

private:
    const Design& d_;
    double m_;
    int p_, k_, slots_;
};

// Where the predicate changes between a (false) and b (true), by bisection.
template <typename P>
double Bisect(P changed, double a, double b) {
    for (int i = 0; i < 60 && b - a > 1e-16; ++i) {
        const double m = (a + b) / 2;
        (changed(m) ? b : a) = m;
    }
    return (a + b) / 2;
}

struct Observed {
    double above = 0;      // natural: time r > carrier
    double mean = 0;       // equal area: the mean of r
    double highest = -INFINITY, lowest = INFINITY;
    bool onRail = true;    // every point of the scan exactly on one rail
    double rail = 0;
};

// Time above a carrier linear from c0 at `from` to c1 at `to`, r's mean,
// its extremes and whether it sits on one rail throughout.
void ScanPart(const LegModel& leg, double from, double to, double c0, double c1, Observed& o) {
    auto carrier = [&](double x) { return c0 + (c1 - c0) * (x - from) / (to - from); };
    auto g = [&](double x) { return leg.At(x) - carrier(x); };
    leg.Scan(from, to, [&](double x0, double x1, double r0, double r1) {
        o.highest = std::max({o.highest, r0, r1});
        o.lowest = std::min({o.lowest, r0, r1});
        if (o.rail == 0) o.rail = r0;
        o.onRail = o.onRail && r0 == o.rail && r1 == o.rail && std::fabs(o.rail) == 1;
        const double g0 = r0 - carrier(x0), g1 = r1 - carrier(x1);
        if ((g0 > 0) == (g1 > 0)) {
            if (g0 > 0) o.above += x1 - x0;
        } else {
            const double x = Bisect([&](double y) { return (g(y) > 0) == (g1 > 0); }, x0, x1);
            o.above += g0 > 0 ? x - x0 : x1 - x;
        }
        if (std::fabs(r1 - r0) > 1e-4) {
            // A jump: each side holds its value up to it.
            const double x = Bisect([&](double y) { return std::fabs(leg.At(y) - r1) < std::fabs(leg.At(y) - r0); },
                                    x0, x1);
            o.mean += r0 * (x - x0) + r1 * (x1 - x);
        } else {
            o.mean += (r0 + r1) / 2 * (x1 - x0);
        }
    });
}

double Duty(double r) { return std::clamp((1 + r) / 2, 0.0, 1.0); }

// What slot k of leg p must hold, against what it holds: empty when they agree.
std::string Compare(const Design& d, const LegSlot& slot, int p, int k) {
    const LegModel leg(d, p, k);
    std::ostringstream why;
    why.precision(17);
    auto near = [&](const char* what, double got, double want, double tolerance) {
        if (!(std::fabs(got - want) <= tolerance)) {
            why << what << " " << got << " where the comparator gives " << want << "; ";
        }
    };
    const bool centred = d.alignment == PulseAlignment::Center;
    bool clippedSeen = false, clippedClear = true;
    auto judge = [&](double r) {
        clippedSeen = clippedSeen || std::fabs(r) > 1 + 1e-6;
        clippedClear = clippedClear && std::fabs(r) < 1 + 1e-9 - 1e-7;
    };
    if (d.sampling == SamplingRule::Natural || d.sampling == SamplingRule::EqualArea) {
        Observed first, second;
        ScanPart(leg, 0, centred ? 0.5 : 1, centred ? 1 : -1, centred ? -1 : 1, first);
        if (centred) ScanPart(leg, 0.5, 1, -1, 1, second);
        const bool onRail = first.onRail && (!centred || (second.onRail && second.rail == first.rail));
        const double highest = std::max(first.highest, centred ? second.highest : -INFINITY);
        const double lowest = std::min(first.lowest, centred ? second.lowest : INFINITY);
        if (d.sampling == SamplingRule::Natural) {
            judge(highest);
            judge(lowest);
            near("on-time of the first part", slot.values[0], first.above, Tolerance);
            if (centred) near("on-time of the second half", slot.values[1], second.above, Tolerance);
        } else {
            const double mean = first.mean + second.mean;
            judge(mean);
            near("duty", slot.values[0], Duty(mean), Tolerance);
        }
        // A slot clamped throughout is exactly empty or full.
        if (onRail && slot.off - slot.on != (first.rail > 0 ? 1.0 : 0.0)) {
            why << "a clamped slot holds " << slot.off - slot.on << "; ";
        }
    } else if (d.sampling == SamplingRule::Regular) {
        const double r = leg.At(1e-12);
        judge(r);
        near("duty", slot.values[0], Duty(r), Tolerance);
    } else {
        const double r0 = leg.At(1e-12), r1 = leg.At(0.5 + 1e-12);
        judge(r0);
        judge(r1);
        near("first half", slot.values[0], Duty(r0) / 2, Tolerance);
        near("second half", slot.values[1], Duty(r1) / 2, Tolerance);
    }
    if (clippedSeen && !slot.clipped) why << "not judged clipped though r leaves [-1, 1]; ";
    if (clippedClear && slot.clipped) why << "judged clipped though r stays in [-1, 1]; ";
    return why.str();
}

// The slots of leg p worth a scan: every slot when there are few, else the
// ones that hold a jump or bend of the reference (on the 30 degree grid or
// at psi + 60 k) and two more at random.
std::vector<int> SlotsToScan(const Design& d, int p, std::mt19937_64& random) {
    const int slots = 2 * d.n;
    std::vector<int> all;
    if (slots <= 12) {
        for (int k = 0; k < slots; ++k) all.push_back(k);
        return all;
    }
    std::vector<int> breaks;
    for (int j = 0; j < 12; ++j) {
        for (double at : {30.0 * j, d.psi + 60.0 * j}) {
            // Where leg p's angle passes `at` (both signs of f).
            const double own = (d.f < 0 ? -at : at) + 120.0 * p;
            const double turns = own / 360 - std::floor(own / 360);
            breaks.push_back(std::min(static_cast<int>(turns * slots), slots - 1));
        }
    }
    std::uniform_int_distribution<std::size_t> pick(0, breaks.size() - 1);
    std::uniform_int_distribution<int> any(0, slots - 1);
    return {breaks[pick(random)], breaks[pick(random)], any(random), any(random)};
}

Design RandomDesign(std::mt19937_64& random) {
    Design d{};
    const auto& references = ThreePhaseReferences;
    d.reference = references[std::uniform_int_distribution<std::size_t>(0, std::size(references) - 1)(random)];
    const SamplingRule rules[] = {SamplingRule::EqualArea, SamplingRule::Regular, SamplingRule::RegularAsymmetric,
                                  SamplingRule::Natural, SamplingRule::Natural};
    d.sampling = rules[std::uniform_int_distribution<int>(0, 4)(random)];
    d.alignment = d.sampling != SamplingRule::RegularAsymmetric && random() % 3 == 0 ? PulseAlignment::Edge
                                                                                    : PulseAlignment::Center;
    d.f = random() % 4 == 0 ? -50 : 50;
    switch (random() % 4) {
    case 0: d.n = std::uniform_int_distribution<int>(1, 4)(random); break;                 // tiny
    case 1: d.n = 3 * std::uniform_int_distribution<int>(1, 40)(random); break;            // 3 | N
    default: d.n = 3 * std::uniform_int_distribution<int>(0, 300)(random) + 1 + random() % 2; break;  // 3 does not divide N
    }
    d.usin = std::uniform_int_distribution<int>(15, 180)(random);  // m 0.1 ... 1.2
    d.psi = d.reference == ReferenceKind::Gdpwm ? std::uniform_int_distribution<int>(-60, 60)(random) / 2.0 : 0;
    return d;
}

// Runs `designs` random designs from `seed`; the failures name the seed
// and each failing design's command line.
void RunDesigns(std::uint64_t seed, int designs) {
    std::mt19937_64 random(seed);
    for (int i = 0; i < designs; ++i) {
        const Design d = RandomDesign(random);
        const ModulatedLeg leg({ModulationKind::ThreePhase, d.reference, d.sampling, d.alignment, d.psi},
                               Inputs(d.f, d.n, 300, d.usin));
        const int slots = leg.Slots();
        for (int p = 0; p < 3; ++p) {
            for (int k : SlotsToScan(d, p, random)) {
                // A leg that copies A has A's slot a third of the period earlier.
                const LegSlot slot = leg.Sources() == 3 ? leg.Slot(k, p) : leg.Slot(((k - p * slots / 3) % slots + slots) % slots);
                const std::string why = Compare(d, slot, p, k);
                if (!why.empty()) {
                    ADD_FAILURE() << "seed " << seed << ", design " << i << ": " << d.CommandLine() << "\n  leg "
                                  << "ABC"[p] << " slot " << k << ": " << why;
                    return;
                }
            }
        }
    }
}

TEST(SampledLegs, AgreeWithTheComparatorOnFixedRandomDesigns) { RunDesigns(29, 40); }

TEST(SampledLegs, AgreeWithTheComparatorOnThisRunsRandomDesigns) {
    const std::uint64_t seed = std::random_device{}();
    RecordProperty("seed", std::to_string(seed));
    RunDesigns(seed, 40);
}

// The designs where a clamp's jump falls inside a half slot, worked out by
// the comparator: on-off-on in one half, a half the old single crossing
// read as full, legs B and C of their own.
TEST(SampledLegs, ClampJumpsInsideAHalfSlotCountEveryCrossing) {
    struct Case {
        Design design;
        int p, k;
    };
    const Case cases[] = {
        {{ReferenceKind::Dpwm0, SamplingRule::Natural, PulseAlignment::Center, 50, 10, 45, 0}, 0, 1},
        {{ReferenceKind::Dpwm0, SamplingRule::Natural, PulseAlignment::Center, 50, 10, 45, 0}, 0, 18},
        {{ReferenceKind::Dpwm1, SamplingRule::Natural, PulseAlignment::Center, 50, 4, 75, 0}, 1, 2},
        {{ReferenceKind::Gdpwm, SamplingRule::Natural, PulseAlignment::Edge, -50, 7, 170, 17.5}, 2, 5},
        {{ReferenceKind::Dpwm3, SamplingRule::Natural, PulseAlignment::Center, 50, 1, 100, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        const Design& d = c.design;
        const ModulatedLeg leg({ModulationKind::ThreePhase, d.reference, d.sampling, d.alignment, d.psi},
                               Inputs(d.f, d.n, 300, d.usin));
        ASSERT_EQ(leg.Sources(), 3);
        EXPECT_EQ(Compare(d, leg.Slot(c.k, c.p), c.p, c.k), "")
            << d.CommandLine() << " leg " << "ABC"[c.p] << " slot " << c.k;
    }
}

}  // namespace
