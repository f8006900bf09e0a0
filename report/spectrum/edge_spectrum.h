#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "parallel_runner.h"
#include "phasor_block.h"

namespace tesmora {

// Every harmonic 1, 2 ... H of a periodic waveform made of rectangular
// pulses over one period (angles 0 ... 2 pi of the fundamental), with no
// symmetry assumed. Each pulse adds the exact Fourier integral of a
// rectangle, a closed form in its two edges; nothing is sampled.
//
// The orders go in chunks of ChunkOrders, each chunk's first term taken
// afresh, so the chunks are independent. Each chunk is a direct sum: edges
// go in blocks, and each block is added into one sum per order. With one
// chunk and no runner the blocks are summed as they come (memory O(H));
// otherwise the edges are kept (memory O(E)) and summed at Finish, a chunk
// at a time, or, where that costs less, the orders past DirectOrders all at
// once by a NonuniformSum (nonuniform_sum.h; docs/report.md gives the bound
// to which it agrees with the direct sum). With a runner the chunks and
// that sum run as its tasks, to the same bits whoever runs them.
class EdgeSpectrum {
public:
    explicit EdgeSpectrum(int highestOrder, const ParallelRunner* runner = nullptr);

    // A pulse of the given height between two angles (from < to, both in
    // one period or wrapping past it: the spectrum only sees the edges).
    void AddPulse(double fromAngle, double toAngle, double height);

    // Call once all pulses are in; calling it again is harmless.
    void Finish();
    int HighestOrder() const { return highestOrder_; }
    // The waveform's series is f = a0 + sum over n of a_n cos(n theta) +
    // b_n sin(n theta); Edges(n) is sum over edges of jump * e^(i n angle)
    // with the jumps of the pulses (+height at the end, -height at the
    // start), from which a_n = Im / (pi n), b_n = -Re / (pi n). Delaying the
    // waveform by phi multiplies Edges(n) by e^(i n phi), so copies of one
    // waveform combine without going over the pulses again.
    std::complex<double> Edges(int order) const;

    static constexpr std::size_t Lanes = phasor::Lanes;
    static constexpr std::size_t Groups = phasor::Groups;
    static constexpr std::size_t BlockEdges = phasor::BlockEdges;
    static constexpr std::size_t ChunkOrders = 1024;
    // Summed directly even where the rest is not: the lowest orders, whose
    // amplitudes the fast sum's error would weigh most against (it is
    // divided by the order).
    static constexpr std::size_t DirectOrders = 128;

private:
    void AddEdge(double angle, double height);
    void Flush();
    // Adds one block of edges to the orders of one chunk.
    // Only its first limit orders, if fewer, into the lanes of the chunk's first order.
    void AddToChunk(std::size_t chunk, const double* angles, const double* heights, std::size_t count,
                    std::size_t limit, double* lanesReal, double* lanesImaginary);
    void SumChunk(std::size_t chunk, std::size_t limit);

    int highestOrder_;
    std::size_t orders_;
    const ParallelRunner* runner_;
    std::vector<double> sumReal_;  // per order and lane, for edges summed as they come
    std::vector<double> sumImaginary_;
    double angle_[BlockEdges];
    double height_[BlockEdges];
    std::size_t edges_ = 0;
    std::vector<double> keptAngles_;  // with a runner: every edge
    std::vector<double> keptHeights_;
    std::vector<std::complex<double>> sums_;
    bool finished_ = false;
};

// The amplitude, a_n and b_n of order n from Edges(n).
struct HarmonicTerm {
    double a = 0;  // cosine coefficient
    double b = 0;  // sine coefficient
    double Amplitude() const;
};
HarmonicTerm TermFromEdges(std::complex<double> edges, int order);

}  // namespace tesmora
