#include "nonuniform_sum.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tesmora {
namespace {

constexpr double Beta = 2.30 * NonuniformSum::Width;  // for a grid of twice the orders
constexpr std::size_t Pad = NonuniformSum::Width;

// In long double: in double, exp of an argument up to Beta in size is off
// by up to 3e-15, and the fitted polynomials would carry that error into
// every point alike, where it no longer averages out.
long double Kernel(long double t) {
    const long double inside = 1 - t * t;
    return inside > 0 ? std::exp(Beta * (std::sqrt(inside) - 1)) : 0.0L;
}

// Width kernel values at the grid steps i - Width/2 + d (i = 0 ... Width - 1)
// for an offset d in [0, 1): per step a Chebyshev series in z = 2d - 1,
// fitted at the Chebyshev points and summed by Clenshaw's rule (as powers
// of z the series lost two digits), so a point costs a few multiply-adds a
// step instead of an exponential and a square root.
constexpr int Degree = NonuniformSum::Width + 5;
struct KernelPolynomials {
    // coefficient[j][i]: of T_j(z) for step i.
    std::array<std::array<double, NonuniformSum::Width>, Degree + 1> coefficient{};
};

KernelPolynomials FitKernel() {
    constexpr int W = NonuniformSum::Width;
    constexpr int Points = Degree + 1;
    constexpr long double Pi = 3.141592653589793238462643383279502884L;
    KernelPolynomials k;
    for (int i = 0; i < W; ++i) {
        std::array<long double, Points> chebyshev{};
        for (int p = 0; p < Points; ++p) {
            const long double angle = Pi * (p + 0.5L) / Points;
            const long double value = Kernel((i - W / 2 + (std::cos(angle) + 1) / 2) * (2.0L / W));
            for (int j = 0; j < Points; ++j) {
                chebyshev[static_cast<std::size_t>(j)] += value * std::cos(j * angle) * (j == 0 ? 1.0L : 2.0L) / Points;
            }
        }
        for (int j = 0; j < Points; ++j) {
            k.coefficient[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] =
                static_cast<double>(chebyshev[static_cast<std::size_t>(j)]);
        }
    }
    return k;
}

const KernelPolynomials& Polynomials() {
    static const KernelPolynomials k = FitKernel();
    return k;
}

std::size_t GridFor(std::size_t count) {
    std::size_t size = 2 * static_cast<std::size_t>(NonuniformSum::Width);
    while (size < 2 * count) size *= 2;
    return size;
}

// Gauss-Legendre nodes and weights on (0, 1) of a rule of 2 Nodes on (-1, 1).
constexpr int Nodes = 32;
struct Quadrature {
    std::array<double, Nodes> node{}, weight{};
};

Quadrature GaussLegendre() {
    Quadrature q;
    const int n = 2 * Nodes;
    for (int i = 0; i < Nodes; ++i) {
        double x = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5));
        double derivative = 1;
        for (int iteration = 0; iteration < 100; ++iteration) {
            double p0 = 1, p1 = x;  // Legendre P0, P1, ... at x
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            derivative = n * (x * p1 - p0) / (x * x - 1);
            const double dx = p1 / derivative;
            x -= dx;
            if (std::fabs(dx) < 1e-16) break;
        }
        q.node[static_cast<std::size_t>(i)] = x;
        q.weight[static_cast<std::size_t>(i)] = 2 / ((1 - x * x) * derivative * derivative);
    }
    return q;
}

// 1 / (2 pi) as the sum of two doubles.
constexpr double InverseTwoPi = 0.15915494309189535;
constexpr double InverseTwoPiLow = -9.839338337591243e-18;

// a b = high + low exactly (Dekker's product: no fused multiply-add needed).
struct Product {
    double high, low;
};
Product TwoProduct(double a, double b) {
    constexpr double Split = 134217729.0;  // 2^27 + 1
    const double p = a * b;
    const double ta = Split * a, tb = Split * b;
    const double ah = ta - (ta - a), al = a - ah;
    const double bh = tb - (tb - b), bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

}  // namespace

NonuniformSum::NonuniformSum(std::size_t first, std::size_t count)
    : count_(count),
      centre_(static_cast<double>(first + count / 2)),
      transform_(GridFor(count)),
      toGrid_(static_cast<double>(transform_.Size()) / (2 * std::numbers::pi)),
      gridReal_(transform_.Size() + 2 * Pad, 0.0),
      gridImaginary_(transform_.Size() + 2 * Pad, 0.0) {}

