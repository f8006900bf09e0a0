// The fast sum over edges against the direct sum, worked out here in long
// double with a sine and a cosine per point and order: points anywhere on
// the line, complex weights, every order of several bands.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "nonuniform_sum.h"

namespace {

using namespace tesmora;

// n y reduced to (-pi, pi], exact to about 1e-19 whatever n: y cut into
// halves whose products with n a long double holds exactly, each reduced by
// 2 pi in three parts (the first two short enough that k times them is exact).
long double Turn(std::size_t n, double y) {
    constexpr long double C1 = 0x1.921fb544p+2L, C2 = 0x1.0b4611a6p-32L, C3 = 8.089064995183802929598738e-21L;
    const double split = 134217729.0 * y;
    const double high = split - (split - y), low = y - high;
    long double turn = 0;
    for (const double part : {high, low}) {
        const long double x = static_cast<long double>(n) * part;
        const long double k = std::nearbyint(x / (C1 + C2));
        turn += ((x - k * C1) - k * C2) - k * C3;
    }
    return turn;
}

struct Band {
    std::size_t points, first, count;
};

class NonuniformSumBand : public ::testing::TestWithParam<Band> {};

TEST_P(NonuniformSumBand, EveryOrderIsTheDirectSumToTheLastDigits) {
    const Band band = GetParam();
    std::mt19937_64 random(band.points * 31 + band.first);
    std::uniform_real_distribution<double> angle(-3.0, 12.0), weight(-2.0, 2.0);
    std::vector<double> y(band.points);
    std::vector<std::complex<double>> c(band.points);
    double sizes = 0;
    NonuniformSum sum(band.first, band.count);
    for (std::size_t j = 0; j < band.points; ++j) {
        y[j] = angle(random);
        c[j] = {weight(random), weight(random)};
        sizes += std::abs(c[j]);
        sum.Add(y[j], c[j]);
    }
    const std::vector<std::complex<double>> sums = sum.Sums();
    ASSERT_EQ(sums.size(), band.count);
    double worst = 0;
    for (std::size_t m = 0; m < band.count; ++m) {
        long double re = 0, im = 0;
        for (std::size_t j = 0; j < band.points; ++j) {
            const long double a = Turn(band.first + m, y[j]);
            re += c[j].real() * std::cos(a) - c[j].imag() * std::sin(a);
            im += c[j].real() * std::sin(a) + c[j].imag() * std::cos(a);
        }
        worst = std::max(worst, std::hypot(static_cast<double>(re - sums[m].real()), static_cast<double>(im - sums[m].imag())));
    }
    // Measured: 1e-16 of the sum of |c| with many points, 1.4e-15 with three.
    EXPECT_LT(worst, 2e-15 * sizes);
}

INSTANTIATE_TEST_SUITE_P(Bands, NonuniformSumBand,
                         ::testing::Values(Band{1, 1, 1}, Band{3, 0, 40}, Band{200, 65, 3001},
                                           Band{1000, 129, 1500}, Band{700, 100000, 257}));

}  // namespace
