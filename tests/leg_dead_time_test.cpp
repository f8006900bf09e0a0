// Dead time in a bridge leg against the textbook average model: the leg's
// average error is a square wave of height td * fs * Udc against the
// current, whose odd harmonic h is 4 td fs Udc / (h pi).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "leg_dead_time.h"
#include "report_reference.h"

namespace {

using tesmora::LegPulse;
using tesmora::LegWithDeadTime;
using tesmora::testing::Edge;
using tesmora::testing::Fourier;

constexpr double Pi = std::numbers::pi;

// A leg switching S times a period T = 1 s, its duty in slot k the
// regular-sampled 0.5 + 0.5 m sin at the slot's middle, the pulse centred.
std::vector<LegPulse> SineLeg(int slots, double m, double phase = 0) {
    std::vector<LegPulse> pulses;
    const double ts = 1.0 / slots;
    for (int k = 0; k < slots; ++k) {
        const double middle = (k + 0.5) * ts;
        const double duty = 0.5 + 0.5 * m * std::sin(2 * Pi * middle + phase);
        pulses.push_back({middle - duty * ts / 2, middle + duty * ts / 2});
    }
    return pulses;
}

std::vector<Edge> Rectangles(const std::vector<LegPulse>& pulses, double udc) {
    std::vector<Edge> edges;
    for (const LegPulse& p : pulses) edges.push_back({p.on, p.off, udc});
    return edges;
}

TEST(LegDeadTime, AgreesWithTheAverageModel) {
    struct Case {
        int slots;
        double m, deadTime, currentPhase;
    };
    for (const Case& c : {Case{2000, 0.8, 2e-6, 0}, Case{4000, 0.9, 1e-6, -0.5}, Case{1000, 0.6, 5e-6, 0.3}}) {
        SCOPED_TRACE(c.slots);
        const double udc = 300;
        const std::vector<LegPulse> command = SineLeg(c.slots, c.m);
        auto current = [&](double t) { return std::sin(2 * Pi * t + c.currentPhase); };
        int lost = -1;
        const std::vector<LegPulse> real = LegWithDeadTime(command, c.deadTime, current, &lost);
        EXPECT_EQ(lost, 0);  // no duty near 0 or 1
        // The difference: command minus real, as the leg's voltage error.
        std::vector<Edge> error = Rectangles(real, udc);
        for (const LegPulse& p : command) error.push_back({p.on, p.off, -udc});
        const double fs = c.slots;  // per second, T = 1
        const double square = 4 * c.deadTime * fs * udc / Pi;
        for (int h : {1, 3, 5, 7, 9, 11}) {
            const auto e = Fourier(error, 1.0, h);
            EXPECT_NEAR(e.Amplitude(), square / h, 0.02 * square) << h;
            // Against the current: the error is -td fs Udc sign(i), so at
            // h = 1 it is the current's phase turned over.
            if (h == 1) {
                const double phase = std::atan2(e.a, e.b);
                EXPECT_NEAR(std::remainder(phase - c.currentPhase - Pi, 2 * Pi), 0, 0.02);
            }
        }
    }
}

TEST(LegDeadTime, EdgesMoveByTheCurrentsSignAndGapsAreLost) {
    const std::vector<LegPulse> command{{1.0, 2.0}, {2.5, 3.0}, {3.05, 4.0}, {5.0, 5.05}};
    // Out of the leg: rising edges late; into it: falling edges late.
    auto out = [](double) { return 1.0; };
    auto in = [](double) { return -1.0; };
    int lost = 0;
    auto a = LegWithDeadTime(command, 0.1, out, &lost);
    ASSERT_EQ(a.size(), 3u);  // the last pulse, shorter than the dead time, is lost
    EXPECT_DOUBLE_EQ(a[0].on, 1.1);
    EXPECT_DOUBLE_EQ(a[0].off, 2.0);
    EXPECT_EQ(lost, 0);
    auto b = LegWithDeadTime(command, 0.1, in, &lost);
    // 3.0 + 0.1 passes 3.05: the gap between the second and third is lost.
    ASSERT_EQ(b.size(), 3u);
    EXPECT_DOUBLE_EQ(b[1].on, 2.5);
    EXPECT_DOUBLE_EQ(b[1].off, 4.1);
    EXPECT_DOUBLE_EQ(b[2].off, 5.15);
    EXPECT_EQ(lost, 1);
    // No dead time: nothing moves.
    EXPECT_EQ(LegWithDeadTime(command, 0, out).size(), 4u);
}

}  // namespace
