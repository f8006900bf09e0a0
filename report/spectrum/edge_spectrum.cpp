#include "edge_spectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "nonuniform_sum.h"
#include "phasor_block.h"

namespace tesmora {

EdgeSpectrum::EdgeSpectrum(int highestOrder, const ParallelRunner* runner)
    : highestOrder_(std::max(highestOrder, 1)),
      orders_(static_cast<std::size_t>(highestOrder_)),
      runner_(runner),
      // Only for edges summed as they come; kept ones have lanes per chunk at Finish.
      sumReal_(runner || orders_ > ChunkOrders ? 0 : orders_ * Lanes, 0.0),
      sumImaginary_(sumReal_.size(), 0.0) {}

void EdgeSpectrum::AddPulse(double fromAngle, double toAngle, double height) {
    if (height == 0 || toAngle == fromAngle) return;
    AddEdge(toAngle, height);
    AddEdge(fromAngle, -height);
}

void EdgeSpectrum::AddEdge(double angle, double height) {
    if (runner_ || orders_ > ChunkOrders) {
        keptAngles_.push_back(angle);
        keptHeights_.push_back(height);
        return;
    }
    angle_[edges_] = angle;
    height_[edges_] = height;
    if (++edges_ == BlockEdges) Flush();
}

void EdgeSpectrum::AddToChunk(std::size_t chunk, const double* angles, const double* heights, std::size_t count,
                              std::size_t limit, double* lanesReal, double* lanesImaginary) {
    const std::size_t first = chunk * ChunkOrders;  // order first + 1
    const std::size_t orders = std::min({ChunkOrders, orders_ - first, limit});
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
    phasor::AddBlock(orders, lanesReal, lanesImaginary, termReal,
                     termImaginary, stepReal, stepImaginary);
}

// Without a runner and with one chunk, the edges are summed as they come.
void EdgeSpectrum::Flush() {
    if (edges_ == 0) return;
    AddToChunk(0, angle_, height_, edges_, ChunkOrders, sumReal_.data(), sumImaginary_.data());
    edges_ = 0;
}

void EdgeSpectrum::Finish() {
    if (finished_) return;
    finished_ = true;
    Flush();
    // Past the first DirectOrders orders, one NonuniformSum where it costs
    // less than summing the orders directly.
    const std::size_t chunks = (orders_ + ChunkOrders - 1) / ChunkOrders;
    const std::size_t edges = keptAngles_.size();
    const bool fast = chunks > 1 && NonuniformSum::Pays(edges, orders_ - DirectOrders);
    sums_.assign(orders_, {0.0, 0.0});
    std::vector<std::complex<double>> fastSums;
    auto task = [&](std::size_t c) {
        if (fast && c == 1) {
            NonuniformSum sum(DirectOrders + 1, orders_ - DirectOrders);
            for (std::size_t e = 0; e < edges; ++e) sum.Add(keptAngles_[e], keptHeights_[e]);
            fastSums = sum.Sums();
            return;
        }
        SumChunk(c, fast ? DirectOrders : ChunkOrders);
    };
    const std::size_t tasks = edges == 0 ? 0 : fast ? 2 : chunks;
    if (runner_) {
        (*runner_)(tasks, task);
    } else {
        for (std::size_t t = 0; t < tasks; ++t) task(t);
    }
    keptAngles_ = {};
    keptHeights_ = {};
    // Summed as they came: the lanes are here (kept edges were summed by their chunks).
    if (!sumReal_.empty()) {
        for (std::size_t k = 0; k < orders_; ++k) {
            sums_[k] = phasor::LaneSum(sumReal_.data() + k * Lanes, sumImaginary_.data() + k * Lanes);
        }
    }
    for (std::size_t k = DirectOrders; fast && k < orders_; ++k) sums_[k] = fastSums[k - DirectOrders];
}

// The kept edges at the first limit orders of one chunk.
void EdgeSpectrum::SumChunk(std::size_t chunk, std::size_t limit) {
    const std::size_t first = chunk * ChunkOrders;
    phasor::SumChunk(
        std::min({ChunkOrders, orders_ - first, limit}), keptAngles_.size(),
        [&](std::size_t b, std::size_t count, double* lanesReal, double* lanesImaginary) {
            AddToChunk(chunk, keptAngles_.data() + b, keptHeights_.data() + b, count, limit, lanesReal,
                       lanesImaginary);
        },
        [&](std::size_t k, std::complex<double> sum) { sums_[first + k] = sum; });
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
