#include "fourier_transform.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace tesmora {

FourierTransform::FourierTransform(std::size_t size)
    : size_(size), turnReal_(size / 2), turnImaginary_(size / 2) {
    // One octant by the library's cosine and sine, the rest by symmetry: no
    // rounding builds up from one turn to the next.
    const std::size_t eighth = size / 8, quarter = size / 4;
    const double step = 2 * std::numbers::pi / static_cast<double>(size);
    for (std::size_t k = 0; k < size / 2; ++k) {
        if (k <= eighth) {
            turnReal_[k] = std::cos(step * static_cast<double>(k));
            turnImaginary_[k] = std::sin(step * static_cast<double>(k));
        } else if (k <= quarter) {  // 90 degrees less an angle of the octant
            turnReal_[k] = turnImaginary_[quarter - k];
            turnImaginary_[k] = turnReal_[quarter - k];
        } else {  // 90 degrees more
            turnReal_[k] = -turnImaginary_[k - quarter];
            turnImaginary_[k] = turnReal_[k - quarter];
        }
    }
}

void FourierTransform::Transform(double* re, double* im) const {
    const std::size_t n = size_;
    // The bit-reversed order first, then the butterflies from the shortest.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (std::size_t half = 1; half < n; half *= 2) {
        const std::size_t stride = n / (2 * half);
        for (std::size_t start = 0; start < n; start += 2 * half) {
            double* __restrict ar = re + start;
            double* __restrict ai = im + start;
            double* __restrict br = re + start + half;
            double* __restrict bi = im + start + half;
            for (std::size_t k = 0; k < half; ++k) {
                const double wr = turnReal_[k * stride], wi = turnImaginary_[k * stride];
                const double tr = br[k] * wr - bi[k] * wi;
                const double ti = br[k] * wi + bi[k] * wr;
                br[k] = ar[k] - tr;
                bi[k] = ai[k] - ti;
                ar[k] += tr;
                ai[k] += ti;
            }
        }
    }
}

}  // namespace tesmora
