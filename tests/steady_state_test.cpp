// The load's periodic steady state against closed forms worked out here (a
// square wave into R-L, down to R = 0) and a Runge-Kutta integration of the
// L-C filter written in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "load_current.h"
#include "steady_state.h"

namespace {

using namespace tesmora;
constexpr double Pi = std::numbers::pi;

// +V for the first half period, -V for the second.
std::vector<Segment> Square(double v, double period) { return {{0, v}, {period / 2, -v}}; }

TEST(SteadyState, RLSquareWaveKeepsItsDigitsAtAnyLOverR) {
    // The current is V / R tanh(T R / 4L) at the half period's end, a
    // triangle of amplitude A = V T / 4L as R goes to 0.
    const double v = 100, period = 0.02, l = 1;
    for (double r : {10.0, 1e-3, 1e-9, 1e-12, 1e-300, 0.0}) {
        SCOPED_TRACE(r);
        const SteadyState s({r, l, 0}, Square(v, period), period);
        const double y = period * r / (4 * l);
        const double a = v * period / (4 * l) * (y > 1e-4 ? std::tanh(y) / y : 1 - y * y / 3);
        EXPECT_NEAR(s.Current(period / 2), a, 1e-12 * a);
        EXPECT_NEAR(s.Current(0), -a, 1e-12 * a);
        EXPECT_NEAR(s.Current(period), -a, 1e-12 * a);
        EXPECT_NEAR(s.Slope(0), v / l * (1 + r * a / v), 1e-12 * v / l);
    }
}

TEST(SteadyState, TheRippleOfATriangleAgainstItsFundamental) {
    // At a vanishing R the current is a triangle of amplitude A: less its
    // fundamental 8A / pi^2 it spans 2 A (1 - 8 / pi^2).
    const double v = 100, period = 0.02, l = 1;
    const double a = v * period / (4 * l);
    for (double r : {1e-9, 1e-12, 1e-300}) {
        SCOPED_TRACE(r);
        const Load load{r, l, 0};
        const std::complex<double> i1 = 4 * v / Pi / LoadImpedance(load, 2 * Pi / period);
        const CurrentTrace t = TraceSeriesLoad(load, Square(v, period), period, i1, 100);
        EXPECT_NEAR(t.ripplePeakToPeak, 2 * a * (1 - 8 / (Pi * Pi)), 1e-9 * a);
    }
}

TEST(SteadyState, TheFilterAgainstARungeKuttaIntegration) {
    // L in series, R across C; a pulse pattern with a mean, settled over
    // many periods by classic RK4.
    const Load load{10, 1e-3, 20e-6};
    const double period = 1e-3;
    const std::vector<Segment> pattern{{0, 0}, {0.1e-3, 300}, {0.35e-3, 0}, {0.5e-3, -120}, {0.9e-3, 0}};
    const SteadyState s(load, pattern, period);
    auto level = [&](double t) {
        double v = 0;
        for (const Segment& g : pattern) {
            if (g.start <= t) v = g.level;
        }
        return v;
    };
    double i = 0, vc = 0;
    const int steps = 200000;
    const double h = period / steps;
    for (int p = 0; p < 60; ++p) {
        for (int k = 0; k < steps; ++k) {
            const double t = k * h;
            if (p == 59 && k % 25000 == 0) {
                EXPECT_NEAR(s.Current(t), i, 1e-7) << t;
            }
            // The pattern's edges fall on the steps' boundaries: one level a step.
            const double v = level(t + h / 2);
            auto f = [&](double, double ii, double cc, double& di, double& dc) {
                di = (v - cc) / load.henry;
                dc = (ii - cc / load.ohms) / load.farad;
            };
            double k1i, k1c, k2i, k2c, k3i, k3c, k4i, k4c;
            f(t, i, vc, k1i, k1c);
            f(t + h / 2, i + h / 2 * k1i, vc + h / 2 * k1c, k2i, k2c);
            f(t + h / 2, i + h / 2 * k2i, vc + h / 2 * k2c, k3i, k3c);
            f(t + h, i + h * k3i, vc + h * k3c, k4i, k4c);
            i += h / 6 * (k1i + 2 * k2i + 2 * k3i + k4i);
            vc += h / 6 * (k1c + 2 * k2c + 2 * k3c + k4c);
        }
    }
    // The mean current is the mean voltage over R.
    double area = 0;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        area += pattern[k].level * ((k + 1 < pattern.size() ? pattern[k + 1].start : period) - pattern[k].start);
    }
    double mean = 0;
    for (int k = 0; k < 1000; ++k) mean += s.Current((k + 0.5) * period / 1000) / 1000;
    EXPECT_NEAR(mean, area / period / load.ohms, 1e-3);
}

