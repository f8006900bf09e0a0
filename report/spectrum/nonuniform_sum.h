#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "fourier_transform.h"

namespace tesmora {

// S(n) = sum over points of c e^(i n y), for the orders n = first ... first
// + count - 1, without a term per point and order: each point is spread
// onto a grid of 2 to 4 times count by a compact kernel (the "exponential
// of a semicircle", exp(beta (sqrt(1 - t^2) - 1)), Width grid steps wide),
// one FFT takes the grid to the orders, and dividing by the kernel's own
// Fourier transform undoes the spreading. The cost is Width kernel values a
// point and one FFT, against count terms a point for the direct sum; each
// sum comes within about 1e-15 of the sum of |c| (docs/report.md gives the
// bound against the direct sum). The grid is O(count) whatever the number
// of points.
class NonuniformSum {
public:
    static constexpr int Width = 16;

    NonuniformSum(std::size_t first, std::size_t count);
    // Whether this costs less than the direct sum for so many points and
    // orders (measured: a point and an order about 0.12 ns directly, here
    // about 170 ns a point and 150 ns an order).
    static bool Pays(std::size_t points, std::size_t count) {
        return static_cast<double>(points) * static_cast<double>(count) > 1500.0 * static_cast<double>(points + count);
    }
    void Add(double y, std::complex<double> c);
    // S(first + m) at m. Call once all points are in.
    std::vector<std::complex<double>> Sums() const;

private:
    std::size_t count_;
    double centre_;  // the orders are shifted to centre_ + m, |m| <= count / 2
    FourierTransform transform_;
    double toGrid_;  // grid steps per radian
    std::vector<double> gridReal_;  // Width steps more at each end, folded by Sums
    std::vector<double> gridImaginary_;
};

}  // namespace tesmora
