#include "edge_spectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "phasor_block.h"

namespace tesmora {

EdgeSpectrum::EdgeSpectrum(int highestOrder)
    : highestOrder_(std::max(highestOrder, 1)),
      orders_(static_cast<std::size_t>(highestOrder_)),
      sumReal_(orders_ * Lanes, 0.0),
      sumImaginary_(orders_ * Lanes, 0.0) {}

void EdgeSpectrum::AddPulse(double fromAngle, double toAngle, double height) {
    if (height == 0 || toAngle == fromAngle) return;
    AddEdge(toAngle, height);
    AddEdge(fromAngle, -height);
}

void EdgeSpectrum::AddEdge(double angle, double height) {
    // The term of order 1; each next order multiplies it by e^(i angle).
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    termReal_[edges_] = height * c;
    termImaginary_[edges_] = height * s;
    stepReal_[edges_] = c;
    stepImaginary_[edges_] = s;
    if (++edges_ == BlockEdges) Flush();
}

void EdgeSpectrum::Flush() {
    if (edges_ == 0) return;
    for (std::size_t e = edges_; e < BlockEdges; ++e) {
        termReal_[e] = termImaginary_[e] = 0;
        stepReal_[e] = 1;
        stepImaginary_[e] = 0;
    }
    edges_ = 0;
    phasor::AddBlock(orders_, sumReal_.data(), sumImaginary_.data(), termReal_, termImaginary_,
                     stepReal_, stepImaginary_);
}

void EdgeSpectrum::Finish() {
    Flush();
    sums_.assign(orders_, {0.0, 0.0});
    for (std::size_t k = 0; k < orders_; ++k) {
        double re = 0, im = 0;
        for (std::size_t l = 0; l < Lanes; ++l) {
            re += sumReal_[k * Lanes + l];
            im += sumImaginary_[k * Lanes + l];
        }
        sums_[k] = {re, im};
    }
}

std::complex<double> EdgeSpectrum::Edges(int order) const {
    return sums_[static_cast<std::size_t>(order - 1)];
}

double HarmonicTerm::Amplitude() const { return std::hypot(a, b); }

HarmonicTerm TermFromEdges(std::complex<double> edges, int order) {
    // a_n = (1/pi) integral f cos(n theta) = sum A (sin n x2 - sin n x1) / (pi n),
    // b_n = (1/pi) integral f sin(n theta) = sum A (cos n x1 - cos n x2) / (pi n).
    const double scale = 1.0 / (std::numbers::pi * order);
    return {edges.imag() * scale, -edges.real() * scale};
}

}  // namespace tesmora
