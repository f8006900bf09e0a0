// The edge spectrum's orders in chunks: every order against the closed form
// of one edge, e^(i n angle) worked out in long double here, up to the
// orders of the largest table; and the same bits whoever runs the chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <thread>
#include <vector>

#include "edge_spectrum.h"
#include "odd_harmonics.h"

namespace {

using namespace tesmora;

// Runs the tasks backwards, two threads at a time: any order must do.
const ParallelRunner Backwards = [](std::size_t count, const std::function<void(std::size_t)>& task) {
    for (std::size_t k = count; k > 0; k -= std::min<std::size_t>(k, 2)) {
        std::thread other([&] { task(k - 1); });
        if (k >= 2) task(k - 2);
        other.join();
    }
};

TEST(EdgeSpectrum, EveryOrderUpToTheLargestTablesIsTheClosedForm) {
    const int highest = 131065;
    EdgeSpectrum s(highest);
    const long double from = 0.7318L, to = 2.9107L;
    s.AddPulse(static_cast<double>(from), static_cast<double>(to), 1.5);
    s.Finish();
    for (int n : {1, 2, 1024, 1025, 4095, 4096, 4097, 8193, 65536, 100001, highest}) {
        SCOPED_TRACE(n);
        const long double a = std::fmod(n * static_cast<long double>(static_cast<double>(to)), 2 * std::numbers::pi_v<long double>);
        const long double b = std::fmod(n * static_cast<long double>(static_cast<double>(from)), 2 * std::numbers::pi_v<long double>);
        const std::complex<double> expected(static_cast<double>(1.5L * (std::cos(a) - std::cos(b))),
                                            static_cast<double>(1.5L * (std::sin(a) - std::sin(b))));
        EXPECT_NEAR(s.Edges(n).real(), expected.real(), 1e-9);
        EXPECT_NEAR(s.Edges(n).imag(), expected.imag(), 1e-9);
    }
}

TEST(EdgeSpectrum, ARunnerGivesTheSameBits) {
    const int highest = 3 * static_cast<int>(EdgeSpectrum::ChunkOrders) + 17;
    EdgeSpectrum alone(highest), shared(highest, &Backwards);
    OddHarmonics oddAlone(highest), oddShared(highest, &Backwards);
    for (int k = 0; k < 300; ++k) {
        const double a = 0.01 * k + 0.003 * std::sin(k), w = 0.004 + 0.002 * std::cos(3 * k);
        alone.AddPulse(a, a + w, 1 + k % 3);
        shared.AddPulse(a, a + w, 1 + k % 3);
        oddAlone.AddPulse(a, a + w, 2);
        oddShared.AddPulse(a, a + w, 2);
        if (k % 50 == 0) {
            oddAlone.AddRun(a, w, 0.01, 7, 1);
            oddShared.AddRun(a, w, 0.01, 7, 1);
        }
    }
    alone.Finish();
    shared.Finish();
    oddAlone.Finish();
    oddShared.Finish();
    for (int n = 1; n <= highest; ++n) {
        ASSERT_EQ(alone.Edges(n), shared.Edges(n)) << n;
        if (n % 2 == 1) {
            ASSERT_EQ(oddAlone.CosineCoefficient(n), oddShared.CosineCoefficient(n)) << n;
            ASSERT_EQ(oddAlone.SineCoefficient(n), oddShared.SineCoefficient(n)) << n;
        }
    }
}

}  // namespace
