#pragma once

#include <array>
#include <cstddef>

namespace tesmora {

// A cosine for the angles of a table, 0 <= a <= 3.1415926, with a proved
// bound on its error. Plain arithmetic without branches or calls, so that a
// loop over many angles compiles to vector instructions. The C library's
// cos stays the reference: PulseWidths falls back to it wherever this
// bound could change a rounded width.
//
// cos(a) = sin(t) with t = pi/2 - a, |t| <= pi/2, and sin(t) is its Taylor
// polynomial up to t^21, evaluated by Horner's rule in z = t^2:
//   y = (PiOver2High - a) + PiOver2Low,   z = y * y,
//   q = c10;  q = q * z + c_j  for j = 9 ... 0,   result = y * q,
// with c_j = (-1)^j / (2j + 1)!. All operations are IEEE binary64, round to
// nearest, none fused (the core is built with -ffp-contract=off); u = 2^-53,
// gamma_n = n u / (1 - n u), Y = 1.5708 >= |y|.
//
// The error |result - cos(a)|, for the exact real cos of the double a, is
// at most the sum of four parts:
// 1. The reduction. PiOver2High + PiOver2Low is pi/2 within 2^-107. The
//    subtraction rounds once (it is exact by Sterbenz's lemma when
//    a >= PiOver2High / 2), the addition once: |y - t| <= 2 u Y + 2^-107,
//    and sin has slope at most 1.
// 2. The truncation. The Lagrange remainder of the Taylor polynomial of sin
//    of degree 22 (the t^22 term is 0) is at most Y^23 / 23! (every
//    derivative of sin is at most 1 in magnitude).
// 3. The coefficients. (2j + 1)! is exactly a double for j <= 10 (21! is
//    2^18 times an odd number below 2^53), so each c_j is one correctly
//    rounded division: |c_j - (-1)^j/(2j+1)!| <= u/(2j+1)!, in all at most
//    u sinh(Y).
// 4. The evaluation. z carries one rounding; Horner's step j rounds its
//    product and its sum; the last product rounds once more. Unrolled, the
//    term c_j y z^j meets at most 3j + 2 roundings, so the result is
//    sum_j c_j y z^j (1 + theta_j) with |theta_j| <= gamma_{3j+2}, and the
//    error is at most sum_j gamma_{3j+2} |c_j| Y^(2j+1).
// In numbers: 3.49e-16 + 1.26e-18 + 2.56e-16 + 7.85e-16 = 1.39e-15, below
// PolynomialCosineErrorBound (2^-49 = 1.78e-15). polynomial_cosine_test
// works the four parts out again from the constants below and checks the
// sum against the bound.
inline constexpr double PolynomialCosineErrorBound = 0x1p-49;

// What the fallback assumes of the C library's cos on the same range: at
// most 4 units in the last place of a value in [0.5, 1), where glibc, musl
// and mingw-w64 document or measure at most 1.
inline constexpr double LibraryCosineErrorBound = 0x1p-50;

// The largest angle the bound covers (a little more than 3.1415926).
inline constexpr double PolynomialCosineMaxAngle = 3.1415927;

inline constexpr double PiOver2High = 0x1.921fb54442d18p0;  // pi/2 rounded to a double
inline constexpr double PiOver2Low = 0x1.1a62633145c07p-54;  // pi/2 - PiOver2High, rounded

// c_j = (-1)^j / (2j + 1)!, j = 0 ... 10; each factorial is exact.
inline constexpr std::array<double, 11> SineCoefficients = {
    1.0,
    -1.0 / 6.0,
    1.0 / 120.0,
    -1.0 / 5040.0,
    1.0 / 362880.0,
    -1.0 / 39916800.0,
    1.0 / 6227020800.0,
    -1.0 / 1307674368000.0,
    1.0 / 355687428096000.0,
    -1.0 / 121645100408832000.0,
    1.0 / 51090942171709440000.0,
};

// cos(a) for 0 <= a <= PolynomialCosineMaxAngle, within
// PolynomialCosineErrorBound of the exact value.
constexpr double PolynomialCosine(double a) {
    const double y = (PiOver2High - a) + PiOver2Low;
    const double z = y * y;
    double q = SineCoefficients[10];
    for (int j = 9; j >= 0; --j) q = q * z + SineCoefficients[static_cast<std::size_t>(j)];
    return y * q;
}

}  // namespace tesmora