void NonuniformSum::Add(double y, std::complex<double> c) {
    // Shifted so that the orders asked lie about 0: c e^(i centre y), the
    // angle centre y to twice the digits of a double (at the top orders a
    // plain product would be off by up to 1e-10 radians).
    const Product turn = TwoProduct(centre_, y);
    double cr = std::cos(turn.high), ci = std::sin(turn.high);
    const double r = cr - turn.low * ci;
    ci += turn.low * cr;
    cr = r;
    const double dr = c.real() * cr - c.imag() * ci, di = c.real() * ci + c.imag() * cr;
    // The place on the grid, as finely.
    const double size = static_cast<double>(transform_.Size());
    Product u = TwoProduct(y, size * InverseTwoPi);
    u.low += y * (size * InverseTwoPiLow);
    // Into [0, size): the sum can round (a negative place, or one past the
    // period), and what it drops goes into the low part.
    const double wrap = -size * std::floor(u.high / size);
    const double wrapped = u.high + wrap;
    const double back = wrapped - u.high;
    u.low += (u.high - (wrapped - back)) + (wrap - back);
    u.high = wrapped;
    const double from = std::ceil(u.high - Width / 2.0);
    const double d = (from - u.high) + Width / 2.0 - u.low;  // in [0, 1)
    const std::size_t at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(from) + static_cast<std::ptrdiff_t>(Pad));
    const KernelPolynomials& k = Polynomials();
    const double z = 2 * d - 1;
    // Clenshaw: b_j = c_j + 2 z b_(j+1) - b_(j+2), the sum c_0 + z b_1 - b_2.
    alignas(64) double value[Width];
    alignas(64) double later[Width] = {};
    for (int i = 0; i < Width; ++i) value[i] = k.coefficient[Degree][static_cast<std::size_t>(i)];
    for (int j = Degree - 1; j >= 1; --j) {
        const auto& row = k.coefficient[static_cast<std::size_t>(j)];
        for (int i = 0; i < Width; ++i) {
            const double b = row[static_cast<std::size_t>(i)] + 2 * z * value[i] - later[i];
            later[i] = value[i];
            value[i] = b;
        }
    }
    for (int i = 0; i < Width; ++i) value[i] = k.coefficient[0][static_cast<std::size_t>(i)] + z * value[i] - later[i];
    double* __restrict re = gridReal_.data() + at;
    double* __restrict im = gridImaginary_.data() + at;
    for (int i = 0; i < Width; ++i) {
        re[i] += dr * value[i];
        im[i] += di * value[i];
    }
}

std::vector<std::complex<double>> NonuniformSum::Sums() const {
    const std::size_t size = transform_.Size();
    std::vector<double> re(gridReal_.begin() + Pad, gridReal_.begin() + Pad + static_cast<std::ptrdiff_t>(size));
    std::vector<double> im(gridImaginary_.begin() + Pad, gridImaginary_.begin() + Pad + static_cast<std::ptrdiff_t>(size));
    for (std::size_t i = 0; i < Pad; ++i) {  // the ends wrap round the period
        re[size - Pad + i] += gridReal_[i];
        im[size - Pad + i] += gridImaginary_[i];
        re[i] += gridReal_[Pad + size + i];
        im[i] += gridImaginary_[Pad + size + i];
    }
    transform_.Transform(re.data(), im.data());
    // The kernel's transform at order m: alpha times the integral over
    // (-1, 1) of Kernel(t) cos(m alpha t), alpha its half width in radians.
    const Quadrature q = GaussLegendre();
    const double alpha = Width / 2.0 / toGrid_;
    const std::size_t reach = count_ / 2 + 1;
    std::vector<double> kernel(reach, 0.0);
    for (int j = 0; j < Nodes; ++j) {
        const double t = q.node[static_cast<std::size_t>(j)];
        const double scale = 2 * alpha * q.weight[static_cast<std::size_t>(j)] * static_cast<double>(Kernel(t));
        const double stepR = std::cos(alpha * t), stepI = std::sin(alpha * t);
        double turnR = 1, turnI = 0;
        for (std::size_t m = 0; m < reach; ++m) {
            // Stepped, and taken afresh every few orders.
            if (m % 64 == 0) {
                turnR = std::cos(static_cast<double>(m) * alpha * t);
                turnI = std::sin(static_cast<double>(m) * alpha * t);
            } else {
                const double r = turnR * stepR - turnI * stepI;
                turnI = turnR * stepI + turnI * stepR;
                turnR = r;
            }
            kernel[m] += scale * turnR;
        }
    }
    const double gridStep = 2 * std::numbers::pi / static_cast<double>(size);
    std::vector<std::complex<double>> sums(count_);
    const std::ptrdiff_t half = static_cast<std::ptrdiff_t>(count_ / 2);
    for (std::size_t k = 0; k < count_; ++k) {
        const std::ptrdiff_t m = static_cast<std::ptrdiff_t>(k) - half;
        const std::size_t cell = static_cast<std::size_t>(m < 0 ? m + static_cast<std::ptrdiff_t>(size) : m);
        const double factor = gridStep / kernel[static_cast<std::size_t>(m < 0 ? -m : m)];
        sums[k] = {re[cell] * factor, im[cell] * factor};
    }
    return sums;
}

}  // namespace tesmora
