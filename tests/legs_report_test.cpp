// The report of a bridge against routes of its own: each leg's level built
// here from the kind's definition, the output summed from the legs and its
// Fourier coefficients integrated piece by piece; the double-Fourier
// (Bessel) closed form of naturally sampled PWM; and the physics any
// correct spectrum shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <random>
#include <vector>

#include "direct_sums.h"
#include "legs_model.h"
#include "table_inputs.h"
#include "legs_report.h"
#include "modulated_leg.h"
#include "report_json.h"
#include "switched_leg.h"

namespace {

using namespace tesmora;
using tesmora::testing::Inputs;
constexpr double Pi = std::numbers::pi;

ReportFigures Report(const ModulatedLeg& leg, int highestOrder = 0) {
    return LegsReport(ModelOfLeg(leg), ReportedLeg(leg), highestOrder, 0);
}

std::map<int, double> Amplitudes(const std::vector<HarmonicFigure>& harmonics) {
    std::map<int, double> by;
    for (const HarmonicFigure& h : harmonics) by[h.order] = h.amplitudeV;
    return by;
}

// Is the switch of a leg on at fraction x of slot k? Leg A from its slots
// (source 0, or a table of a leg's own); the others from the kind's definition.
bool LegAOn(const ModulatedLeg& leg, int k, double x, int source = 0) {
    const LegSlot s = leg.Slot(((k % leg.Slots()) + leg.Slots()) % leg.Slots(), source);
    return s.on <= x && x < s.off;
}

// Three-phase leg p (0 A, 1 B, 2 C): its own table, or A's a third of the period later.
bool PhaseOn(const ModulatedLeg& leg, int p, int k, double x) {
    if (leg.Sources() == 3) return LegAOn(leg, k, x, p);
    return LegAOn(leg, k - p * leg.Slots() / 3, x);
}

// The output over one period as pieces of constant level: cut at every
// edge of every leg, the level taken in the middle of each piece.
struct Piece {
    double from, to, level;  // angles, volts
};

std::vector<Piece> OutputPieces(const ModulatedLeg& leg, bool lineToLine = false) {
    const int slots = leg.Slots();
    const double udc = leg.Inputs().udc;
    const int n = leg.Inputs().pulses;
    std::vector<Piece> pieces;
    for (int k = 0; k < slots; ++k) {
        // Every edge any leg has in slot k.
        std::vector<double> cuts{0, 1};
        for (int delay : {0, n, slots / 3, 2 * slots / 3}) {
            const LegSlot s = leg.Slot(((k - delay) % slots + slots) % slots);
            cuts.push_back(s.on);
            cuts.push_back(s.off);
        }
        for (int source = 1; source < leg.Sources(); ++source) {
            const LegSlot s = leg.Slot(k, source);
            cuts.push_back(s.on);
            cuts.push_back(s.off);
        }
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            if (cuts[c + 1] <= cuts[c]) continue;
            const double x = (cuts[c] + cuts[c + 1]) / 2;
            const double a = LegAOn(leg, k, x);
            double level = 0;
            switch (leg.Settings().kind) {
            case ModulationKind::Bipolar: level = udc * (a - (1 - a)); break;
            case ModulationKind::Unipolar: level = udc * (a - LegAOn(leg, k - n, x)); break;
            default: {
                const double b = PhaseOn(leg, 1, k, x);
                const double cc = PhaseOn(leg, 2, k, x);
                level = lineToLine ? udc * (a - b) : udc * (2 * a - b - cc) / 3;
            }
            }
            // At the angles the report takes, (k + x) 2 pi / S.
            pieces.push_back({(k + cuts[c]) * (2 * Pi / slots), (k + cuts[c + 1]) * (2 * Pi / slots), level});
        }
    }
    return pieces;
}

double Amplitude(const std::vector<Piece>& pieces, int order) {
    double a = 0, b = 0;
    for (const Piece& p : pieces) {
        a += p.level * (std::sin(order * p.to) - std::sin(order * p.from)) / (Pi * order);
        b += p.level * (std::cos(order * p.from) - std::cos(order * p.to)) / (Pi * order);
    }
    return std::hypot(a, b);
}

// The mean square without the DC part: what distortion is made of.
double AcMeanSquare(const std::vector<Piece>& pieces) {
    double sum = 0, mean = 0;
    for (const Piece& p : pieces) {
        sum += p.level * p.level * (p.to - p.from);
        mean += p.level * (p.to - p.from);
    }
    mean /= 2 * Pi;
    return sum / (2 * Pi) - mean * mean;
}

