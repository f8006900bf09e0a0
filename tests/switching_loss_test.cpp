// The switching-loss index against routes of the test's own: the R-L
// steady state of a square wave in closed form, and for the bridges the
// load current summed from its harmonics (each V_n / Z(n w), V_n from the
// legs' edges) at every edge of leg A.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "bridge_design.h"
#include "edge_current.h"
#include "modulated_leg.h"
#include "report_language.h"
#include "table_inputs.h"

namespace {

using namespace tesmora;
using tesmora::testing::Inputs;
constexpr double Pi = std::numbers::pi;

// A square wave of +-V, half a period each, through R-L: the current swings
// between -I and +I with I = V / R tanh(T R / (4 L)), an exponential between.
TEST(EdgeCurrent, SquareWaveThroughRLIsTheTextbookSteadyState) {
    const double v = 100, r = 2, l = 0.01, period = 0.02;
    const Load load{r, l, 0};
    const std::vector<VoltageStep> steps{{0, v}, {period / 2, -v}};
    const double peak = v / r * std::tanh(period * r / (4 * l));
    const std::vector<double> at{0, 0.003, period / 2, 0.017};
    const std::vector<double> i = SteadyCurrentAt(load, steps, period, at);
    auto rising = [&](double t) { return v / r + (-peak - v / r) * std::exp(-t * r / l); };
    EXPECT_NEAR(i[0], -peak, 1e-12 * peak);
    EXPECT_NEAR(i[1], rising(0.003), 1e-12 * peak);
    EXPECT_NEAR(i[2], peak, 1e-12 * peak);
    EXPECT_NEAR(i[3], -rising(0.017 - period / 2), 1e-12 * peak);
    // Without L the current is V / R, and at a step halfway between.
    const std::vector<double> resistive = SteadyCurrentAt({r, 0, 0}, steps, period, at);
    EXPECT_EQ(resistive[0], 0.0);
    EXPECT_EQ(resistive[1], v / r);
    EXPECT_EQ(resistive[2], 0.0);
    EXPECT_EQ(resistive[3], -v / r);
}

// Sum of |i| over leg p's edges in one period, i the star load's phase
// current of that leg from a time-step simulation: the phase voltage from
// the three legs' levels (B and C a third and two thirds of the period on,
// or their own tables where 3 does not divide the slots), di/dt = (V - R i) / L
// by classic Runge-Kutta steps of at most 0.5 us between the edges, from
// i = 0 over six periods.
double OwnLossIndex(const ModulatedLeg& leg, const Load& load, int p = 0) {
    const int slots = leg.Slots();
    const double period = leg.PeriodSeconds(), ts = period / slots;
    const double udc = leg.Inputs().udc;
    const bool own = leg.Sources() == 3;
    auto level = [&](int q, double t) {
        if (!own) t -= q * period / 3;
        t = std::fmod(t, period);
        if (t < 0) t += period;
        const int k = std::min(static_cast<int>(t / ts), slots - 1);
        const LegSlot s = leg.Slot(k, own ? q : 0);
        const double x = t / ts - k;
        return s.on <= x && x < s.off ? 1.0 : 0.0;
    };
    auto phase = [&](double t) {
        return udc * (2 * level(p, t) - level((p + 1) % 3, t) - level((p + 2) % 3, t)) / 3;
    };
    // Every leg's edges, each a change of its level around the period: the
    // phase voltage's breaks, and leg p's own.
    std::vector<double> edgesP;
    std::vector<double> breaks{0, period};
    for (int q = 0; q < 3; ++q) {
        for (int k = 0; k < slots; ++k) {
            // Slot k of leg q's table, where the level function reads it.
            const double start = own ? k * ts : std::fmod(k * ts + q * period / 3, period);
            const LegSlot s = leg.Slot(k, own ? q : 0);
            const LegSlot before = leg.Slot((k + slots - 1) % slots, own ? q : 0);
            const bool startsOn = s.on == 0 && s.off > 0, endedOn = before.off == 1 && before.on < 1;
            std::vector<double> edges;
            if (startsOn != endedOn) edges.push_back(start);
            if (s.off > s.on && s.on > 0) edges.push_back(start + s.on * ts);
            if (s.off > s.on && s.off < 1) edges.push_back(start + s.off * ts);
            for (double e : edges) {
                e = std::fmod(e, period);
                breaks.push_back(e);
                if (q == p) edgesP.push_back(e);
            }
        }
    }
    std::sort(breaks.begin(), breaks.end());
    double i = 0;
    std::map<double, double> atEdge;
    for (int turn = 0; turn < 6; ++turn) {
        for (std::size_t b = 0; b + 1 < breaks.size(); ++b) {
            const double from = breaks[b], to = breaks[b + 1];
            if (turn == 5) atEdge[from] = i;
            if (!(to > from)) continue;
            const double v = phase((from + to) / 2);
            const int steps = static_cast<int>(std::ceil((to - from) / 0.5e-6));
            const double h = (to - from) / steps;
            auto f = [&](double x) { return (v - load.ohms * x) / load.henry; };
            for (int n = 0; n < steps; ++n) {
                const double k1 = f(i), k2 = f(i + h / 2 * k1), k3 = f(i + h / 2 * k2), k4 = f(i + h * k3);
                i += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
            }
        }
    }
    double sum = 0;
    for (double e : edgesP) sum += std::fabs(atEdge.at(e));
    return sum;
}

// At a load near unity power factor dpwm1, whose clamps sit on the current's
// peaks, switches the least current of the family; at a 60 degree lag a
// clamp shifted towards the current's peak (dpwm2, 30 degrees after the
// voltage's) beats it. The report says so, with the test's own sums.
TEST(SwitchingLoss, Dpwm1WinsAtUnityPowerFactorAShiftedClampAtSixtyDegreesLag) {
    struct Case {
        Load load;
        double angleDeg;
        const char* least;
    };
    const Case cases[] = {{{10, 0.0005, 0}, 0.9, "dpwm1"},
                          {{5, 5 * std::sqrt(3.0) / (2 * Pi * 50), 0}, 60.0, "dpwm2"}};
    for (const Case& c : cases) {
        BridgeRequest request;
        request.modulation = {ModulationKind::ThreePhase, ReferenceKind::Sine, SamplingRule::Natural};
        request.texts = {"50", "99", "300", "140"};
        request.report = true;
        request.load = c.load;
        const BridgeDesign design(request);
        const ReportFigures::Switching& s = *design.Figures().switching;
        ASSERT_NEAR(*s.loadAngleDeg, c.angleDeg, 0.05);
        EXPECT_EQ(s.least, c.least);
        std::map<std::string, double> own;
        for (const ReportFigures::Switching::Reference& x : s.references) {
            ModulationSettings settings = request.modulation;
            settings.reference = *ParseReferenceKind(x.name);
            const ModulatedLeg leg(settings, Inputs(50, 99, 300, 140));
            own[x.name] = OwnLossIndex(leg, c.load);
            EXPECT_NEAR(*x.lossIndexA, own[x.name], 1e-6 * own[x.name]) << x.name << " at " << c.angleDeg;
            EXPECT_NEAR(*x.relativeToSine, *x.lossIndexA / *s.references.front().lossIndexA, 1e-12);
        }
        ASSERT_EQ(s.references.front().name, "sine");
        EXPECT_EQ(s.references.size(), 9u);
        const auto smallest = std::min_element(own.begin(), own.end(),
                                               [](const auto& a, const auto& b) { return a.second < b.second; });
        EXPECT_EQ(smallest->first, c.least) << c.angleDeg;
        if (c.angleDeg > 30) {
            EXPECT_LT(own["dpwm2"], own["dpwm1"]);
        }
        // The table itself is the sine's.
        EXPECT_NEAR(*s.lossIndexA, own["sine"], 1e-6 * own["sine"]);
        EXPECT_EQ(*s.relativeToSine, 1.0);
    }
}

// Where 3 does not divide the slots each leg has its own table, its own
// edges and its own current: every leg's index against the test's own
// simulation of its phase, and the comparisons by the three together.
TEST(SwitchingLoss, EveryLegHasItsOwnIndexWhereTheTablesDiffer) {
    const Load load{10, 0.01, 0};
    BridgeRequest request;
    request.modulation = {ModulationKind::ThreePhase, ReferenceKind::Dpwm1, SamplingRule::EqualArea};
    request.texts = {"50", "100", "600", "150"};
    request.report = true;
    request.load = load;
    const BridgeDesign design(request);
    const ReportFigures::Switching& s = *design.Figures().switching;
    const ModulatedLeg leg(request.modulation, Inputs(50, 100, 600, 150));
    ASSERT_EQ(leg.Sources(), 3);
    ASSERT_EQ(s.legs.size(), 3u);
    double all = 0;
    for (int p = 0; p < 3; ++p) {
        const double own = OwnLossIndex(leg, load, p);
        EXPECT_EQ(s.legs[static_cast<std::size_t>(p)].name, "ABC"[p]);
        EXPECT_NEAR(*s.legs[static_cast<std::size_t>(p)].lossIndexA, own, 1e-6 * own) << "ABC"[p];
        all += own;
    }
    // dpwm1 at N = 100: A clamps over its slots' boundaries other than B and C.
    EXPECT_EQ(s.legs[0].edges, 274);
    EXPECT_EQ(s.legs[1].edges, 270);
    EXPECT_EQ(s.legs[2].edges, 270);
    EXPECT_EQ(s.edgesAllLegs, 814);
    EXPECT_EQ(s.edgesPerLeg, 274);
    EXPECT_EQ(*s.lossIndexA, *s.legs[0].lossIndexA);
    EXPECT_NEAR(*s.lossIndexAllLegsA, all, 1e-6 * all);
    ASSERT_EQ(s.references.front().name, "sine");
    EXPECT_NEAR(*s.relativeToSine, *s.lossIndexAllLegsA / *s.references.front().lossIndexAllLegsA, 1e-12);
    EXPECT_TRUE(s.noIndexReason.empty());
}

// Where the legs share one table, legs B and C switch leg A's currents a
// third of the period later: each leg's index still against the test's own
// simulation of its own phase.
TEST(SwitchingLoss, EveryLegOfASharedTableAgainstItsOwnPhase) {
    const Load load{10, 0.01, 0};
    for (ReferenceKind reference : {ReferenceKind::Sine, ReferenceKind::Dpwm1}) {
        BridgeRequest request;
        request.modulation = {ModulationKind::ThreePhase, reference, SamplingRule::Natural};
        request.texts = {"50", "99", "600", "150"};
        request.report = true;
        request.load = load;
        const BridgeDesign design(request);
        const ReportFigures::Switching& s = *design.Figures().switching;
        const ModulatedLeg leg(request.modulation, Inputs(50, 99, 600, 150));
        ASSERT_EQ(leg.Sources(), 1);
        ASSERT_EQ(s.legs.size(), 3u);
        double all = 0;
        for (int p = 0; p < 3; ++p) {
            const double own = OwnLossIndex(leg, load, p);
            EXPECT_NEAR(*s.legs[static_cast<std::size_t>(p)].lossIndexA, own, 1e-6 * own)
                << Name(reference) << " " << "ABC"[p];
            all += own;
        }
        EXPECT_NEAR(*s.lossIndexAllLegsA, all, 1e-6 * all);
    }
}

// Without inductance the current steps at every edge with the voltage:
// there is no one current switched, so no index, and the report says why.
TEST(SwitchingLoss, NoIndexWithoutAnInductanceOrALoad) {
    struct Case {
        std::optional<Load> load;
        std::string reason;
    };
    const Case cases[] = {{Load{10, 0, 0}, "no inductance: the current steps with the voltage at each edge, so "
                                           "the current switched is no one value"},
                          {std::nullopt, "no --load: the index needs the current at each edge"},
                          {Load{10, 0.01, 1e-6}, "a load with a capacitor: the index is for R-L loads"}};
    for (const Case& c : cases) {
        for (ModulationKind kind : {ModulationKind::ThreePhase, ModulationKind::Unipolar}) {
            BridgeRequest request;
            request.modulation = {kind, ReferenceKind::Sine, SamplingRule::Natural};
            request.texts = {"50", "20", "300", "140"};
            request.report = true;
            request.load = c.load;
            const BridgeDesign design(request);
            const ReportFigures::Switching& s = *design.Figures().switching;
            EXPECT_FALSE(s.lossIndexA) << c.reason;
            EXPECT_FALSE(s.lossIndexAllLegsA) << c.reason;
            EXPECT_FALSE(s.relativeToSine) << c.reason;
            EXPECT_TRUE(s.references.empty()) << c.reason;
            EXPECT_EQ(InLanguage(ReportLanguage::English, s.noIndexReason), c.reason);
            for (const auto& leg : s.legs) EXPECT_FALSE(leg.lossIndexA);
            EXPECT_EQ(s.legs.size(), kind == ModulationKind::ThreePhase ? 3u : 2u);
        }
    }
}

// Edges per leg: a continuous reference switches twice a slot; a
// discontinuous one not while clamped, a third of the period; no load, no index.
TEST(SwitchingLoss, EdgesPerLegCountTheClamps) {
    for (const auto& [reference, edges] : {std::pair{ReferenceKind::MinMax, 2 * 198},
                                           std::pair{ReferenceKind::Dpwm1, 2 * 198 * 2 / 3}}) {
        BridgeRequest request;
        request.modulation = {ModulationKind::ThreePhase, reference, SamplingRule::EqualArea};
        request.texts = {"50", "99", "300", "140"};
        request.report = true;
        const BridgeDesign design(request);
        const ReportFigures::Switching& s = *design.Figures().switching;
        EXPECT_NEAR(s.edgesPerLeg, edges, 2) << Name(reference);
        EXPECT_FALSE(s.lossIndexA);
        EXPECT_TRUE(s.references.empty());
    }
}

}  // namespace
