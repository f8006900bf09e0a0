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
// Memory is O(H) whatever the number of pulses: pulses are gathered in a
// small block, and each block is added into one sum per order. The orders
// go in chunks of ChunkOrders, each chunk's first term taken afresh, so the
// chunks are independent: with a runner the edges are kept (memory O(E))
// and the chunks run as its tasks at Finish, to the same bits.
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

private:
    void AddEdge(double angle, double height);
    void Flush();
    // Adds one block of edges to the orders of one chunk.
    void AddToChunk(std::size_t chunk, const double* angles, const double* heights, std::size_t count);

    int highestOrder_;
    std::size_t orders_;
    const ParallelRunner* runner_;
    std::vector<double> sumReal_;  // per order and lane
    std::vector<double> sumImaginary_;
    double angle_[BlockEdges];
    double height_[BlockEdges];
    std::size_t edges_ = 0;
    std::vector<double> keptAngles_;  // with a runner: every edge
    std::vector<double> keptHeights_;
    std::vector<std::complex<double>> sums_;
};

// The amplitude, a_n and b_n of order n from Edges(n).
struct HarmonicTerm {
    double a = 0;  // cosine coefficient
    double b = 0;  // sine coefficient
    double Amplitude() const;
};
HarmonicTerm TermFromEdges(std::complex<double> edges, int order);

}  // namespace tesmora
