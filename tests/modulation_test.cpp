// The switching patterns of modulation/ against routes of their own: the
// references written out again from their definitions, natural crossings by
// plain bisection, equal-area duties by a fine numerical average.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "modulated_leg.h"

namespace {

using namespace tesmora;
constexpr double Pi = std::numbers::pi;

TableInputs Inputs(int f, int n, int udc, int usin) {
    TableInputs in;
    in.frequency = static_cast<std::int16_t>(f);
    in.pulses = static_cast<std::int16_t>(n);
    in.udc = static_cast<std::int16_t>(udc);
    in.usin = static_cast<std::int16_t>(usin);
    return in;
}

// The references as their definitions say, phase A, index m.
double Reference(ReferenceKind kind, double m, double theta) {
    const double a = m * std::sin(theta);
    const double b = m * std::sin(theta - 2 * Pi / 3);
    const double c = m * std::sin(theta + 2 * Pi / 3);
    const double high = std::max({a, b, c}), low = std::min({a, b, c});
    switch (kind) {
    case ReferenceKind::Sine: return a;
    case ReferenceKind::ThirdHarmonic: return a + m / 6 * std::sin(3 * theta);
    case ReferenceKind::MinMax: return a - (high + low) / 2;
    case ReferenceKind::DpwmMin: return a - 1 - low;
    case ReferenceKind::DpwmMax: return a + 1 - high;
    case ReferenceKind::Dpwm1: return std::fabs(high) >= std::fabs(low) ? a + 1 - high : a - 1 - low;
    }
    return 0;
}

// Where g changes sign in [lo, hi], by bisection alone.
template <typename G>
double Bisect(G g, double lo, double hi) {
    const bool negativeFirst = g(lo) < 0;
    for (int i = 0; i < 200; ++i) {
        const double middle = (lo + hi) / 2;
        ((g(middle) < 0) == negativeFirst ? lo : hi) = middle;
    }
    return (lo + hi) / 2;
}

struct PatternCase {
    ModulationKind kind;
    ReferenceKind reference;
    int n;
    int usin;  // Udc is 300
    PulseAlignment alignment;
};

void PrintTo(const PatternCase& c, std::ostream* os) {
    *os << Name(c.kind) << " " << Name(c.reference) << " N=" << c.n << " Usin=" << c.usin << " "
        << Name(c.alignment);
}

double IndexOf(const PatternCase& c) {
    const double m = c.usin / 300.0;
    return c.kind == ModulationKind::ThreePhase ? 2 * m : m;
}

class NaturalSampling : public ::testing::TestWithParam<PatternCase> {};

TEST_P(NaturalSampling, EdgesAreTheCrossingsWithTheCarrier) {
    const PatternCase& c = GetParam();
    const ModulationSettings settings{c.kind, c.reference, SamplingRule::Natural, c.alignment};
    const ModulatedLeg leg(settings, Inputs(50, c.n, 300, c.usin));
    const int slots = 2 * c.n;
    const double m = IndexOf(c);
    for (int k = 0; k < slots; ++k) {
        // At its ends the reference is taken from inside the slot (dpwm1
        // jumps at slot boundaries).
        auto r = [&](double x) {
            x = std::clamp(x, 1e-13, 1 - 1e-13);
            return Reference(c.reference, m, 2 * Pi * (k + x) / slots);
        };
        const LegSlot slot = leg.Slot(k);
        if (c.alignment == PulseAlignment::Center) {
            // Triangle: +1 at the slot's ends, -1 in its middle.
            auto rising = [&](double x) { return r(x) - (1 - 4 * x); };
            auto falling = [&](double x) { return r(x) - (-1 + 4 * (x - 0.5)); };
            const double on = rising(0) >= 0 ? 0 : rising(0.5) <= 0 ? 0.5 : Bisect(rising, 0, 0.5);
            const double off = falling(1) >= 0 ? 1 : falling(0.5) <= 0 ? 0.5 : Bisect(falling, 0.5, 1);
            ASSERT_NEAR(slot.on, on, 1e-12) << "slot " << k;
            ASSERT_NEAR(slot.off, off, 1e-12) << "slot " << k;
            ASSERT_NEAR(slot.values[0], 0.5 - on, 1e-12);
            ASSERT_NEAR(slot.values[1], off - 0.5, 1e-12);
        } else {
            // Sawtooth from -1 to +1: on from the start until r falls below it.
            auto g = [&](double x) { return r(x) - (-1 + 2 * x); };
            const double off = g(1) >= 0 ? 1 : g(0) <= 0 ? 0 : Bisect(g, 0, 1);
            ASSERT_EQ(slot.on, 0);
            ASSERT_NEAR(slot.off, off, 1e-12) << "slot " << k;
            ASSERT_NEAR(slot.values[0], off, 1e-12);
        }
    }
    EXPECT_EQ(leg.ValuesPerSlot(), c.alignment == PulseAlignment::Center ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NaturalSampling,
    ::testing::Values(PatternCase{ModulationKind::Bipolar, ReferenceKind::Sine, 20, 220, PulseAlignment::Center},
                      PatternCase{ModulationKind::Bipolar, ReferenceKind::Sine, 3, 290, PulseAlignment::Center},
                      PatternCase{ModulationKind::Unipolar, ReferenceKind::Sine, 50, 150, PulseAlignment::Edge},
                      PatternCase{ModulationKind::ThreePhase, ReferenceKind::MinMax, 99, 170, PulseAlignment::Center},
                      PatternCase{ModulationKind::ThreePhase, ReferenceKind::ThirdHarmonic, 30, 170, PulseAlignment::Edge},
                      PatternCase{ModulationKind::ThreePhase, ReferenceKind::Dpwm1, 60, 160, PulseAlignment::Center},
                      PatternCase{ModulationKind::ThreePhase, ReferenceKind::DpwmMin, 201, 170, PulseAlignment::Center},
                      // Over-modulated: whole halves on or off.
                      PatternCase{ModulationKind::Bipolar, ReferenceKind::Sine, 12, 400, PulseAlignment::Center}));

class EqualArea : public ::testing::TestWithParam<PatternCase> {};

TEST_P(EqualArea, DutyIsTheMeanOfTheReferenceOverTheSlot) {
    const PatternCase& c = GetParam();
    const ModulationSettings settings{c.kind, c.reference, SamplingRule::EqualArea, c.alignment};
    const ModulatedLeg leg(settings, Inputs(50, c.n, 300, c.usin));
    const int slots = 2 * c.n;
    const double m = IndexOf(c);
    for (int k = 0; k < slots; ++k) {
        // The midpoint rule with many points: the kinks of min-max and the
        // jumps of dpwm1 cost it a little accuracy, still far below 1e-8.
        const int points = 20000;
        double sum = 0;
        for (int p = 0; p < points; ++p) {
            sum += Reference(c.reference, m, 2 * Pi * (k + (p + 0.5) / points) / slots);
        }
        const double duty = std::clamp((1 + sum / points) / 2, 0.0, 1.0);
        const LegSlot slot = leg.Slot(k);
        ASSERT_NEAR(slot.values[0], duty, 1e-8) << "slot " << k;
        ASSERT_NEAR(slot.off - slot.on, slot.values[0], 1e-15);
        if (c.alignment == PulseAlignment::Center) {
            ASSERT_NEAR(slot.on + slot.off, 1.0, 1e-12);  // centred
        } else {
            ASSERT_EQ(slot.on, 0.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EqualArea,
    ::testing::Values(PatternCase{ModulationKind::Bipolar, ReferenceKind::Sine, 7, 220, PulseAlignment::Center},
                      PatternCase{ModulationKind::Unipolar, ReferenceKind::Sine, 25, 299, PulseAlignment::Edge},
                      PatternCase{ModulationKind::ThreePhase, ReferenceKind::MinMax, 3, 170, PulseAlignment::Center},
                      PatternCase{ModulationKind::ThreePhase, ReferenceKind::Dpwm1, 33, 165, PulseAlignment::Center},
                      PatternCase{ModulationKind::ThreePhase, ReferenceKind::DpwmMax, 21, 100, PulseAlignment::Edge},
                      PatternCase{ModulationKind::ThreePhase, ReferenceKind::ThirdHarmonic, 9, 172, PulseAlignment::Center}));

TEST(RegularSampling, SamplesAtTheSlotStartAndForTheSecondHalfInItsMiddle) {
    const TableInputs in = Inputs(50, 12, 300, 210);
    const ModulatedLeg symmetric({ModulationKind::Bipolar, ReferenceKind::Sine, SamplingRule::Regular,
                                  PulseAlignment::Center}, in);
    const ModulatedLeg asymmetric({ModulationKind::Bipolar, ReferenceKind::Sine,
                                   SamplingRule::RegularAsymmetric, PulseAlignment::Center}, in);
    EXPECT_EQ(symmetric.ValuesPerSlot(), 1);
    EXPECT_EQ(asymmetric.ValuesPerSlot(), 2);
    for (int k = 0; k < 24; ++k) {
        const double start = (1 + 0.7 * std::sin(2 * Pi * k / 24)) / 2;
        const double middle = (1 + 0.7 * std::sin(2 * Pi * (k + 0.5) / 24)) / 2;
        EXPECT_NEAR(symmetric.Slot(k).values[0], start, 1e-15);
        EXPECT_NEAR(symmetric.Slot(k).on, 0.5 - start / 2, 1e-15);
        EXPECT_NEAR(asymmetric.Slot(k).values[0], start / 2, 1e-15);
        EXPECT_NEAR(asymmetric.Slot(k).values[1], middle / 2, 1e-15);
        EXPECT_NEAR(asymmetric.Slot(k).on, 0.5 - start / 2, 1e-15);
        EXPECT_NEAR(asymmetric.Slot(k).off, 0.5 + middle / 2, 1e-15);
    }
}

TEST(QuarterPeriodSymmetry, RegularSamplesBreakItTheOthersKeepIt) {
    const TableInputs in = Inputs(50, 30, 300, 170);
    for (SamplingRule rule : {SamplingRule::EqualArea, SamplingRule::Regular,
                              SamplingRule::RegularAsymmetric, SamplingRule::Natural}) {
        for (ReferenceKind reference : {ReferenceKind::Sine, ReferenceKind::MinMax, ReferenceKind::DpwmMin}) {
            const ModulatedLeg leg({ModulationKind::ThreePhase, reference, rule, PulseAlignment::Center}, in);
            const bool regular = rule == SamplingRule::Regular || rule == SamplingRule::RegularAsymmetric;
            EXPECT_EQ(leg.MirrorsQuarterPeriod(), !regular) << Name(rule) << " " << Name(reference);
        }
    }
}

TEST(Legs, AreCopiesOfLegAAsTheKindSays) {
    const TableInputs in = Inputs(50, 6, 300, 150);
    const ModulatedLeg bipolar({ModulationKind::Bipolar}, in);
    const ModulatedLeg unipolar({ModulationKind::Unipolar}, in);
    const ModulatedLeg three({ModulationKind::ThreePhase}, in);
    ASSERT_EQ(bipolar.Legs().size(), 2u);
    EXPECT_TRUE(bipolar.Legs()[1].complement);
    ASSERT_EQ(unipolar.Legs().size(), 2u);
    EXPECT_EQ(unipolar.Legs()[1].delaySlots, 6);
    ASSERT_EQ(three.Legs().size(), 3u);
    EXPECT_EQ(three.Legs()[1].delaySlots, 4);
    EXPECT_EQ(three.Legs()[2].delaySlots, 8);
    // Leg B's reference -r is leg A's half a period later.
    for (int k = 0; k < 12; ++k) {
        const double a = unipolar.Slot(k).values[0];
        const double b = unipolar.Slot((k + 6) % 12).values[0];
        EXPECT_NEAR(a + b, 1.0, 1e-12);
    }
}

// Zero-sequence injection: a bridge of three legs reaches m = 2 / sqrt(3)
// with third-harmonic and min-max; sine stops at m = 1.
TEST(OverModulation, ThirdHarmonicAndMinMaxReachTwoOverRootThreeSineStopsAtOne) {
    auto clipped = [](ReferenceKind reference, int usin) {
        const ModulatedLeg leg({ModulationKind::ThreePhase, reference, SamplingRule::Natural}, Inputs(50, 201, 300, usin));
        int count = 0;
        for (int k = 0; k < leg.Slots(); ++k) count += leg.Slot(k).clipped;
        return count;
    };
    // 2 * 173 / 300 = 1.1533 just below 2 / sqrt(3) = 1.1547; 2 * 151 / 300 just above 1.
    EXPECT_EQ(clipped(ReferenceKind::ThirdHarmonic, 173), 0);
    EXPECT_EQ(clipped(ReferenceKind::MinMax, 173), 0);
    EXPECT_EQ(clipped(ReferenceKind::Dpwm1, 173), 0);
    EXPECT_EQ(clipped(ReferenceKind::Sine, 150), 0);
    EXPECT_GT(clipped(ReferenceKind::Sine, 151), 0);
    EXPECT_GT(clipped(ReferenceKind::MinMax, 174), 0);
}

TEST(Settings, CombinationsThatDoNotFitAreNamed) {
    EXPECT_FALSE(SettingsProblem({ModulationKind::Bipolar, ReferenceKind::MinMax}).empty());
    EXPECT_FALSE(SettingsProblem({ModulationKind::UnipolarHalf, ReferenceKind::Sine, SamplingRule::Natural}).empty());
    EXPECT_FALSE(SettingsProblem({ModulationKind::ThreePhase, ReferenceKind::Sine,
                                  SamplingRule::RegularAsymmetric, PulseAlignment::Edge}).empty());
    EXPECT_TRUE(SettingsProblem({ModulationKind::ThreePhase, ReferenceKind::Dpwm1, SamplingRule::Natural,
                                 PulseAlignment::Edge}).empty());
    EXPECT_TRUE(SettingsProblem({ModulationKind::UnipolarHalf, ReferenceKind::Sine, SamplingRule::EqualArea,
                                 PulseAlignment::Edge}).empty());
}

}  // namespace
