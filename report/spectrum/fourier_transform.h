#pragma once

#include <cstddef>
#include <vector>

namespace tesmora {

// An in-place complex FFT of a power-of-two size with the positive sign:
// X(m) = sum over l of x(l) e^(2 pi i m l / size). re and im hold size
// values each. Written here rather than taken from a library so that the
// page and the Windows build run the same code to the same bits.
class FourierTransform {
public:
    explicit FourierTransform(std::size_t size);  // a power of two, 2 at least
    std::size_t Size() const { return size_; }
    void Transform(double* re, double* im) const;

private:
    std::size_t size_;
    // e^(2 pi i k / size) for k < size / 2, each worked out directly.
    std::vector<double> turnReal_;
    std::vector<double> turnImaginary_;
};

}  // namespace tesmora
