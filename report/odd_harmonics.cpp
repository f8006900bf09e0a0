#include "odd_harmonics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tesmora {

OddHarmonics::OddHarmonics(int highestOrder)
    : highestOrder_(std::max(highestOrder, 1)),
      orders_(static_cast<std::size_t>((highestOrder_ + 1) / 2)),
      sumReal_(orders_ * Lanes, 0.0),
      sumImaginary_(orders_ * Lanes, 0.0) {}

void OddHarmonics::AddPulse(double fromAngle, double toAngle, double height) {
    if (height == 0 || toAngle <= fromAngle) return;
    // The integral of height * e^(i n angle) over the pulse is
    // height * (e^(i n to) - e^(i n from)) / (i n): one term per edge.
    AddEdge(toAngle, height);
    AddEdge(fromAngle, -height);
}

void OddHarmonics::AddEdge(double angle, double height) {
    termReal_[edges_] = height * std::cos(angle);
    termImaginary_[edges_] = height * std::sin(angle);
    stepReal_[edges_] = std::cos(2 * angle);
    stepImaginary_[edges_] = std::sin(2 * angle);
    if (++edges_ == BlockEdges) Flush();
}

namespace {

// The terms of orders n and n + 2 differ by the factor e^(2i angle): one
// complex multiplication per edge and order instead of a sine and a cosine.
// Its rounding grows with the order by about one unit in the last place per
// step, far below anything shown. Every array is distinct (restrict), so the
// lanes run as vectors.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
// Wider vectors where the processor has them, picked when the program loads.
#define TESMORA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TESMORA_VECTOR_CLONES
#endif

TESMORA_VECTOR_CLONES
void AddBlock(std::size_t orders, double* __restrict sumReal, double* __restrict sumImaginary,
              double* __restrict termReal, double* __restrict termImaginary,
              const double* __restrict stepReal, const double* __restrict stepImaginary) {
    for (std::size_t k = 0; k < orders; ++k) {
        double* __restrict accR = sumReal + k * OddHarmonics::Lanes;
        double* __restrict accI = sumImaginary + k * OddHarmonics::Lanes;
        for (std::size_t g = 0; g < OddHarmonics::Groups; ++g) {
            double* __restrict tr = termReal + g * OddHarmonics::Lanes;
            double* __restrict ti = termImaginary + g * OddHarmonics::Lanes;
            const double* __restrict sr = stepReal + g * OddHarmonics::Lanes;
            const double* __restrict si = stepImaginary + g * OddHarmonics::Lanes;
            for (std::size_t l = 0; l < OddHarmonics::Lanes; ++l) {
                accR[l] += tr[l];
                accI[l] += ti[l];
                const double r = tr[l] * sr[l] - ti[l] * si[l];
                const double i = tr[l] * si[l] + ti[l] * sr[l];
                tr[l] = r;
                ti[l] = i;
            }
        }
    }
}

}  // namespace

void OddHarmonics::Flush() {
    if (edges_ == 0) return;
    for (std::size_t e = edges_; e < BlockEdges; ++e) {
        termReal_[e] = termImaginary_[e] = 0;  // zero terms stay zero
        stepReal_[e] = 1;
        stepImaginary_[e] = 0;
    }
    edges_ = 0;
    AddBlock(orders_, sumReal_.data(), sumImaginary_.data(), termReal_,
                            termImaginary_, stepReal_, stepImaginary_);
}

void OddHarmonics::Finish() {
    Flush();
    real_.assign(orders_, 0.0);
    imaginary_.assign(orders_, 0.0);
    for (std::size_t k = 0; k < orders_; ++k) {
        for (std::size_t l = 0; l < Lanes; ++l) {
            real_[k] += sumReal_[k * Lanes + l];
            imaginary_[k] += sumImaginary_[k * Lanes + l];
        }
    }
}

std::size_t OddHarmonics::Index(int order) const { return static_cast<std::size_t>(order / 2); }

// With half-wave symmetry both halves give the same integral for odd n:
// a_n = (4/T) * integral over the first half of f cos(n w t) dt, and the
// same with sin for b_n. Per pulse of height A from angle x1 to x2 that is
// (2A / (pi n)) * (sin n x2 - sin n x1) and (2A / (pi n)) * (cos n x1 - cos n x2).
double OddHarmonics::CosineCoefficient(int order) const {
    return 2.0 / (std::numbers::pi * order) * imaginary_[Index(order)];
}

double OddHarmonics::SineCoefficient(int order) const {
    return -2.0 / (std::numbers::pi * order) * real_[Index(order)];
}

double OddHarmonics::Amplitude(int order) const {
    return 2.0 / (std::numbers::pi * order) * std::hypot(real_[Index(order)], imaginary_[Index(order)]);
}

}  // namespace tesmora
