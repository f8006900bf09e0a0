// Tables compensated for the dead time, played through the time-step
// bridge of tests/support/bridge_simulation.h: the current they give with
// the dead time is the one the uncompensated table gives without it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <complex>
#include <string>
#include <vector>

#include "bridge_simulation.h"
#include "compensated_table.h"
#include "dead_time_compensation.h"
#include "legs_model.h"
#include "legs_report.h"
#include "modulated_leg.h"
#include "table_inputs.h"

namespace {

using namespace tesmora;
using tesmora::testing::Inputs;
using tesmora::testing::SimulateBridge;
using tesmora::testing::SlotsOf;

TEST(SettleWidths, FindsTheFixedPointOfASlowContraction) {
    // error(x) = 0.1 - 0.8 x: each plain pass only takes a fifth of the way
    // to x = (t - 0.1) / 0.2, some 120 passes to 1e-12.
    auto error = [](const std::vector<double>& x) {
        std::vector<double> e;
        for (double v : x) e.push_back(0.1 - 0.8 * v);
        return e;
    };
    const WidthFixedPoint p = SettleWidths({0.15, 0.2}, 1.0, 1.0, error, 1e-12, 40);
    EXPECT_TRUE(p.settled);
    EXPECT_LE(p.passes, 8);
    EXPECT_NEAR(p.values[0], 0.25, 1e-11);
    EXPECT_NEAR(p.values[1], 0.5, 1e-11);
    EXPECT_EQ(p.held, (std::vector<bool>{false, false}));
}

TEST(SettleWidths, HoldsAValueThatWouldLeaveItsRangeAndCountsIt) {
    // Value 0 would need -0.05, value 1 needs 1.1 of a limit of 1.
    auto error = [](const std::vector<double>&) { return std::vector<double>{0.1, -0.2, 0.0}; };
    const WidthFixedPoint p = SettleWidths({0.05, 0.9, 0.5}, 1.0, 1.0, error, 1e-12, 40);
    EXPECT_TRUE(p.settled);
    EXPECT_EQ(p.values, (std::vector<double>{0.0, 1.0, 0.5}));
    EXPECT_EQ(p.held, (std::vector<bool>{true, true, false}));
}

TEST(SettleWidths, HoldsAValueThatSwingsInACycle) {
    // The error jumps across the value it would settle at (a gap that
    // swallows the next edge on one side only): no fixed point, the value
    // is held and counted, the others settle.
    auto error = [](const std::vector<double>& x) {
        return std::vector<double>{x[0] > 0.5 ? 0.3 : -0.3, 0.1};
    };
    const WidthFixedPoint p = SettleWidths({0.5, 0.5}, 1.0, 1.0, error, 1e-12, 40);
    EXPECT_TRUE(p.settled);
    EXPECT_EQ(p.held, (std::vector<bool>{true, false}));
    EXPECT_EQ(p.values[1], 0.4);
}

TEST(SettleWidths, ClipsAValueWhoseEdgesVanishAtTheEndWhereItComesNearest) {
    // At 0 or the whole slot a pulse has no edges and its gaps no error, so
    // a value that needs to go beyond must not swing back to its target; it
    // stays at the end, or at a sliver inside where its gaps' error makes up
    // more of what it needs (a twentieth of a dead time: here the reach of
    // 0.4 is two dead times, the sliver 0.01).
    struct ClipCase {
        const char* name;
        double target, gapError, expected;
    };
    const ClipCase cases[] = {
        {"needs -0.05: the sliver misses by 0.06, 0 by 0.25", 0.25, 0.3, 0.01},
        {"needs -0.25: 0 misses by 0.05, the sliver by 0.26", 0.05, 0.3, 0.0},
        {"needs 1.05 of 1: the sliver below 1 misses by 0.06", 0.75, -0.3, 0.99},
        {"needs 1.2 of 1: 1 misses by 0.1", 0.9, -0.3, 1.0},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto error = [&c](const std::vector<double>& x) {
            return std::vector<double>{x[0] > 0 && x[0] < 1 ? c.gapError : 0.0};
        };
        const WidthFixedPoint p = SettleWidths({c.target}, 1.0, 0.4, error, 1e-12, 40);
        EXPECT_TRUE(p.settled);
        EXPECT_NEAR(p.values[0], c.expected, 1e-15);
        EXPECT_EQ(p.held, (std::vector<bool>{true}));
    }
}

TEST(SettleWidths, SaysWhenItDidNotSettle) {
    // Steps that shrink by 0.999 a pass, towards 1000: a few passes are not enough.
    auto error = [](const std::vector<double>& x) { return std::vector<double>{-0.999 * x[0]}; };
    const WidthFixedPoint p = SettleWidths({1.0}, 1e9, 1e9, error, 1e-12, 6);
    EXPECT_FALSE(p.settled);
    EXPECT_EQ(p.passes, 6);
    EXPECT_GT(p.lastMove, 1e-3);
    EXPECT_EQ(p.held, (std::vector<bool>{false}));
}

TEST(DeadTimeCompensation, WithoutADeadTimeTheTableIsTheSame) {
    const ModulatedLeg leg({ModulationKind::Bipolar, ReferenceKind::Sine, SamplingRule::EqualArea,
                            PulseAlignment::Center},
                           Inputs(50, 20, 300, 220));
    const DeadTimeCompensation c = CompensateDeadTime(leg, 0, {10, 0.0116, 0});
    EXPECT_TRUE(c.settled);
    EXPECT_EQ(c.passes, 1);
    EXPECT_EQ(c.clippedSlots, 0);
    for (int k = 0; k < leg.Slots(); ++k) {
        EXPECT_EQ(c.slots[static_cast<std::size_t>(k)].on, leg.Slot(k).on);
        EXPECT_EQ(c.slots[static_cast<std::size_t>(k)].off, leg.Slot(k).off);
    }
}

struct Case {
    std::string name;
    ModulationKind kind;
    SamplingRule sampling;
    PulseAlignment alignment;
    int n, usin;
    Load load;
    double deadTimeUs;
};

// The current's harmonic h of a spectrum or a report.
double Harmonic(const tesmora::testing::SimulatedSpectrum& s, int h) { return std::abs(s[static_cast<std::size_t>(h)]); }

TEST(DeadTimeCompensation, TheCircuitPutsOutTheTableAskedFor) {
    using K = ModulationKind;
    constexpr auto C = PulseAlignment::Center, E = PulseAlignment::Edge;
    constexpr auto A = SamplingRule::EqualArea;
    // 20 and 60 degree loads, and a light one whose ripple takes the current
    // through 0 in many gaps.
    const Load lag20{10, 0.0116, 0}, lag60{5, 0.0275, 0}, light{200, 0.05, 0};
    const Case cases[] = {
        {"bipolar 20 deg", K::Bipolar, A, C, 99, 220, lag20, 2},
        {"bipolar 60 deg edge", K::Bipolar, A, E, 99, 220, lag60, 2},
        {"bipolar light", K::Bipolar, A, C, 99, 220, light, 2},
        {"bipolar light edge", K::Bipolar, A, E, 99, 220, light, 2},
        {"bipolar natural 60 deg", K::Bipolar, SamplingRule::Natural, C, 60, 220, lag60, 3},
        {"unipolar 20 deg edge", K::Unipolar, A, E, 99, 220, lag20, 2},
        {"unipolar 60 deg", K::Unipolar, A, C, 60, 220, lag60, 3},
        {"unipolar light", K::Unipolar, A, C, 40, 200, {100, 0.01, 0}, 3},
        {"three-phase 20 deg", K::ThreePhase, A, C, 99, 120, lag20, 2},
        {"three-phase 60 deg edge", K::ThreePhase, A, E, 99, 120, {3, 0.0165, 0}, 3},
        {"three-phase own tables 60 deg", K::ThreePhase, A, C, 100, 120, {3, 0.0165, 0}, 3},
        {"three-phase light edge", K::ThreePhase, A, E, 60, 120, {100, 0.01, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModulatedLeg leg({c.kind, ReferenceKind::Sine, c.sampling, c.alignment}, Inputs(50, c.n, 300, c.usin));
        const double dead = c.deadTimeUs * 1e-6;
        const DeadTimeCompensation comp = CompensateDeadTime(leg, dead, c.load);
        EXPECT_TRUE(comp.settled) << comp.passes << " passes, last move " << comp.lastMoveSeconds;
        EXPECT_EQ(comp.clippedSlots, 0);
        // What the uncompensated table gives without a dead time, exactly.
        const ReportFigures ideal = LegsReport(ModelOfLeg(leg), ReportedLeg(leg), 0, 0, nullptr, &c.load);
        if (c.load.ohms >= 100) {
            const ReportFigures uncompensated =
                LegsReport(ModelOfLeg(leg), ReportedLeg(leg), 0, c.deadTimeUs, nullptr, &c.load);
            EXPECT_FALSE(uncompensated.deadTimeSolution->crossingGapsUs.empty()) << "a light load";
        }
        const double step = 5e-9;
        const auto before = SimulateBridge(leg, SlotsOf(leg), c.load, dead, step);
        const auto after = SimulateBridge(leg, comp.slots, c.load, dead, step);
        std::printf("%s: passes %d I1 ideal %.5f before %.5f after %.5f", c.name.c_str(), comp.passes,
                    ideal.current->fundamentalA, Harmonic(before, 1), Harmonic(after, 1));
        for (int h : {3, 5, 7}) {
            double id = 0;
            for (const auto& f : ideal.current->harmonics) if (f.order == h) id = f.amplitudeV;
            std::printf(" | I%d ideal %.5f before %.5f after %.5f", h, id, Harmonic(before, h), Harmonic(after, h));
        }
        std::printf("\n");
        EXPECT_NEAR(Harmonic(after, 1), ideal.current->fundamentalA, 0.005 * ideal.current->fundamentalA)
            << "uncompensated " << Harmonic(before, 1);
        // The star carries no 3rd.
        for (int h : c.kind == K::ThreePhase ? std::vector<int>{5} : std::vector<int>{3, 5}) {
            SCOPED_TRACE(h);
            EXPECT_LT(5 * Harmonic(after, h), Harmonic(before, h));
        }
        // The report of the compensated table agrees.
        const ReportFigures reported =
            LegsReport(CompensatedModel(leg), SlotsLeg(comp.slots, leg.Slots()), 0, c.deadTimeUs, nullptr, &c.load);
        EXPECT_NEAR(reported.current->fundamentalA, ideal.current->fundamentalA,
                    0.005 * ideal.current->fundamentalA);
    }
}

TEST(DeadTimeCompensation, SlotsItCannotMakeUpStillBringTheCircuitNearer) {
    // m = 1: the peak's slots would need more than the whole slot. Three
    // phases at N = 400 with 3 us: a third of the values lie within a dead
    // time of 0 or the slot and are clipped. The rest still make up most of it.
    const struct {
        const char* name;
        ModulationKind kind;
        int n;
        double usin, deadTimeUs;
        Load load;
    } cases[] = {
        {"bipolar m = 1", ModulationKind::Bipolar, 99, 300, 2, {10, 0.0116, 0}},
        {"three-phase N = 400", ModulationKind::ThreePhase, 400, 120, 3, {3, 0.0165, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ModulatedLeg leg({c.kind, ReferenceKind::Sine, SamplingRule::EqualArea, PulseAlignment::Center},
                               Inputs(50, c.n, 300, c.usin));
        const DeadTimeCompensation comp = CompensateDeadTime(leg, c.deadTimeUs * 1e-6, c.load);
        EXPECT_TRUE(comp.settled);
        EXPECT_GT(comp.clippedSlots, 0);
        const ReportFigures ideal = LegsReport(ModelOfLeg(leg), ReportedLeg(leg), 0, 0, nullptr, &c.load);
        const double i1 = ideal.current->fundamentalA;
        const auto before = SimulateBridge(leg, SlotsOf(leg), c.load, c.deadTimeUs * 1e-6, 5e-9);
        const auto after = SimulateBridge(leg, comp.slots, c.load, c.deadTimeUs * 1e-6, 5e-9);
        EXPECT_LT(4 * std::fabs(Harmonic(after, 1) - i1), std::fabs(Harmonic(before, 1) - i1))
            << "I1 " << i1 << " before " << Harmonic(before, 1) << " after " << Harmonic(after, 1);
        EXPECT_LT(3 * Harmonic(after, 5), Harmonic(before, 5));
    }
}

}  // namespace
