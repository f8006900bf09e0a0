#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "parallel_runner.h"
#include "phasor_block.h"

namespace tesmora {

// The odd harmonics 1, 3, 5 ... of a waveform with half-wave symmetry,
// f(t + T/2) = -f(t), made of rectangular pulses in its first half. Each
// pulse adds the exact Fourier integral of a rectangle, a closed form in its
// two edges; nothing is sampled. Even harmonics of such a waveform are 0.
//
// The orders go in chunks of ChunkOrders, each chunk's first term taken
// afresh, so the chunks are independent. Each chunk is a direct sum: pulses
// go in blocks, and each block is added into one sum per order. With one
// chunk and no runner the blocks are summed as they come (memory O(H));
// otherwise the edges are kept (memory O(pulses)) and summed at Finish, a
// chunk at a time, or, where that costs less, the orders past DirectOrders
// all at once by a NonuniformSum (nonuniform_sum.h; docs/report.md gives
// the bound to which it agrees with the direct sum). Runs are summed in
// closed form for every order. With a runner the chunks and that sum run
// as its tasks, to the same bits whoever runs them.
class OddHarmonics {
public:
    // Orders 1, 3 ... up to highestOrder (1 at least).
    explicit OddHarmonics(int highestOrder, const ParallelRunner* runner = nullptr);

    // A pulse of the given height between two angles of the fundamental,
    // in radians (0 ... pi for the first half period).
    void AddPulse(double fromAngle, double toAngle, double height);

    // count pulses of the same height and width, the first from fromAngle,
    // each the next stepAngle after the one before: the pulses of equal
    // width in consecutive slots. Summed in closed form, a geometric series
    // per order, so the cost does not grow with count.
    void AddRun(double fromAngle, double widthAngle, double stepAngle, int count, double height);

    // The series f(t) = sum of a_n cos(n w t) + b_n sin(n w t), for odd
    // n <= highestOrder. Call Finish once all pulses are in; calling it
    // again is harmless.
    void Finish();
    double CosineCoefficient(int order) const;  // a_n
    double SineCoefficient(int order) const;    // b_n
    double Amplitude(int order) const;          // sqrt(a_n^2 + b_n^2)
    int HighestOrder() const { return highestOrder_; }

    // Edges side by side in lanes, so the inner loop runs on vectors.
    static constexpr std::size_t Lanes = phasor::Lanes;
    static constexpr std::size_t Groups = phasor::Groups;
    static constexpr std::size_t BlockEdges = phasor::BlockEdges;
    static constexpr std::size_t ChunkOrders = 512;  // odd orders; a multiple of AddRun's 16
    // Summed directly even where the rest is not: the lowest orders, whose
    // amplitudes the fast sum's error would weigh most against.
    static constexpr std::size_t DirectOrders = 64;

private:
    struct Run {
        double fromAngle, widthAngle, stepAngle;
        int count;
        double height;
    };

    void AddEdge(double angle, double height);
    void Flush();
    // Only its first limit orders, if fewer, into the lanes of the chunk's first order.
    void AddToChunk(std::size_t chunk, const double* angles, const double* heights, std::size_t count,
                    std::size_t limit, double* lanesReal, double* lanesImaginary);
    void SumChunk(std::size_t chunk, std::size_t limit);
    void AddRunToChunk(std::size_t chunk, const Run& run);
    std::size_t Chunks() const { return (orders_ + ChunkOrders - 1) / ChunkOrders; }
    std::size_t Index(int order) const;
    std::vector<std::complex<double>> FastSums() const;

    int highestOrder_;
    std::size_t orders_;  // how many odd orders
    const ParallelRunner* runner_;
    std::vector<double> keptAngles_;  // with a runner: every edge and run
    std::vector<double> keptHeights_;
    std::vector<Run> keptRuns_;
    // Per order and lane: the sum of height * e^(i n angle) over the edges
    // summed as they come.
    std::vector<double> sumReal_;
    std::vector<double> sumImaginary_;
    // The block's edges.
    double angle_[BlockEdges];
    double height_[BlockEdges];
    std::size_t edges_ = 0;
    // Per order: what the runs add, beside the lanes.
    std::vector<double> runReal_;
    std::vector<double> runImaginary_;
    // The per-order sums of all lanes, made by Finish.
    std::vector<double> real_;
    std::vector<double> imaginary_;
    bool finished_ = false;
};

}  // namespace tesmora