struct KindCase {
    ModulationSettings settings;
    int n;
    int usin;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << Name(c.settings.kind) << " " << Name(c.settings.reference) << " " << Name(c.settings.sampling)
        << " " << Name(c.settings.alignment) << " N=" << c.n << " Usin=" << c.usin;
}

class SpectrumOfEveryKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(SpectrumOfEveryKind, MatchesTheOutputIntegratedPieceByPiece) {
    const KindCase& c = GetParam();
    const ModulatedLeg leg(c.settings, Inputs(50, c.n, 300, c.usin));
    const ReportFigures r = Report(leg);
    const std::vector<Piece> pieces = OutputPieces(leg);
    const double v1 = Amplitude(pieces, 1);
    EXPECT_NEAR(r.fundamental.amplitudeV, v1, 1e-9 * 300);
    const std::map<int, double> reported = Amplitudes(r.harmonics);
    for (int order = 2; order <= r.highestOrder; ++order) {
        const double expected = Amplitude(pieces, order);
        const auto found = reported.find(order);
        if (found == reported.end()) {
            // Only even orders of a half-wave symmetric output are left out, and they are 0.
            ASSERT_FALSE(r.everyOrder);
            ASSERT_EQ(order % 2, 0);
            ASSERT_NEAR(expected, 0, 1e-9 * 300) << "order " << order;
        } else {
            ASSERT_NEAR(found->second, expected, 1e-9 * 300) << "order " << order;
        }
    }
    // THD through the RMS of the output (an over-modulated natural pattern
    // has a DC part: even carrier ratios have no half-wave symmetry).
    const double thd = std::sqrt(std::max(2 * AcMeanSquare(pieces) / (v1 * v1) - 1, 0.0)) * 100;
    ASSERT_TRUE(r.thdPercent);
    EXPECT_NEAR(*r.thdPercent, thd, 1e-7);
    if (c.settings.kind == ModulationKind::ThreePhase) {
        const std::vector<Piece> line = OutputPieces(leg, true);
        ASSERT_TRUE(r.lineToLine);
        EXPECT_NEAR(r.lineToLine->amplitudeV, Amplitude(line, 1), 1e-9 * 300);
        const std::map<int, double> lineReported = Amplitudes(r.lineToLine->harmonics);
        for (int order : {5, 7, 2 * c.n - 1, 2 * c.n + 2, 4 * c.n + 1}) {
            if (lineReported.count(order) == 0) continue;
            EXPECT_NEAR(lineReported.at(order), Amplitude(line, order), 1e-9 * 300) << order;
        }
    } else {
        EXPECT_FALSE(r.lineToLine);
    }
}

using K = ModulationKind;
using R = ReferenceKind;
using S = SamplingRule;
using A = PulseAlignment;

INSTANTIATE_TEST_SUITE_P(
    Cases, SpectrumOfEveryKind,
    ::testing::Values(KindCase{{K::Bipolar, R::Sine, S::Natural, A::Center}, 12, 220},
                      KindCase{{K::Bipolar, R::Sine, S::Regular, A::Edge}, 10, 150},
                      KindCase{{K::Unipolar, R::Sine, S::EqualArea, A::Center}, 15, 250},
                      KindCase{{K::Unipolar, R::Sine, S::RegularAsymmetric, A::Center}, 8, 200},
                      KindCase{{K::ThreePhase, R::MinMax, S::Natural, A::Center}, 9, 170},
                      KindCase{{K::ThreePhase, R::DpwmMin, S::EqualArea, A::Edge}, 12, 160},
                      KindCase{{K::ThreePhase, R::Dpwm1, S::Regular, A::Center}, 15, 165},
                      KindCase{{K::ThreePhase, R::ThirdHarmonic, S::Natural, A::Edge}, 6, 172},
                      // Over-modulated: the figures are those of the clipped waveform.
                      KindCase{{K::ThreePhase, R::Sine, S::EqualArea, A::Center}, 9, 220},
                      KindCase{{K::Bipolar, R::Sine, S::Natural, A::Center}, 6, 400}));

