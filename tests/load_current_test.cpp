// The load's current: each harmonic through the load's impedance, the
// ripple of an R-L load against a time-step simulation written here, and a
// resistor, whose current is the voltage over R.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "generate_tables.h"
#include "load_current.h"
#include "report_reference.h"
#include "table_report.h"

namespace {

using tesmora::ComputePulses;
using tesmora::Load;
using tesmora::ReportFigures;
using tesmora::ReportSettings;
using tesmora::TableReport;

constexpr double Pi = std::numbers::pi;

ReportFigures Report(int f, int n, int udc, int usin, const Load& load, int highestOrder = 0) {
    TableReport report(ReportSettings{highestOrder, 0, load});
    ComputePulses(std::to_string(f), std::to_string(n), std::to_string(udc), std::to_string(usin),
                  report);
    return report.Figures();
}

// |Z(w)| written out by hand for each kind of load.
double Magnitude(const Load& load, double w) {
    if (load.farad == 0) return std::sqrt(load.ohms * load.ohms + w * w * load.henry * load.henry);
    // j w L + R / (1 + j w R C) = (R + j w L (1 + j w R C)) / (1 + j w R C)
    const double re = load.ohms - w * w * load.henry * load.ohms * load.farad;
    const double im = w * load.henry;
    const double d = std::sqrt(1 + std::pow(w * load.ohms * load.farad, 2));
    return std::sqrt(re * re + im * im) / d;
}

TEST(LoadCurrent, EachHarmonicIsTheVoltageOverTheImpedance) {
    for (const Load& load : {Load{10, 0.01, 0}, Load{2.5, 0, 0}, Load{8, 0.002, 20e-6}}) {
        SCOPED_TRACE(std::to_string(load.ohms) + " " + std::to_string(load.henry) + " " +
                     std::to_string(load.farad));
        const ReportFigures r = Report(50, 40, 300, 220, load);
        ASSERT_TRUE(r.current);
        const double w = 2 * Pi * 50;
        EXPECT_NEAR(r.current->fundamentalA * Magnitude(load, w), r.fundamental.amplitudeV,
                    1e-9 * r.fundamental.amplitudeV);
        ASSERT_EQ(r.current->harmonics.size(), r.harmonics.size());
        for (std::size_t k = 0; k < r.harmonics.size(); ++k) {
            const int n = r.harmonics[k].order;
            EXPECT_NEAR(r.current->harmonics[k].amplitudeV * Magnitude(load, n * w),
                        r.harmonics[k].amplitudeV, 1e-9 * r.fundamental.amplitudeV)
                << n;
        }
        // The fundamental's power is all in R: 1/2 I1^2 Re Z.
        const double phase = *r.fundamental.phaseDeg - *r.current->phaseDeg;
        EXPECT_NEAR(r.current->powerW,
                    r.fundamental.amplitudeV * r.current->fundamentalA / 2 * std::cos(phase * Pi / 180),
                    1e-9 * r.current->powerW);
    }
}

TEST(LoadCurrent, AResistorsCurrentHasTheVoltagesThd) {
    for (int n : {3, 20, 200}) {
        const ReportFigures r = Report(50, n, 300, 220, Load{4.7, 0, 0});
        ASSERT_TRUE(r.current);
        EXPECT_NEAR(*r.current->thdPercent, *r.thdBandwidthPercent, 1e-9 * *r.thdBandwidthPercent) << n;
        EXPECT_NEAR(*r.current->phaseDeg, *r.fundamental.phaseDeg, 1e-9) << n;
        // v / R minus its fundamental: the ripple is at least the pulse height over R
        // minus the fundamental's largest value.
        EXPECT_GT(r.current->ripplePeakToPeakA, 300 / 4.7 - r.current->fundamentalA) << n;
    }
}

// The steady state of L di/dt = v - R i, stepped at dt with the exact mean of
// v over each step, from rest for enough periods; then i minus its own
// fundamental (worked out from the samples) over the last period.
double SimulatedRipple(const std::vector<tesmora::testing::Edge>& pulses, double period,
                       const Load& load, int stepsPerPeriod, int periods) {
    const double dt = period / stepsPerPeriod;
    std::vector<double> mean(static_cast<std::size_t>(stepsPerPeriod), 0.0);
    for (const auto& p : pulses) {
        for (int k = static_cast<int>(p.from / dt); k <= static_cast<int>(p.to / dt) && k < stepsPerPeriod; ++k) {
            const double overlap = std::min(p.to, (k + 1) * dt) - std::max(p.from, k * dt);
            if (overlap > 0) mean[static_cast<std::size_t>(k)] += p.height * overlap / dt;
        }
    }
    double i = 0;
    std::vector<double> last(static_cast<std::size_t>(stepsPerPeriod));
    for (int p = 0; p < periods; ++p) {
        for (int k = 0; k < stepsPerPeriod; ++k) {
            const double v = mean[static_cast<std::size_t>(k)];
            // Midpoint rule: second order in dt.
            const double half = i + dt / 2 * (v - load.ohms * i) / load.henry;
            i += dt * (v - load.ohms * half) / load.henry;
            last[static_cast<std::size_t>(k)] = i;
        }
    }
    double a = 0, b = 0;
    for (int k = 0; k < stepsPerPeriod; ++k) {
        const double x = 2 * Pi * (k + 1) / stepsPerPeriod;
        a += last[static_cast<std::size_t>(k)] * std::cos(x) * 2 / stepsPerPeriod;
        b += last[static_cast<std::size_t>(k)] * std::sin(x) * 2 / stepsPerPeriod;
    }
    double high = -1e300, low = 1e300;
    for (int k = 0; k < stepsPerPeriod; ++k) {
        const double x = 2 * Pi * (k + 1) / stepsPerPeriod;
        const double g = last[static_cast<std::size_t>(k)] - a * std::cos(x) - b * std::sin(x);
        high = std::max(high, g);
        low = std::min(low, g);
    }
    return high - low;
}

TEST(LoadCurrent, SeriesRippleAgreesWithATimeStepSimulation) {
    struct Case {
        int f, n, udc, usin;
        Load load;
    };
    for (const Case& c : {Case{50, 20, 300, 220, Load{10, 0.01, 0}},
                          Case{50, 7, 300, 220, Load{2, 0.05, 0}},     // few pulses: low orders too
                          Case{50, 20, 100, 220, Load{10, 0.002, 0}},  // over-modulated
                          Case{50, 200, 300, -220, Load{5, 0.001, 0}}}) {
        SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.usin));
        const ReportFigures r = Report(c.f, c.n, c.udc, c.usin, c.load);
        ASSERT_TRUE(r.current);
        EXPECT_TRUE(r.current->rippleExact);
        const auto widths = tesmora::testing::TableWidths(c.f, c.n, c.udc, c.usin);
        const double period = 1.0 / c.f;
        const double simulated = SimulatedRipple(tesmora::testing::OnePeriod(c.f, c.udc, widths),
                                                 period, c.load, 400000, 12);
        EXPECT_NEAR(r.current->ripplePeakToPeakA, simulated, 1e-4 * simulated);
    }
}

