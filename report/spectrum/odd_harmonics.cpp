#include "odd_harmonics.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "nonuniform_sum.h"
#include "phasor_block.h"

namespace tesmora {

OddHarmonics::OddHarmonics(int highestOrder, const ParallelRunner* runner)
    : highestOrder_(std::max(highestOrder, 1)),
      orders_(static_cast<std::size_t>((highestOrder_ + 1) / 2)),
      runner_(runner),
      // Only for edges summed as they come; kept ones have lanes per chunk at Finish.
      sumReal_(runner || orders_ > ChunkOrders ? 0 : orders_ * Lanes, 0.0),
      sumImaginary_(sumReal_.size(), 0.0),
      runReal_(orders_, 0.0),
      runImaginary_(orders_, 0.0) {}

void OddHarmonics::AddPulse(double fromAngle, double toAngle, double height) {
    if (height == 0 || toAngle <= fromAngle) return;
    // The integral of height * e^(i n angle) over the pulse is
    // height * (e^(i n to) - e^(i n from)) / (i n): one term per edge.
    AddEdge(toAngle, height);
    AddEdge(fromAngle, -height);
}

void OddHarmonics::AddRun(double fromAngle, double widthAngle, double stepAngle, int count,
                          double height) {
    if (height == 0 || widthAngle <= 0 || count < 1) return;
    const Run run{fromAngle, widthAngle, stepAngle, count, height};
    if (runner_) {
        keptRuns_.push_back(run);
        return;
    }
    for (std::size_t c = 0; c < Chunks(); ++c) AddRunToChunk(c, run);
}

void OddHarmonics::AddRunToChunk(std::size_t chunk, const Run& run) {
    // Pulse k covers a_k ... a_k + W with a_k = a_0 + k phi. Its edges give
    // h (e^(inW) - 1) e^(i n a_k); summed over k that is
    //   2i h sin(nW/2) sin(nR phi/2) / sin(n phi/2) e^(i n c),
    // c = a_0 + W/2 + (R - 1) phi/2 the run's middle. The four turns
    // e^(i n x) step by e^(2ix) from one odd order to the next, taken afresh
    // every few orders so that their rounding stays at a few units.
    const double halfWidth = run.widthAngle / 2;
    const double halfRun = run.count * run.stepAngle / 2;
    const double halfStep = run.stepAngle / 2;
    const double middle = run.fromAngle + halfWidth + (run.count - 1) * halfStep;
    const double angles[4] = {halfWidth, halfRun, halfStep, middle};
    std::complex<double> turn[4];
    std::complex<double> step[4];
    for (int a = 0; a < 4; ++a) step[a] = std::polar(1.0, 2 * angles[a]);
    constexpr std::size_t Fresh = 16;
    static_assert(ChunkOrders % Fresh == 0, "a chunk starts where the turns are taken afresh");
    const std::size_t last = std::min(orders_, (chunk + 1) * ChunkOrders);
    for (std::size_t k = chunk * ChunkOrders; k < last; ++k) {
        const double n = static_cast<double>(2 * k + 1);
        if (k % Fresh == 0) {
            for (int a = 0; a < 4; ++a) turn[a] = std::polar(1.0, n * angles[a]);
        } else {
            for (int a = 0; a < 4; ++a) turn[a] *= step[a];
        }
        const double sinStep = turn[2].imag();
        // sin(n R phi/2) / sin(n phi/2) tends to R cos(n R phi/2) / cos(n phi/2).
        const double kernel = std::abs(sinStep) > 1e-300 ? turn[1].imag() / sinStep
                                                           : run.count * turn[1].real() / turn[2].real();
        const double factor = 2 * run.height * turn[0].imag() * kernel;
        runReal_[k] -= factor * turn[3].imag();
        runImaginary_[k] += factor * turn[3].real();
    }
}

void OddHarmonics::AddEdge(double angle, double height) {
    if (runner_ || orders_ > ChunkOrders) {
        keptAngles_.push_back(angle);
        keptHeights_.push_back(height);
        return;
    }
    angle_[edges_] = angle;
    height_[edges_] = height;
    if (++edges_ == BlockEdges) Flush();
}

// The terms of orders n and n + 2 differ by the factor e^(2i angle).
void OddHarmonics::AddToChunk(std::size_t chunk, const double* angles, const double* heights, std::size_t count,
                              std::size_t limit, double* lanesReal, double* lanesImaginary) {
    const std::size_t first = chunk * ChunkOrders;  // order 2 first + 1
    const std::size_t orders = std::min({ChunkOrders, orders_ - first, limit});
    // On cache lines of their own: a vector of the inner loop that
    // straddled two lines made the harmonic loop up to twice as long.
    alignas(64) double termReal[BlockEdges];
    alignas(64) double termImaginary[BlockEdges];
    alignas(64) double stepReal[BlockEdges];
    alignas(64) double stepImaginary[BlockEdges];
    for (std::size_t e = 0; e < BlockEdges; ++e) {
        if (e >= count) {
            termReal[e] = termImaginary[e] = 0;  // zero terms stay zero
            stepReal[e] = 1;
            stepImaginary[e] = 0;
            continue;
        }
        const double x = first == 0 ? angles[e] : static_cast<double>(2 * first + 1) * angles[e];
        termReal[e] = heights[e] * std::cos(x);
        termImaginary[e] = heights[e] * std::sin(x);
        stepReal[e] = std::cos(2 * angles[e]);
        stepImaginary[e] = std::sin(2 * angles[e]);
    }
    phasor::AddBlock(orders, lanesReal, lanesImaginary, termReal,
                     termImaginary, stepReal, stepImaginary);
}

// Without a runner and with one chunk, the edges are summed as they come.
void OddHarmonics::Flush() {
    if (edges_ == 0) return;
    AddToChunk(0, angle_, height_, edges_, ChunkOrders, sumReal_.data(), sumImaginary_.data());
    edges_ = 0;
}

// Sum h e^(i (2k + 1) x) over the edges is sum (h e^(i x)) e^(i k 2x):
// orders k of points at 2x.
std::vector<std::complex<double>> OddHarmonics::FastSums() const {
    NonuniformSum sum(DirectOrders, orders_ - DirectOrders);
    for (std::size_t e = 0; e < keptAngles_.size(); ++e) {
        const double x = keptAngles_[e];
        // Not std::polar: a height may be negative.
        sum.Add(2 * x, {keptHeights_[e] * std::cos(x), keptHeights_[e] * std::sin(x)});
    }
    return sum.Sums();
}

void OddHarmonics::Finish() {
    if (finished_) return;
    finished_ = true;
    Flush();
    // Past the first DirectOrders odd orders, one NonuniformSum where it
    // costs less than summing the orders directly; the runs always directly.
    const std::size_t edges = keptAngles_.size();
    const bool fast = Chunks() > 1 && NonuniformSum::Pays(edges, orders_ - DirectOrders);
    real_.assign(orders_, 0.0);
    imaginary_.assign(orders_, 0.0);
    std::vector<std::complex<double>> fastSums;
    auto task = [&](std::size_t c) {
        if (c == Chunks()) {
            fastSums = FastSums();
            return;
        }
        if (!fast || c == 0) SumChunk(c, fast ? DirectOrders : ChunkOrders);
        for (const Run& run : keptRuns_) AddRunToChunk(c, run);
    };
    // Without a runner, with one chunk, everything is summed already.
    const std::size_t tasks = !runner_ && Chunks() == 1 ? 0 : Chunks() + (fast ? 1 : 0);
    if (runner_) {
        (*runner_)(tasks, task);
    } else {
        for (std::size_t t = 0; t < tasks; ++t) task(t);
    }
    keptAngles_ = {};
    keptHeights_ = {};
    keptRuns_ = {};
    // Summed as they came: the lanes are here (kept edges were summed by their chunks).
    const bool streamed = !sumReal_.empty();
    for (std::size_t k = 0; k < orders_; ++k) {
        if (fast && k >= DirectOrders) {
            real_[k] = fastSums[k - DirectOrders].real();
            imaginary_[k] = fastSums[k - DirectOrders].imag();
        } else if (streamed) {
            const std::complex<double> sum =
                phasor::LaneSum(sumReal_.data() + k * Lanes, sumImaginary_.data() + k * Lanes);
            real_[k] = sum.real();
            imaginary_[k] = sum.imag();
        }
        real_[k] += runReal_[k];
        imaginary_[k] += runImaginary_[k];
    }
}

// The kept edges at the first limit orders of one chunk, into orders that
// hold nothing yet (the runs have sums of their own).
void OddHarmonics::SumChunk(std::size_t chunk, std::size_t limit) {
    const std::size_t first = chunk * ChunkOrders;
    phasor::SumChunk(
        std::min({ChunkOrders, orders_ - first, limit}), keptAngles_.size(),
        [&](std::size_t b, std::size_t count, double* lanesReal, double* lanesImaginary) {
            AddToChunk(chunk, keptAngles_.data() + b, keptHeights_.data() + b, count, limit, lanesReal,
                       lanesImaginary);
        },
        [&](std::size_t k, std::complex<double> sum) {
            real_[first + k] = sum.real();
            imaginary_[first + k] = sum.imag();
        });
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