// Holmes and Lipo: naturally sampled two-level PWM with a triangular carrier
// has at order m p + n (p = fs / f, carrier group m, sideband n) the
// amplitude 4 Udc / (m pi) |J_n(m pi M / 2) sin((m + n) pi / 2)| for the
// bridge voltage +-Udc. The carrier groups only overlap far out in their
// sidebands, where the Bessel functions are below 1e-20: at p = 400 the
// exact figures agree with it to 1e-9 Udc.
TEST(NaturalBipolar, CarrierAndSidebandsFollowTheBesselClosedForm) {
    const int n = 200, udc = 300, usin = 220;
    const ModulatedLeg leg({K::Bipolar, R::Sine, S::Natural, A::Center}, Inputs(50, n, udc, usin));
    const ReportFigures r = Report(leg, 2001);
    const std::map<int, double> amplitude = Amplitudes(r.harmonics);
    const double M = static_cast<double>(usin) / udc;
    const int p = 2 * n;
    for (int m = 1; m <= 4; ++m) {
        for (int side = -12; side <= 12; ++side) {
            const int order = m * p + side;
            if (order > r.highestOrder) continue;
            const double bessel = 4.0 * udc / (m * Pi) *
                                  std::fabs(std::cyl_bessel_j(std::abs(side), m * Pi * M / 2) *
                                            std::sin((m + side) * Pi / 2));
            EXPECT_NEAR(amplitude.at(order), bessel, 1e-9 * udc) << "m " << m << " n " << side;
        }
    }
    EXPECT_NEAR(r.fundamental.amplitudeV, usin, 1e-9 * udc);
}

// The local average of natural PWM is the reference itself: below the first
// carrier group there is nothing but the fundamental while m <= 1.
TEST(NaturalSampling, HasNoBasebandHarmonicsUpToFullModulation) {
    for (const auto& [kind, usin] : {std::pair{K::Bipolar, 300}, std::pair{K::Unipolar, 270},
                                     std::pair{K::ThreePhase, 150}}) {
        const int n = 60;
        const ModulatedLeg leg({kind, R::Sine, S::Natural, A::Center}, Inputs(50, n, 300, usin));
        const ReportFigures r = Report(leg);
        EXPECT_NEAR(r.fundamental.amplitudeV, usin, 1e-9 * 300) << Name(kind);
        for (const HarmonicFigure& h : r.harmonics) {
            if (h.order < 2 * n - 30) {
                EXPECT_LT(h.amplitudeV, 1e-9 * 300) << Name(kind) << " " << h.order;
            }
        }
        EXPECT_TRUE(r.warnings.empty()) << Name(kind);
    }
    // Regular sampling does have them: it samples the reference, not its crossings.
    const ModulatedLeg regular({K::Bipolar, R::Sine, S::Regular, A::Center}, Inputs(50, 60, 300, 250));
    EXPECT_GT(Amplitudes(Report(regular).harmonics).at(3), 1e-3);
}

// The carrier and its multiples are common to the three legs (the same
// carrier, legs 120 degrees apart at a multiple of 3 slots): they cancel
// between two legs, and with them every triplen order.
TEST(ThreePhase, LineToLineHasNoHarmonicAtMultiplesOfTheCarrier) {
    const int n = 201;
    for (R reference : {R::Sine, R::MinMax, R::Dpwm1}) {
        const int usin = reference == R::Sine ? 150 : 170;  // within each one's linear range
        const ModulatedLeg leg({K::ThreePhase, reference, S::Natural, A::Center}, Inputs(50, n, 300, usin));
        const ReportFigures r = Report(leg, 2001);
        const std::map<int, double> pole = Amplitudes(r.pole->harmonics);
        const std::map<int, double> line = Amplitudes(r.lineToLine->harmonics);
        const std::map<int, double> phase = Amplitudes(r.harmonics);
        for (int m = 1; m * 2 * n <= 2001; ++m) {
            // Natural sampling puts the carrier's own multiples in odd groups only.
            if (m % 2 == 1) {
                EXPECT_GT(pole.at(m * 2 * n), 1.0) << Name(reference) << " " << m;
            }
            EXPECT_LT(line.at(m * 2 * n), 1e-9 * 300) << Name(reference) << " " << m;
            EXPECT_LT(phase.at(m * 2 * n), 1e-9 * 300) << Name(reference) << " " << m;
        }
        EXPECT_NEAR(r.lineToLine->amplitudeV, std::sqrt(3.0) * r.fundamental.amplitudeV, 1e-9 * 300);
    }
}

