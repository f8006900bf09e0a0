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
#include <string>
#include <vector>

#include "bridge_design.h"
#include "edge_current.h"
#include "modulated_leg.h"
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

// Sum of |i| over leg A's edges in one period, i the star load's phase
// current from a time-step simulation: V_AN from the three legs' levels (B
// and C a third and two thirds of the period on; N here is a multiple of
// 3), di/dt = (V - R i) / L by classic Runge-Kutta steps of at most 0.5 us
// between the edges, from i = 0 over six periods.
double OwnLossIndex(const ModulatedLeg& leg, const Load& load) {
    const int slots = leg.Slots();
    const double period = leg.PeriodSeconds(), ts = period / slots;
    const double udc = leg.Inputs().udc;
    auto levelA = [&](double t) {
        t = std::fmod(t, period);
        if (t < 0) t += period;
        const int k = std::min(static_cast<int>(t / ts), slots - 1);
        const LegSlot s = leg.Slot(k);
        const double x = t / ts - k;
        return s.on <= x && x < s.off ? 1.0 : 0.0;
    };
    auto vAN = [&](double t) {
        return udc * (2 * levelA(t) - levelA(t - period / 3) - levelA(t - 2 * period / 3)) / 3;
    };
    // Leg A's edges: every change of its level around the period.
    std::vector<double> edgesA;
    for (int k = 0; k < slots; ++k) {
        const LegSlot s = leg.Slot(k);
        const LegSlot before = leg.Slot((k + slots - 1) % slots);
        const bool startsOn = s.on == 0 && s.off > 0, endedOn = before.off == 1 && before.on < 1;
        if (startsOn != endedOn) edgesA.push_back(k * ts);
        if (s.off > s.on && s.on > 0) edgesA.push_back((k + s.on) * ts);
        if (s.off > s.on && s.off < 1) edgesA.push_back((k + s.off) * ts);
    }
    // The breakpoints of V_AN: every leg's edges.
    std::vector<double> breaks;
    for (int p = 0; p < 3; ++p) {
        for (double e : edgesA) breaks.push_back(std::fmod(e + p * period / 3, period));
    }
    breaks.push_back(0);
    breaks.push_back(period);
    std::sort(breaks.begin(), breaks.end());
    double i = 0;
    std::map<double, double> atEdge;
    for (int turn = 0; turn < 6; ++turn) {
        for (std::size_t b = 0; b + 1 < breaks.size(); ++b) {
            const double from = breaks[b], to = breaks[b + 1];
            if (turn == 5) atEdge[from] = i;
            if (!(to > from)) continue;
            const double v = vAN((from + to) / 2);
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
    for (double e : edgesA) sum += std::fabs(atEdge.at(e));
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
