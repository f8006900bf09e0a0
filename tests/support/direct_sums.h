#pragma once

// The spectra's reference: sum over edges of jump * e^(i n angle) for
// n = 1 ... highest, directly in long double, each term stepped from the
// one before and taken afresh every 256 orders, for the tests to hold the
// chunked and the fast sums against.
#include <cmath>
#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

namespace tesmora::testing {

// edges: angle and jump; index n of the result is order n (0 is left 0).
inline std::vector<std::complex<long double>> DirectSums(const std::vector<std::pair<double, double>>& edges,
                                                         int highest) {
    std::vector<std::complex<long double>> sums(static_cast<std::size_t>(highest) + 1);
    for (const auto& [angle, jump] : edges) {
        const long double x = angle, stepR = std::cos(x), stepI = std::sin(x);
        long double r = 0, i = 0;
        for (int n = 1; n <= highest; ++n) {
            if (n % 256 == 1) {
                r = std::cos(n * x);
                i = std::sin(n * x);
            } else {
                const long double next = r * stepR - i * stepI;
                i = r * stepI + i * stepR;
                r = next;
            }
            sums[static_cast<std::size_t>(n)] += std::complex<long double>(jump * r, jump * i);
        }
    }
    return sums;
}

}  // namespace tesmora::testing
