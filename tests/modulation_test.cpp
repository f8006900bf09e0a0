// The switching patterns of modulation/ against routes of their own: the
// references written out again from their definitions, natural crossings by
// plain bisection, equal-area duties by a fine numerical average.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "legs_model.h"
#include "table_inputs.h"
#include "modulated_leg.h"
#include "reference_model.h"
#include "space_vector.h"

namespace {

using namespace tesmora;
using tesmora::testing::Clamp;
using tesmora::testing::Inputs;
using tesmora::testing::Reference;
using tesmora::testing::ReferenceAtDegrees;
constexpr double Pi = std::numbers::pi;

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
    double psi = 0;  // gdpwm's clamp angle, degrees
};

void PrintTo(const PatternCase& c, std::ostream* os) {
    *os << Name(c.kind) << " " << Name(c.reference) << " N=" << c.n << " Usin=" << c.usin << " "
        << Name(c.alignment) << " psi=" << c.psi;
}

double IndexOf(const PatternCase& c) {
    const double m = c.usin / 300.0;
    return c.kind == ModulationKind::ThreePhase ? 2 * m : m;
}

class NaturalSampling : public ::testing::TestWithParam<PatternCase> {};

TEST_P(NaturalSampling, EdgesAreTheCrossingsWithTheCarrier) {
    const PatternCase& c = GetParam();
    const ModulationSettings settings{c.kind, c.reference, SamplingRule::Natural, c.alignment, c.psi};
    const ModulatedLeg leg(settings, Inputs(50, c.n, 300, c.usin));
    const int slots = 2 * c.n;
    const double m = IndexOf(c);
    for (int k = 0; k < slots; ++k) {
        // At its ends the reference is taken from inside the slot (the
        // discontinuous ones jump at slot boundaries).
        auto r = [&](double x) {
            x = std::clamp(x, 1e-13, 1 - 1e-13);
            return Reference(c.reference, m, 2 * Pi * (k + x) / slots, c.psi);
        };
        const LegSlot slot = leg.Slot(k);
        if (c.alignment == PulseAlignment::Center) {
            // Triangle: +1 at the slot's ends, -1 in its middle.
            // Each half reads r inside itself: a clamp may jump in the slot's middle.
            auto rising = [&](double x) { return r(std::min(x, 0.5 - 1e-13)) - (1 - 4 * x); };
            auto falling = [&](double x) { return r(std::max(x, 0.5 + 1e-13)) - (-1 + 4 * (x - 0.5)); };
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
                      PatternCase{ModulationKind::ThreePhase, ReferenceKind::Dpwm0, 9, 150, PulseAlignment::Center},
                      PatternCase{ModulationKind::ThreePhase, ReferenceKind::Dpwm2, 30, 170, PulseAlignment::Edge},
                      PatternCase{ModulationKind::ThreePhase, ReferenceKind::Dpwm3, 21, 140, PulseAlignment::Center},
                      PatternCase{ModulationKind::ThreePhase, ReferenceKind::Gdpwm, 33, 160, PulseAlignment::Center, 12.5},
                      // Over-modulated: whole halves on or off.
                      PatternCase{ModulationKind::Bipolar, ReferenceKind::Sine, 12, 400, PulseAlignment::Center}));

class EqualArea : public ::testing::TestWithParam<PatternCase> {};

TEST_P(EqualArea, DutyIsTheMeanOfTheReferenceOverTheSlot) {
    const PatternCase& c = GetParam();
    const ModulationSettings settings{c.kind, c.reference, SamplingRule::EqualArea, c.alignment, c.psi};
    const ModulatedLeg leg(settings, Inputs(50, c.n, 300, c.usin));
    const int slots = 2 * c.n;
    const double m = IndexOf(c);
    for (int k = 0; k < slots; ++k) {
        // The midpoint rule with many points on each piece between the
        // jumps (every 60 degrees after psi): the kinks of min-max cost it
        // a little accuracy, still far below 1e-8.
        const double from = 360.0 * k / slots, to = 360.0 * (k + 1) / slots;
        std::vector<double> cuts{from, to};
        for (double jump = c.psi - 360; jump < 360; jump += 60) {
            if (jump > from && jump < to) cuts.push_back(jump);
        }
        std::sort(cuts.begin(), cuts.end());
        const int points = 20000;
        double sum = 0;
        for (std::size_t piece = 0; piece + 1 < cuts.size(); ++piece) {
            const double width = cuts[piece + 1] - cuts[piece];
            for (int p = 0; p < points; ++p) {
                const double deg = cuts[piece] + width * (p + 0.5) / points;
                sum += ReferenceAtDegrees(c.reference, m, deg, c.psi) * width / (to - from);
            }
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
                      PatternCase{ModulationKind::ThreePhase, ReferenceKind::ThirdHarmonic, 9, 172, PulseAlignment::Center},
                      PatternCase{ModulationKind::ThreePhase, ReferenceKind::Dpwm0, 12, 150, PulseAlignment::Center},
                      PatternCase{ModulationKind::ThreePhase, ReferenceKind::Dpwm3, 15, 170, PulseAlignment::Edge},
                      // Jumps at 7 + k 60 degrees, inside slots.
                      PatternCase{ModulationKind::ThreePhase, ReferenceKind::Gdpwm, 10, 165, PulseAlignment::Center, 7}));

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

// dpwm0 and dpwm2 clamp to one side of the peak: their tables do not mirror
// the quarter period, and the report does not call that a fault of the table.
TEST(QuarterPeriodSymmetry, ShiftedClampsHaveNoneToLose) {
    const TableInputs in = Inputs(50, 30, 300, 170);
    for (ReferenceKind reference : {ReferenceKind::Dpwm0, ReferenceKind::Dpwm2, ReferenceKind::Gdpwm}) {
        const ModulatedLeg leg({ModulationKind::ThreePhase, reference, SamplingRule::EqualArea,
                                PulseAlignment::Center, 10}, in);
        EXPECT_FALSE(leg.MirrorsQuarterPeriod()) << Name(reference);
        EXPECT_FALSE(leg.Reference().MirrorsQuarterPeriod()) << Name(reference);
        const LegsModel model = ModelOfLeg(leg);
        EXPECT_TRUE(model.tableSymmetric) << Name(reference);
        EXPECT_FALSE(model.legMirrored) << Name(reference);
    }
    const ModulatedLeg dpwm3({ModulationKind::ThreePhase, ReferenceKind::Dpwm3}, in);
    EXPECT_TRUE(dpwm3.MirrorsQuarterPeriod());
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

// The discontinuous references jump where a slot or its second half
// begins (N a multiple of 3: every 60 degrees lands on a slot start; N = 9
// with dpwm0 and dpwm2: on slot middles). Each sample reads the side in its
// own slot: the table is the definition sampled there, it keeps the
// half-wave symmetry d_k + d_(k+N) = 1, leg A is clamped for a third of the
// period, and a clamped slot is exactly 0 or the whole slot.
TEST(DiscontinuousReferences, SamplesOnAJumpReadTheSideInTheirOwnSlot) {
    struct Case {
        ReferenceKind reference;
        double psi;
        int n;
    };
    const Case cases[] = {{ReferenceKind::Dpwm1, 0, 9},  {ReferenceKind::Dpwm1, 0, 300},
                          {ReferenceKind::Dpwm0, 0, 9},  {ReferenceKind::Dpwm2, 0, 9},
                          {ReferenceKind::Dpwm2, 0, 12}, {ReferenceKind::Dpwm3, 0, 9},
                          {ReferenceKind::Dpwm3, 0, 30}, {ReferenceKind::Gdpwm, -30, 9},
                          {ReferenceKind::Gdpwm, 30, 9}, {ReferenceKind::Gdpwm, 15, 24}};
    for (const Case& c : cases) {
        for (SamplingRule rule : {SamplingRule::Regular, SamplingRule::RegularAsymmetric}) {
            const ModulatedLeg leg({ModulationKind::ThreePhase, c.reference, rule, PulseAlignment::Center, c.psi},
                                   Inputs(50, c.n, 300, 100));
            const int slots = 2 * c.n;
            const double m = 2 * 100 / 300.0;
            int clamped = 0;
            for (int k = 0; k < slots; ++k) {
                const std::string where = std::string(Name(c.reference)) + " psi " + std::to_string(c.psi) +
                                          " N " + std::to_string(c.n) + " " + std::string(Name(rule)) +
                                          " slot " + std::to_string(k);
                // Degrees as the test counts them: exact multiples where the slots fall on them.
                auto at = [&](double fraction) {
                    return ReferenceAtDegrees(c.reference, m, 360.0 * (k + fraction) / slots, c.psi);
                };
                const LegSlot slot = leg.Slot(k);
                const LegSlot opposite = leg.Slot((k + c.n) % slots);
                if (rule == SamplingRule::Regular) {
                    const double duty = (1 + at(0)) / 2;
                    ASSERT_NEAR(slot.values[0], duty, 1e-12) << where;
                    ASSERT_NEAR(slot.values[0] + opposite.values[0], 1.0, 1e-12) << where;
                    if (const double rail = Clamp(c.reference, c.psi, 360.0 * k / slots); rail != 0) {
                        ++clamped;  // phase A itself on its rail
                        ASSERT_EQ(slot.values[0], (1 + rail) / 2) << where;
                    }
                } else {
                    ASSERT_NEAR(slot.values[0], (1 + at(0)) / 4, 1e-12) << where;
                    ASSERT_NEAR(slot.values[1], (1 + at(0.5)) / 4, 1e-12) << where;
                    ASSERT_NEAR(slot.values[0] + opposite.values[0], 0.5, 1e-12) << where;
                    ASSERT_NEAR(slot.values[1] + opposite.values[1], 0.5, 1e-12) << where;
                }
            }
            if (rule == SamplingRule::Regular) {
                EXPECT_EQ(clamped, slots / 3) << Name(c.reference) << " N " << c.n;
            }
        }
    }
}

// A slot inside a clamp is 0 or the whole slot, not a rounding beside it:
// anyone counting clamped slots or edges from the CSV finds them.
TEST(DiscontinuousReferences, ClampedSlotsAreExactlyEmptyOrFull) {
    for (ReferenceKind reference : {ReferenceKind::DpwmMin, ReferenceKind::DpwmMax, ReferenceKind::Dpwm0,
                                    ReferenceKind::Dpwm1, ReferenceKind::Dpwm2, ReferenceKind::Dpwm3}) {
        for (SamplingRule rule : {SamplingRule::EqualArea, SamplingRule::Regular, SamplingRule::Natural}) {
            const ModulatedLeg leg({ModulationKind::ThreePhase, reference, rule}, Inputs(50, 99, 300, 150));
            int whole = 0;
            for (int k = 0; k < leg.Slots(); ++k) {
                // Clamped by the definition at 21 points across the slot.
                bool up = true, down = true;
                for (int p = 0; p <= 20; ++p) {
                    const double x = std::clamp(p / 20.0, 1e-9, 1 - 1e-9);
                    const double r = Reference(reference, 1.0, 2 * Pi * (k + x) / leg.Slots());
                    up = up && std::fabs(r - 1) < 1e-12;
                    down = down && std::fabs(r + 1) < 1e-12;
                }
                if (!up && !down) continue;
                ++whole;
                const LegSlot slot = leg.Slot(k);
                for (int v = 0; v < leg.ValuesPerSlot(); ++v) {
                    ASSERT_EQ(slot.values[v], up ? 1.0 / leg.ValuesPerSlot() : 0.0)
                        << Name(reference) << " " << Name(rule) << " slot " << k;
                }
                ASSERT_EQ(slot.off - slot.on, up ? 1.0 : 0.0);
            }
            // dpwm-min and -max clamp a leg for 120 degrees, the others for twice 60.
            EXPECT_GE(whole, leg.Slots() / 3 - 4) << Name(reference) << " " << Name(rule);
        }
    }
}

// gdpwm at -30, 0 and +30 degrees is dpwm0, dpwm1 and dpwm2 to the bit, and
// every member of the family keeps the linear range of min-max.
TEST(DiscontinuousReferences, GdpwmAtItsEndsAndCentreIsDpwm0To2AndAllReachTwoOverRootThree) {
    const std::pair<double, ReferenceKind> same[] = {
        {-30, ReferenceKind::Dpwm0}, {0, ReferenceKind::Dpwm1}, {30, ReferenceKind::Dpwm2}};
    for (const auto& [psi, named] : same) {
        for (SamplingRule rule : {SamplingRule::EqualArea, SamplingRule::Regular, SamplingRule::Natural}) {
            const TableInputs in = Inputs(50, 21, 300, 160);
            const ModulatedLeg general({ModulationKind::ThreePhase, ReferenceKind::Gdpwm, rule,
                                        PulseAlignment::Center, psi}, in);
            const ModulatedLeg fixed({ModulationKind::ThreePhase, named, rule}, in);
            for (int k = 0; k < general.Slots(); ++k) {
                ASSERT_EQ(general.Slot(k).values[0], fixed.Slot(k).values[0]) << psi << " slot " << k;
                ASSERT_EQ(general.Slot(k).values[1], fixed.Slot(k).values[1]) << psi << " slot " << k;
            }
        }
    }
    // 2 * 173 / 300 = 1.1533 just below 2 / sqrt(3) = 1.1547.
    for (double psi : {-30.0, -12.0, 0.0, 21.0, 30.0}) {
        for (ReferenceKind reference : {ReferenceKind::Dpwm0, ReferenceKind::Dpwm2, ReferenceKind::Dpwm3,
                                        ReferenceKind::Gdpwm}) {
            const ModulatedLeg leg({ModulationKind::ThreePhase, reference, SamplingRule::Natural,
                                    PulseAlignment::Center, psi}, Inputs(50, 201, 300, 173));
            for (int k = 0; k < leg.Slots(); ++k) ASSERT_FALSE(leg.Slot(k).clipped) << Name(reference) << psi;
        }
    }
}

// The space-vector view of a slot, written out for one slot in each sector:
// A, B, C on for 7, 5, 2 of 10 in their sector's order.
TEST(SpaceVector, EachSectorsOrderGivesItsDwellTimes) {
    struct Case {
        double a, b, c;
        int sector;
        double t1, t2;
    };
    // Sector 1 (A >= B >= C) is between 100 and 110: T1 = A - B on 100, T2 = B - C on 110.
    const Case cases[] = {{7, 5, 2, 1, 2, 3}, {5, 7, 2, 2, 3, 2}, {2, 7, 5, 3, 2, 3},
                          {2, 5, 7, 4, 3, 2}, {5, 2, 7, 5, 2, 3}, {7, 2, 5, 6, 3, 2},
                          // A tie goes to the lower sector; one active vector lasts 0.
                          {6, 6, 1, 1, 0, 5}};
    for (const Case& c : cases) {
        const SpaceVectorSlot s = SpaceVectorOf(c.a, c.b, c.c, 10);
        EXPECT_EQ(s.sector, c.sector) << c.a << c.b << c.c;
        EXPECT_EQ(s.t1, c.t1) << c.sector;
        EXPECT_EQ(s.t2, c.t2) << c.sector;
        EXPECT_EQ(s.t7, std::min({c.a, c.b, c.c}));
        EXPECT_EQ(s.t0, 10 - std::max({c.a, c.b, c.c}) + std::min({c.a, c.b, c.c}));
    }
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
