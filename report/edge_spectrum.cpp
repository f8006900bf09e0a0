#include "edge_spectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "phasor_block.h"

namespace tesmora {

EdgeSpectrum::EdgeSpectrum(int highestOrder, const ParallelRunner* runner)
    : highestOrder_(std::max(highestOrder, 1)),
      orders_(static_cast<std::size_t>(highestOrder_)),
      runner_(runner),
      sumReal_(orders_ * Lanes, 0.0),
      sumImaginary_(orders_ * Lanes, 0.0) {}

void EdgeSpectrum::AddPulse(double fromAngle, double toAngle, double height) {
    if (height == 0 || toAngle == fromAngle) return;
    AddEdge(toAngle, height);
    AddEdge(fromAngle, -height);
}

void EdgeSpectrum::AddEdge(double angle, double height) {
    if (runner_) {
        keptAngles_.push_back(angle);
        keptHeights_.push_back(height);
        return;
    }
    angle_[edges_] = angle;
    height_[edges_] = height;
    if (++edges_ == BlockEdges) Flush();
}

void EdgeSpectrum::AddToChunk(std::size_t chunk, const double* angles, const double* heights, std::size_t count) {
    const std::size_t first = chunk * ChunkOrders;  // order first + 1
    const std::size_t orders = std::min(ChunkOrders, orders_ - first);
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
        // The term of the chunk's first order; each next order multiplies
        // it by e^(i angle).
        const double c = std::cos(angles[e]);
        const double s = std::sin(angles[e]);
        stepReal[e] = c;
        stepImaginary[e] = s;
        if (first == 0) {
            termReal[e] = heights[e] * c;
            termImaginary[e] = heights[e] * s;
        } else {
            const double x = static_cast<double>(first + 1) * angles[e];
            termReal[e] = heights[e] * std::cos(x);
            termImaginary[e] = heights[e] * std::sin(x);
        }
    }
    phasor::AddBlock(orders, sumReal_.data() + first * Lanes, sumImaginary_.data() + first * Lanes, termReal,
                     termImaginary, stepReal, stepImaginary);
}

void EdgeSpectrum::Flush() {
    if (edges_ == 0) return;
    const std::size_t chunks = (orders_ + ChunkOrders - 1) / ChunkOrders;
    for (std::size_t c = 0; c < chunks; ++c) AddToChunk(c, angle_, height_, edges_);
    edges_ = 0;
}

void EdgeSpectrum::Finish() {
    Flush();
    if (runner_ && !keptAngles_.empty()) {
        // The same blocks in the same order as without a runner, a chunk a task.
        const std::size_t chunks = (orders_ + ChunkOrders - 1) / ChunkOrders;
        const std::size_t edges = keptAngles_.size();
        (*runner_)(chunks, [&](std::size_t c) {
            for (std::size_t from = 0; from < edges; from += BlockEdges) {
                AddToChunk(c, keptAngles_.data() + from, keptHeights_.data() + from, std::min(BlockEdges, edges - from));
            }
        });
        keptAngles_.clear();
        keptHeights_.clear();
    }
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