TEST(ThreePhase, ZeroSequenceReachesTwoOverRootThreeWithoutOvermodulation) {
    auto report = [](R reference, int usin) {
        return Report(ModulatedLeg({K::ThreePhase, reference, S::Natural, A::Center}, Inputs(50, 201, 300, usin)));
    };
    auto overmodulated = [](const ReportFigures& r) {
        return std::count(r.warnings.begin(), r.warnings.end(), ReportWarning::Overmodulation) > 0;
    };
    for (R reference : {R::ThirdHarmonic, R::MinMax, R::DpwmMin, R::DpwmMax, R::Dpwm1}) {
        const ReportFigures r = report(reference, 173);  // m = 1.1533 < 2 / sqrt(3)
        EXPECT_FALSE(overmodulated(r)) << Name(reference);
        EXPECT_NEAR(r.fundamental.amplitudeV, 173, 0.05) << Name(reference);
    }
    EXPECT_FALSE(overmodulated(report(R::Sine, 150)));
    const ReportFigures sine = report(R::Sine, 173);
    EXPECT_TRUE(overmodulated(sine));
    EXPECT_GT(sine.widths.clippedCount, 0);
    EXPECT_LT(sine.fundamental.amplitudeV, 172);  // the clipped waveform's
}

// The ripple of a star R-L load's phase current, solved here exactly: one
// exponential a piece, the period's start made equal to its end, and the
// fundamental taken off as V1 / Z; the extremes found on a fine grid in
// each piece. One table shared by the three legs (N a multiple of 3, odd
// or even) and three of their own give the same figure.
double StarRipple(const std::vector<Piece>& pieces, double period, double ohms, double henry) {
    const double tau = henry / ohms, seconds = period / (2 * Pi);
    double a1 = 0, b1 = 0;  // v = a1 cos + b1 sin + ...
    for (const Piece& p : pieces) {
        a1 += p.level * (std::sin(p.to) - std::sin(p.from)) / Pi;
        b1 += p.level * (std::cos(p.from) - std::cos(p.to)) / Pi;
    }
    const double omega = 1 / seconds;
    const std::complex<double> i1 = std::complex<double>(b1, a1) / std::complex<double>(ohms, omega * henry);
    // i at the period's start: i(T) = A i(0) + B.
    double gain = 1, offset = 0;
    for (const Piece& p : pieces) {
        const double e = std::exp(-(p.to - p.from) * seconds / tau);
        gain *= e;
        offset = p.level / ohms + (offset - p.level / ohms) * e;
    }
    double i = offset / (1 - gain), high = -INFINITY, low = INFINITY;
    for (const Piece& p : pieces) {
        const int points = 2000;
        for (int q = 0; q <= points; ++q) {
            const double t = (p.to - p.from) * seconds * q / points;
            const double current = p.level / ohms + (i - p.level / ohms) * std::exp(-t / tau);
            const double ripple = current - (i1 * std::polar(1.0, p.from + t / seconds)).imag();
            high = std::max(high, ripple);
            low = std::min(low, ripple);
        }
        i = p.level / ohms + (i - p.level / ohms) * std::exp(-(p.to - p.from) * seconds / tau);
    }
    return high - low;
}

TEST(ThreePhase, RippleIsTheExactStarCurrentsWithOneTableOrThree) {
    const Load load{10, 0.02, 0};
    for (R reference : {R::Sine, R::MinMax, R::Dpwm1}) {
        for (int n : {3, 9, 15, 18, 20, 21, 22}) {
            const ModulatedLeg leg({K::ThreePhase, reference, S::EqualArea, A::Center}, Inputs(50, n, 300, 120));
            const ReportFigures r = LegsReport(ModelOfLeg(leg), ReportedLeg(leg), 0, 0, nullptr, &load);
            ASSERT_TRUE(r.current);
            EXPECT_NEAR(r.current->ripplePeakToPeakA, StarRipple(OutputPieces(leg), 0.02, 10, 0.02), 1e-6)
                << Name(reference) << " N " << n;
        }
    }
}

// Legs B and C of their own clip where leg A does not: every leg counts.
TEST(ThreePhase, EveryLegIsJudgedForOvermodulation) {
    // N = 7: 14 slots, no whole number of them a third of the period apart.
    const ModulatedLeg leg({K::ThreePhase, R::Sine, S::Regular, A::Center}, Inputs(50, 7, 300, 152));
    ASSERT_EQ(leg.Sources(), 3);
    int clipped = 0;
    for (int p = 0; p < 3; ++p) {
        for (int k = 0; k < leg.Slots(); ++k) {
            // The sample at the slot's start, m = 304 / 300.
            const double r = 304.0 / 300 * std::sin(2 * Pi * k / leg.Slots() - p * 2 * Pi / 3);
            if (std::fabs(r) > 1) ++clipped;
        }
    }
    EXPECT_EQ(clipped, 4);  // leg A at none: sin(2 pi k / 14) never passes 300 / 304
    const ReportFigures r = Report(leg);
    EXPECT_EQ(r.widths.clippedCount, clipped);
    EXPECT_EQ(std::count(r.warnings.begin(), r.warnings.end(), ReportWarning::Overmodulation), 1);
}

