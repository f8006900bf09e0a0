// The odd harmonics of a pulse train against a sine and a cosine per edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "odd_harmonics.h"
#include "report_reference.h"

namespace {

using tesmora::OddHarmonics;
using tesmora::testing::Edge;
using tesmora::testing::Fourier;

constexpr double Pi = std::numbers::pi;

// Pulses in the first half, in angles, and the whole period they stand for.
std::vector<Edge> WholePeriod(const std::vector<Edge>& firstHalf) {
    std::vector<Edge> all = firstHalf;
    for (const Edge& p : firstHalf) all.push_back({p.from + Pi, p.to + Pi, -p.height});
    return all;
}

TEST(OddHarmonics, OnePulseInTheMiddleByHand) {
    // Height A over pi/2 -+ d/2: b_n = 4A sin(n pi/2) sin(n d/2) / (pi n), a_n = 0.
    const double a = 300, d = 1.2;
    OddHarmonics h(9);
    h.AddPulse(Pi / 2 - d / 2, Pi / 2 + d / 2, a);
    h.Finish();
    for (int n = 1; n <= 9; n += 2) {
        SCOPED_TRACE(n);
        const double b = 4 * a * std::sin(n * Pi / 2) * std::sin(n * d / 2) / (Pi * n);
        EXPECT_NEAR(h.SineCoefficient(n), b, 1e-12 * a);
        EXPECT_NEAR(h.CosineCoefficient(n), 0, 1e-12 * a);
        EXPECT_NEAR(h.Amplitude(n), std::abs(b), 1e-12 * a);
    }
}

TEST(OddHarmonics, ManyPulsesOfBothSignsUpToAHighOrder) {
    // More pulses than one block holds, uneven, some negative: the sums over
    // lanes and blocks must add up to the direct integral at every order.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> angle(0, Pi), height(-400, 400);
    for (int count : {1, 63, 64, 65, 300}) {
        SCOPED_TRACE(count);
        std::vector<Edge> half;
        OddHarmonics h(2001);
        for (int k = 0; k < count; ++k) {
            double x1 = angle(random), x2 = angle(random);
            if (x1 > x2) std::swap(x1, x2);
            const double v = height(random);
            half.push_back({x1, x2, v});
            h.AddPulse(x1, x2, v);
        }
        h.Finish();
        const std::vector<Edge> all = WholePeriod(half);
        for (int n : {1, 3, 5, 99, 101, 999, 1001, 1999, 2001}) {
            SCOPED_TRACE(n);
            // Period 2 pi: angles are times.
            const auto c = Fourier(all, 2 * Pi, n);
            EXPECT_NEAR(h.CosineCoefficient(n), c.a, 1e-9);
            EXPECT_NEAR(h.SineCoefficient(n), c.b, 1e-9);
        }
        // Half-wave symmetry leaves nothing at even orders.
        EXPECT_NEAR(Fourier(all, 2 * Pi, 2).Amplitude(), 0, 1e-9);
    }
}

TEST(OddHarmonics, EmptyAndZeroPulsesGiveNothing) {
    OddHarmonics h(5);
    h.AddPulse(0.5, 0.5, 100);  // no width
    h.AddPulse(0.2, 0.9, 0);    // no height
    h.Finish();
    for (int n = 1; n <= 5; n += 2) EXPECT_EQ(h.Amplitude(n), 0);
}

// A run of equal pulses one step apart, summed in closed form, against the
// same pulses one by one and against the edge-by-edge integration: runs as
// long as a half period of 32767 slots, and the highest orders.
TEST(OddHarmonics, RunsAgreeWithTheirPulsesOneByOne) {
    struct Run {
        int slots;      // the half period's
        int first;      // slot index of the run's first pulse
        int count;
        double widthShare;  // of the slot
        double height;
    };
    for (const Run& run : {Run{32767, 0, 32767, 0.3, 300}, Run{32767, 1000, 5000, 0.9, -50},
                           Run{200, 10, 40, 1.0, 311}, Run{3, 0, 3, 0.5, 1},
                           Run{1000, 250, 500, 0.001, 7}}) {
        SCOPED_TRACE(std::to_string(run.slots) + " " + std::to_string(run.count));
        const double step = Pi / run.slots;
        const double width = run.widthShare * step;
        OddHarmonics closed(2001);
        OddHarmonics single(2001);
        std::vector<Edge> half;
        const double from = run.first * step + (step - width) / 2;
        closed.AddRun(from, width, step, run.count, run.height);
        for (int k = 0; k < run.count; ++k) {
            const double start = (run.first + k) * step + (step - width) / 2;
            single.AddPulse(start, start + width, run.height);
            half.push_back({start, start + width, run.height});
        }
        closed.Finish();
        single.Finish();
        const std::vector<Edge> all = WholePeriod(half);
        // The figures agree to 1e-9 of the largest amplitude there is.
        double largest = 0;
        for (int n = 1; n <= 2001; n += 2) largest = std::max(largest, single.Amplitude(n));
        for (int n = 1; n <= 2001; n += 2) {
            EXPECT_NEAR(closed.CosineCoefficient(n), single.CosineCoefficient(n), 1e-9 * largest) << n;
            EXPECT_NEAR(closed.SineCoefficient(n), single.SineCoefficient(n), 1e-9 * largest) << n;
        }
        for (int n : {1, 3, 101, 1001, 2001}) {
            const auto c = Fourier(all, 2 * Pi, n);
            EXPECT_NEAR(closed.CosineCoefficient(n), c.a, 1e-9 * largest) << n;
            EXPECT_NEAR(closed.SineCoefficient(n), c.b, 1e-9 * largest) << n;
        }
    }
}

}  // namespace
