// The edge spectrum's orders in chunks: every order against the closed form
// of one edge, e^(i n angle) worked out in long double here, up to the
// orders of the largest table; and the same bits whoever runs the chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <thread>
#include <vector>

#include "direct_sums.h"
#include "edge_spectrum.h"
#include "nonuniform_sum.h"
#include "odd_harmonics.h"

namespace {

using namespace tesmora;
using tesmora::testing::DirectSums;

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

// Enough edges and orders that the orders past the first go through the
// fast sum: every order against the direct sum in long double, a term
// stepped from the one before (fresh every 256 orders), and the same bits
// on any number of threads.
double SizeOf(const std::vector<std::pair<double, double>>& edges) {
    double sum = 0;
    for (const auto& e : edges) sum += std::fabs(e.second);
    return sum;
}

TEST(EdgeSpectrum, TheFastOrdersAreTheDirectSumsAndTheSameBitsOnAnyRunner) {
    const int highest = 4001;
    EdgeSpectrum alone(highest), shared(highest, &Backwards);
    OddHarmonics oddAlone(highest), oddShared(highest, &Backwards);
    std::vector<std::pair<double, double>> edges, half;  // angle, jump
    const int pulses = 8000;
    for (int k = 0; k < pulses; ++k) {
        const double a = 2 * std::numbers::pi * (k + 0.1 * std::sin(k)) / pulses;
        const double w = 0.0004 + 0.0002 * std::cos(7 * k);
        const double h = 1 + k % 3;
        alone.AddPulse(a, a + w, h);
        shared.AddPulse(a, a + w, h);
        edges.insert(edges.end(), {{a + w, h}, {a, -h}});
        if (a + w < std::numbers::pi) {
            oddAlone.AddPulse(a, a + w, 2);
            oddShared.AddPulse(a, a + w, 2);
            half.insert(half.end(), {{a + w, 2}, {a, -2}});
        }
    }
    alone.Finish();
    shared.Finish();
    oddAlone.Finish();
    oddShared.Finish();
    // Both through the fast sum past their first orders.
    ASSERT_TRUE(NonuniformSum::Pays(edges.size(), highest - EdgeSpectrum::DirectOrders));
    ASSERT_TRUE(NonuniformSum::Pays(half.size(), (highest + 1) / 2 - OddHarmonics::DirectOrders));
    const auto direct = DirectSums(edges, highest), directHalf = DirectSums(half, highest);
    double worst = 0, worstOdd = 0;
    for (int n = 1; n <= highest; ++n) {
        ASSERT_EQ(alone.Edges(n), shared.Edges(n)) << n;
        const std::complex<long double> e = direct[static_cast<std::size_t>(n)];
        worst = std::max(worst, std::hypot(alone.Edges(n).real() - static_cast<double>(e.real()),
                                           alone.Edges(n).imag() - static_cast<double>(e.imag())));
        if (n % 2 == 0) continue;
        ASSERT_EQ(oddAlone.CosineCoefficient(n), oddShared.CosineCoefficient(n)) << n;
        ASSERT_EQ(oddAlone.SineCoefficient(n), oddShared.SineCoefficient(n)) << n;
        // a_n = 2 Im / (pi n), b_n = -2 Re / (pi n); the error as a sum of edges.
        const std::complex<long double> o = directHalf[static_cast<std::size_t>(n)];
        const double scale = std::numbers::pi * n / 2;
        const double err = std::hypot(oddAlone.CosineCoefficient(n) * scale - static_cast<double>(o.imag()),
                                                 oddAlone.SineCoefficient(n) * scale + static_cast<double>(o.real()));
        worstOdd = std::max(worstOdd, err);
    }
    EXPECT_LT(worst, 2e-15 * SizeOf(edges));
    EXPECT_LT(worstOdd, 2e-15 * SizeOf(half));
}

}  // namespace