TEST(SteadyState, AFilterBeyondTheDoublesFallsBackToTheHarmonics) {
    // R C = 1e-600: the filter's time domain overflows; the ripple is then
    // the harmonics' (one sine of 1 A at the 3rd: 2 A peak to peak), and
    // says it is not exact.
    const double period = 0.02;
    const Load load{1e-300, 1, 1e-300};
    const double w = 2 * Pi / period;
    const std::complex<double> z3 = LoadImpedance(load, 3 * w);
    const std::vector<VoltageHarmonic> v{{1, {100, 0}}, {3, z3}};
    const auto c = CurrentOf(load, period, v, Square(100, period), 10);
    EXPECT_FALSE(c.rippleExact);
    EXPECT_NEAR(c.ripplePeakToPeakA, 2.0, 1e-3);
    for (std::size_t k = 0; k < c.low.size(); ++k) EXPECT_TRUE(std::isfinite(c.low[k]) && std::isfinite(c.high[k]));
    // Within range the same filter is solved in time.
    EXPECT_TRUE(CurrentOf({10, 1e-3, 2e-5}, period, v, Square(100, period), 10).rippleExact);
}

TEST(SteadyState, AFilterThatRingsTooFastToFollowSaysSo) {
    // A resonance of 1e12 rad/s against a 20 ms period: following its slope
    // would take about 1e9 looks a segment. The ripple comes from the
    // harmonics and says so; the fundamental is V1 / |Z1| all the same.
    const double period = 0.02;
    const Load load{10, 1e-12, 1e-12};
    const std::vector<VoltageHarmonic> v{{1, {100, 0}}, {3, {30, 0}}};
    const auto c = CurrentOf(load, period, v, Square(100, period), 10);
    EXPECT_FALSE(c.rippleExact);
    EXPECT_NEAR(c.fundamentalA, 10.0, 1e-9);
    // Two sines of 10 A and 3 A at orders 1 and 3: less the fundamental, 6 A.
    EXPECT_NEAR(c.ripplePeakToPeakA, 6.0, 1e-3);
    const CurrentTrace t = TraceSeriesLoad(load, Square(100, period), period, {10, 0}, 10);
    EXPECT_FALSE(t.followed);
}

TEST(SteadyState, TheCurrentsTHDHoldsAtExtremeImpedances) {
    // Z scaled by any factor leaves the current's THD as it is.
    const std::vector<VoltageHarmonic> v{{1, {200, 0}}, {3, {0, 20}}, {5, {-8, 3}}};
    const double period = 0.02;
    const auto plain = CurrentOf({1, 1e-2, 0}, period, v, {}, 10);
    ASSERT_TRUE(plain.thdPercent);
    for (double scale : {1e300, 1e-300}) {
        SCOPED_TRACE(scale);
        const auto c = CurrentOf({scale, scale * 1e-2, 0}, period, v, {}, 10);
        ASSERT_TRUE(c.thdPercent);
        EXPECT_NEAR(*c.thdPercent, *plain.thdPercent, 1e-9 * *plain.thdPercent);
        EXPECT_NEAR(c.powerW * scale, plain.powerW, 1e-9 * plain.powerW);
    }
}

}  // namespace