TEST(LoadCurrent, RippleFromHarmonicsOfOneSineIsTwiceItsAmplitude) {
    EXPECT_NEAR(tesmora::TraceFromHarmonics(1.0, {{3, {0.0, 0.0}}, {5, {1.5, -2.0}}}, 100).ripplePeakToPeak,
                2 * 2.5, 1e-4);
    // Any orders, even ones too: 2 sin(2x) + sin(7x) peaks where both do.
    const auto trace = tesmora::TraceFromHarmonics(0.0, {{2, {2.0, 0.0}}, {7, {0.0, 1.0}}}, 100);
    double high = -10, low = 10;
    for (int p = 0; p < 100000; ++p) {
        const double x = 2 * Pi * p / 100000;
        const double v = 2 * std::sin(2 * x) + std::cos(7 * x);
        high = std::max(high, v);
        low = std::min(low, v);
    }
    EXPECT_NEAR(trace.ripplePeakToPeak, high - low, 1e-3);
    // A filter's ripple is the time domain's too (see steady_state_test.cpp),
    // whatever the harmonics reach.
    const ReportFigures r = Report(50, 200, 300, 220, Load{8, 0.002, 20e-6});
    ASSERT_TRUE(r.current);
    EXPECT_TRUE(r.current->rippleExact);
    EXPECT_GT(r.current->ripplePeakToPeakA, 0);
}

}  // namespace