TEST(Warnings, RegularSamplingIsNotSymmetricAndShiftsTheFundamental) {
    const ReportFigures natural = Report(ModulatedLeg({K::Bipolar, R::Sine, S::Natural}, Inputs(50, 20, 300, 200)));
    const ReportFigures regular = Report(ModulatedLeg({K::Bipolar, R::Sine, S::Regular}, Inputs(50, 20, 300, 200)));
    auto has = [](const ReportFigures& r, ReportWarning w) {
        return std::count(r.warnings.begin(), r.warnings.end(), w) > 0;
    };
    EXPECT_FALSE(has(natural, ReportWarning::TableNotSymmetric));
    EXPECT_TRUE(has(regular, ReportWarning::TableNotSymmetric));
    EXPECT_NEAR(*natural.fundamental.phaseDeg, 0, 1e-9);
    // Samples at the slot's start lag its centre by half a slot: 360 / 40 / 2 degrees.
    EXPECT_NEAR(*regular.fundamental.phaseDeg, -4.5, 0.05);
}

TEST(HalfWaveSymmetry, UnipolarListsOddOrdersBipolarEveryOrder) {
    const ReportFigures unipolar = Report(ModulatedLeg({K::Unipolar, R::Sine, S::Natural}, Inputs(50, 24, 100, 80)));
    const ReportFigures bipolar = Report(ModulatedLeg({K::Bipolar, R::Sine, S::Natural}, Inputs(50, 24, 100, 80)));
    EXPECT_FALSE(unipolar.everyOrder);
    EXPECT_EQ(unipolar.harmonics.front().order, 3);
    EXPECT_TRUE(bipolar.everyOrder);
    EXPECT_EQ(bipolar.harmonics.front().order, 2);
    EXPECT_GT(Amplitudes(bipolar.harmonics).at(48), 50.0);  // the carrier, at an even order
    EXPECT_TRUE(unipolar.pole->everyOrder);
}

// A published figure: unipolar H-bridge, Vdc 100 V, m 0.8, 50 Hz, a 2400 Hz
// carrier: 80.000 V, 2fc +- f0 31.435 V, 2fc +- 3f0 13.947 V, WTHD 0.66 %.
TEST(Unipolar, MatchesThePublishedFigure) {
    const ReportFigures r =
        Report(ModulatedLeg({K::Unipolar, R::Sine, S::Natural}, Inputs(50, 24, 100, 80)), 2001);
    const std::map<int, double> a = Amplitudes(r.harmonics);
    EXPECT_NEAR(r.fundamental.amplitudeV, 80.000, 5e-4);
    EXPECT_NEAR(a.at(95), 31.435, 5e-4);
    EXPECT_NEAR(a.at(97), 31.435, 5e-4);
    EXPECT_NEAR(a.at(93), 13.947, 5e-4);
    EXPECT_NEAR(a.at(99), 13.947, 5e-4);
    EXPECT_NEAR(*r.wthdPercent, 0.66, 0.005);
}

}  // namespace

