// The polynomial cosine's error bound: its four parts worked out again from
// the constants (not only measured), then the bound against a long double
// reference over the angles of real tables and random ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <algorithm>

#include "polynomial_cosine.h"

namespace {

using tesmora::LibraryCosineErrorBound;
using tesmora::PiOver2High;
using tesmora::PiOver2Low;
using tesmora::PolynomialCosine;
using tesmora::PolynomialCosineErrorBound;
using tesmora::PolynomialCosineMaxAngle;
using tesmora::SineCoefficients;

using Long = long double;
const Long U = std::ldexp(1.0L, -53);

Long Gamma(int n) { return n * U / (1 - n * U); }

// (2j + 1)! in long double: exact, its odd part has fewer than 64 bits.
Long OddFactorial(int j) {
    Long f = 1;
    for (int k = 2; k <= 2 * j + 1; ++k) f *= k;
    return f;
}

TEST(PolynomialCosine, ProvedBoundCoversItsFourParts) {
    static_assert(sizeof(Long) > sizeof(double), "needs a wider long double");
    // The reduced argument y is monotone in a, so its ends bound it.
    const double yFirst = (PiOver2High - 0.0) + PiOver2Low;
    const double yLast = (PiOver2High - PolynomialCosineMaxAngle) + PiOver2Low;
    const Long y = 1.5708L;
    ASSERT_LE(std::fabs(yFirst), y);
    ASSERT_LE(std::fabs(yLast), y);

    // 1. The reduction: pi/2 split in two, then two roundings of size u |y|.
    const Long halfPi = 1.57079632679489661923132169163975144L;
    const Long splitError = std::fabs(static_cast<Long>(PiOver2High) + PiOver2Low - halfPi);
    ASSERT_LE(splitError, std::ldexp(1.0L, -62));  // as far as long double can tell
    const Long reduction = 2 * U * y + std::ldexp(1.0L, -62);

    // 2. The Lagrange remainder of the Taylor polynomial.
    Long power = 1;
    for (int k = 0; k < 23; ++k) power *= y;
    const Long truncation = power / (OddFactorial(11));

    // 3. and 4. Each coefficient is 1/(2j+1)! correctly rounded, and the
    // evaluation's roundings per term.
    Long coefficients = 0;
    Long evaluation = 0;
    for (int j = 0; j <= 10; ++j) {
        const Long factorial = OddFactorial(j);
        ASSERT_EQ(static_cast<Long>(static_cast<double>(factorial)), factorial)
            << "(2j+1)! is not a double for j = " << j;
        const Long c = SineCoefficients[static_cast<std::size_t>(j)];
        const Long sign = j % 2 == 0 ? 1 : -1;
        // c * factorial rounds once in long double: 2^-63 is its own slack.
        EXPECT_LE(std::fabs(c * factorial - sign), U + std::ldexp(1.0L, -63)) << "j = " << j;
        const Long term = std::pow(y, static_cast<Long>(2 * j + 1)) / factorial;
        coefficients += U * term;
        evaluation += Gamma(3 * j + 2) * std::fabs(c) * std::pow(y, static_cast<Long>(2 * j + 1));
    }
    // Rounded up for the long double arithmetic above, generously.
    const Long total = (reduction + truncation + coefficients + evaluation) * (1 + 1e-9L);
    EXPECT_LE(total, static_cast<Long>(PolynomialCosineErrorBound));
    EXPECT_GT(total, PolynomialCosineErrorBound / 2) << "the bound is far looser than its proof";
}

// |cos(a) - value| with long double's cos as the reference, which is good to
// about 2^-64 here.
Long ErrorOf(double value, double a) { return std::fabs(value - std::cos(static_cast<Long>(a))); }

TEST(PolynomialCosine, StaysWithinItsBoundOnTableAnglesAndRandomOnes) {
    constexpr double Pi = 3.1415926;
    const Long reference = std::ldexp(1.0L, -62);
    Long worst = 0;
    auto check = [&](double a) {
        const Long error = ErrorOf(PolynomialCosine(a), a);
        worst = std::max(worst, error);
        ASSERT_LE(error, PolynomialCosineErrorBound - reference) << "a = " << a;
        // The fallback's assumption about the C library, on the same angles.
        ASSERT_LE(ErrorOf(std::cos(a), a), LibraryCosineErrorBound - reference) << "a = " << a;
    };
    for (int n : {1, 3, 7, 200, 1000, 32767}) {
        for (int i = 0; i <= n; ++i) check((static_cast<double>(i) / n) * Pi);
    }
    std::mt19937_64 random(18);
    std::uniform_real_distribution<double> angle(0.0, PolynomialCosineMaxAngle);
    for (int k = 0; k < 300000; ++k) check(angle(random));
    check(PolynomialCosineMaxAngle);
    // What is seen is far inside what is proved (for the record).
    EXPECT_LT(worst, PolynomialCosineErrorBound / 2);
    std::printf("largest error seen: %.3Lg (bound %.3g)\n", worst, PolynomialCosineErrorBound);
}

TEST(PolynomialCosine, ComputesAtCompileTimeToo) {
    static_assert(PolynomialCosine(0.0) > 1 - 1e-15 && PolynomialCosine(0.0) <= 1.0);
    static_assert(PolynomialCosine(PiOver2High) < 1e-15 && PolynomialCosine(PiOver2High) > -1e-15);
    EXPECT_EQ(PolynomialCosine(PolynomialCosineMaxAngle) < -0.99999, true);
}

}  // namespace