namespace {

using tesmora::Load;

// Dead time in the legs against the textbook average model: each leg's
// error is a square wave of height td fs Udc against its current, odd
// harmonic h 4 td fs Udc / (h pi); V_AN of three phases carries one leg's
// (its 3rd and 9th cancel), V_AB of a bridge two. Away from duties near 0
// or 1 (the model's limit: there a pulse or a gap is shorter than td).
TEST(LegsReportDeadTime, AgreesWithTheAverageModel) {
    struct Case {
        ModulationKind kind;
        int n, usin;
        double deadTimeUs, legs;
    };
    for (const Case& c : {Case{ModulationKind::ThreePhase, 201, 120, 2, 1},
                          Case{ModulationKind::ThreePhase, 402, 100, 0.5, 1},
                          Case{ModulationKind::Bipolar, 200, 200, 2, 2},
                          Case{ModulationKind::Unipolar, 200, 200, 1, 2}}) {
        SCOPED_TRACE(std::string(Name(c.kind)) + " " + std::to_string(c.deadTimeUs));
        const ModulatedLeg leg({c.kind, ReferenceKind::Sine, SamplingRule::EqualArea, PulseAlignment::Center},
                               Inputs(50, c.n, 300, c.usin));
        const LegsModel model = ModelOfLeg(leg);
        const ReportFigures plain = LegsReport(model, ReportedLeg(leg), 0, 0);
        const ReportFigures r = LegsReport(model, ReportedLeg(leg), 0, c.deadTimeUs);
        const double fs = model.slots / model.periodSeconds;
        const double square = c.legs * 4 * c.deadTimeUs * 1e-6 * fs * 300 / Pi;
        // A resistive load: the error is in phase with the voltage, so the
        // fundamental shrinks by the square wave's.
        EXPECT_NEAR(r.deadTimeFundamentalChangeV, -square, 0.02 * square);
        EXPECT_NEAR(r.fundamental.amplitudeV - plain.fundamental.amplitudeV, r.deadTimeFundamentalChangeV, 1e-9);
        ASSERT_EQ(r.deadTimeHarmonics.size(), 5u);
        for (const HarmonicFigure& h : r.deadTimeHarmonics) {
            const bool cancelled = c.kind == ModulationKind::ThreePhase && h.order % 3 == 0;
            EXPECT_NEAR(h.amplitudeV, cancelled ? 0 : square / h.order, 0.04 * square / h.order + 1e-6) << h.order;
        }
        EXPECT_EQ(r.widths.minUs, plain.widths.minUs);  // the table as written
        EXPECT_EQ(plain.deadTimeFundamentalChangeV, 0);
    }
}

TEST(LegsReportDeadTime, TheExactModelReachesTheTextbookAtAStiffInductiveLoad) {
    // L / R of a second: the ripple is a hair of the current, whose sign is
    // then its own fundamental's at nearly every gap (that fundamental is
    // the one with the dead time: its phase moves some gaps against the
    // command's); the error of V_AB is two legs' square waves, harmonic h
    // 2 * 4 td fs Udc / (h pi).
    for (const PulseAlignment alignment : {PulseAlignment::Center, PulseAlignment::Edge}) {
        const ModulatedLeg leg({ModulationKind::Bipolar, ReferenceKind::Sine, SamplingRule::EqualArea, alignment},
                               Inputs(50, 200, 300, 150));
        const LegsModel model = ModelOfLeg(leg);
        const Load load{1, 1, 0};
        const ReportFigures r = LegsReport(model, ReportedLeg(leg), 0, 2, nullptr, &load);
        ASSERT_TRUE(r.deadTimeSolution);
        EXPECT_EQ(r.deadTimeSolution->model, "exact");
        EXPECT_TRUE(r.deadTimeSolution->converged);
        const double fs = model.slots / model.periodSeconds;
        for (const HarmonicFigure& h : r.deadTimeHarmonics) {
            const double square = 2 * 4 * 2e-6 * fs * 300 / (h.order * Pi);
            EXPECT_NEAR(h.amplitudeV, square, 0.03 * square) << h.order;
        }
    }
}

TEST(LegsReportDeadTime, TheCurrentsPhaseMovesTheEdges) {
    // An inductive load lags the current, and the error follows the current:
    // the voltage's fundamental loses less than the square wave's amplitude.
    const ModulatedLeg leg({ModulationKind::ThreePhase, ReferenceKind::Sine, SamplingRule::EqualArea,
                            PulseAlignment::Center},
                           Inputs(50, 201, 300, 120));
    const LegsModel model = ModelOfLeg(leg);
    const Load load{5, 0.02, 0};  // 51 degrees
    const ReportFigures plain = LegsReport(model, ReportedLeg(leg), 0, 0);
    const ReportFigures r = LegsReport(model, ReportedLeg(leg), 0, 2, nullptr, &load, DeadTimeModel::FirstOrder);
    const double square = 4 * 2e-6 * (model.slots / model.periodSeconds) * 300 / Pi;
    const double lag = std::atan(2 * Pi * 50 * 0.02 / 5);
    // V1 plus the error, a phasor of the square wave's amplitude against the
    // current, which lags the voltage.
    const double v = plain.fundamental.amplitudeV;
    const double expected = std::hypot(v - square * std::cos(lag), square * std::sin(lag)) - v;
    EXPECT_NEAR(r.deadTimeFundamentalChangeV, expected, 0.02 * square);
    EXPECT_GT(*r.fundamental.phaseDeg, 3);  // pulled towards the error's quadrature part
    ASSERT_TRUE(r.current);
    EXPECT_TRUE(r.current->rippleExact);
    EXPECT_NEAR(r.current->fundamentalA * std::hypot(5, 2 * Pi * 50 * 0.02), r.fundamental.amplitudeV,
                1e-9 * r.fundamental.amplitudeV);
}

// The run forward cut to one period never settles. A bridge's passes that
// converged (here with no current held in a gap) are the circuit's own
// periodic solution and keep their figures; one table shared by three legs
// has passes that can settle on a current the circuit does not carry (this
// design, run forward, carries none), so it gives no figure.
TEST(LegsReportDeadTime, AnUnsettledRunForwardLeavesOnlyASoundFixedPoint) {
    const ModulatedLeg three({ModulationKind::ThreePhase, ReferenceKind::Sine, SamplingRule::EqualArea,
                              PulseAlignment::Center},
                             Inputs(400, 3, 300, 58));
    const Load starLoad{170.53187752380867, 0.18380019285158666, 0};
    const LegsModel threeModel = ModelOfLeg(three);
    const double td = 129.77862018092361;
    const ReportFigures settled = LegsReport(threeModel, ReportedLeg(three), 0, td, nullptr, &starLoad);
    ASSERT_TRUE(settled.current);
    EXPECT_EQ(settled.current->fundamentalA, 0);
    // The gaps take the whole fundamental: no percentage of a rounding's remains.
    ASSERT_FALSE(settled.deadTimeHarmonics.empty());
    for (const HarmonicFigure& h : settled.deadTimeHarmonics) EXPECT_FALSE(h.percentOfFundamental) << h.order;
    try {
        LegsReport(threeModel, ReportedLeg(three), 0, td, nullptr, &starLoad, DeadTimeModel::Exact, nullptr, 1);
        ADD_FAILURE() << "a figure from passes the circuit did not confirm";
    } catch (const DeadTimeUnsettled& e) {
        EXPECT_STREQ(e.what(), "the three legs' steady state with this dead time did not settle (1 periods run "
                               "forward): no figure is given");
    }

    const ModulatedLeg bridge({ModulationKind::Bipolar, ReferenceKind::Sine, SamplingRule::EqualArea,
                               PulseAlignment::Center},
                              Inputs(50, 20, 300, 200));
    const Load bridgeLoad{10, 0.2, 0};
    const LegsModel bridgeModel = ModelOfLeg(bridge);
    const ReportFigures full = LegsReport(bridgeModel, ReportedLeg(bridge), 0, 2, nullptr, &bridgeLoad);
    const ReportFigures cut =
        LegsReport(bridgeModel, ReportedLeg(bridge), 0, 2, nullptr, &bridgeLoad, DeadTimeModel::Exact, nullptr, 1);
    ASSERT_TRUE(full.deadTimeSolution);
    EXPECT_TRUE(full.deadTimeSolution->crossingGapsUs.empty());
    ASSERT_TRUE(cut.deadTimeSolution && cut.current && full.current);
    EXPECT_TRUE(cut.deadTimeSolution->converged);
    EXPECT_EQ(cut.deadTimeSolution->relaxedPeriods, 1);
    EXPECT_GT(full.deadTimeSolution->relaxedPeriods, 1);
    EXPECT_NEAR(cut.current->fundamentalA, full.current->fundamentalA, 1e-9 * full.current->fundamentalA);
    EXPECT_NEAR(cut.deadTimeFundamentalChangeV, full.deadTimeFundamentalChangeV,
                1e-9 * full.fundamental.amplitudeV);
}

// Designs large enough that the orders past the first go through the fast
// sum: every order against the pieces above summed directly in long double
// (a term stepped from the one before, fresh every 256 orders).
std::vector<long double> DirectAmplitudes(const std::vector<Piece>& pieces, int highest) {
    std::vector<std::pair<double, double>> edges;
    for (const Piece& p : pieces) edges.insert(edges.end(), {{p.to, p.level}, {p.from, -p.level}});
    const std::vector<std::complex<long double>> sums = tesmora::testing::DirectSums(edges, highest);
    std::vector<long double> amplitudes(sums.size());
    for (int n = 1; n <= highest; ++n) {
        const std::complex<long double> sum = sums[static_cast<std::size_t>(n)];
        amplitudes[static_cast<std::size_t>(n)] =
            std::hypot(sum.real(), sum.imag()) / (std::numbers::pi_v<long double> * n);
    }
    return amplitudes;
}

TEST(FastSpectrum, RandomDesignsOfEveryKindAgreeWithTheDirectSumAtEveryOrder) {
    std::mt19937 random(20270105);
    const ReferenceKind threePhase[] = {R::Sine, R::ThirdHarmonic, R::MinMax, R::Dpwm1, R::DpwmMax};
    const SamplingRule rules[] = {S::EqualArea, S::Regular, S::RegularAsymmetric, S::Natural};
    for (const ModulationKind kind : {K::Bipolar, K::Unipolar, K::ThreePhase, K::ThreePhase}) {
        ModulationSettings settings{kind, R::Sine, rules[random() % 4], random() % 2 ? A::Center : A::Edge};
        if (kind == K::ThreePhase) settings.reference = threePhase[random() % 5];
        const int n = 900 + static_cast<int>(random() % 300) / 3 * 3;
        const int usin = 120 + static_cast<int>(random() % 90);
        const ModulatedLeg leg(settings, Inputs(50, n, 300, usin));
        SCOPED_TRACE(::testing::PrintToString(KindCase{settings, n, usin}));
        const ReportFigures r = Report(leg);
        ASSERT_EQ(r.highestOrder, 4 * n + 1);
        const std::vector<long double> direct = DirectAmplitudes(OutputPieces(leg), r.highestOrder);
        const double v1 = r.fundamental.amplitudeV;
        for (const HarmonicFigure& h : r.harmonics) {
            const double expected = static_cast<double>(direct[static_cast<std::size_t>(h.order)]);
            // Measured: within 2e-13 of the fundamental (the rounding of
            // the edges' angles at the top orders), 1e-15 for a bipolar bridge.
            ASSERT_NEAR(h.amplitudeV, expected, 5e-13 * v1) << "order " << h.order;
            if (expected > 1e-3 * v1) {
                ASSERT_NEAR(h.amplitudeV / expected, 1, 5e-10) << "order " << h.order;
            }
        }
    }
}

// A bridge's JSON holds its lists of harmonics as text: with the pole's and
// the line-to-line voltage's, and more orders than are written at once, it
// is still what nlohmann's own parser and dump(2) make of it.
TEST(BridgeJson, IsWhatTheDocumentWouldDump) {
    const ModulatedLeg three({K::ThreePhase, R::MinMax, S::Natural, A::Center}, Inputs(50, 3000, 300, 170));
    const ModulatedLeg bipolar({K::Bipolar, R::Sine, S::EqualArea, A::Center}, Inputs(50, 40, 300, 220));
    const Load load{10, 0.02, 0};
    for (const ReportFigures& r :
         {LegsReport(ModelOfLeg(three), ReportedLeg(three), 0, 0),
          LegsReport(ModelOfLeg(bipolar), ReportedLeg(bipolar), 0, 1, nullptr, &load)}) {
        const std::string text = ReportJson(r);
        EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(2) + "\n", text);
        const nlohmann::json j = nlohmann::json::parse(text);
        if (r.lineToLine) {
            EXPECT_EQ(j.at("line_to_line").at("harmonics").size(), r.lineToLine->harmonics.size());
            EXPECT_EQ(j.at("pole").at("harmonics").back().at("order"), r.pole->harmonics.back().order);
        }
    }
}

TEST(LegsReportCurrent, ABridgeAtHalfDutyStillCarriesItsRipple) {
    // Usin = 0: the bipolar leg is a square wave of +-Udc at the slot rate,
    // with no fundamental. Into R-L its current is a square wave's: from
    // -a to a, a = Udc / R tanh(Ts R / 4L) for a square period of Ts.
    const ModulatedLeg leg({ModulationKind::Bipolar, ReferenceKind::Sine, SamplingRule::EqualArea,
                            PulseAlignment::Center},
                           Inputs(400, 3, 700, 0));
    const LegsModel model = ModelOfLeg(leg);
    const Load load{10, 0.01, 0};
    const ReportFigures r = LegsReport(model, ReportedLeg(leg), 0, 0, nullptr, &load);
    ASSERT_TRUE(r.current);
    const double ts = model.periodSeconds / model.slots;
    const double a = 700.0 / 10 * std::tanh(ts * 10 / (4 * 0.01));
    EXPECT_NEAR(r.current->ripplePeakToPeakA, 2 * a, 1e-9 * a);
    EXPECT_EQ(r.current->fundamentalA, 0);
    EXPECT_FALSE(r.current->phaseDeg);
    EXPECT_FALSE(r.current->thdPercent);
}

}  // namespace
