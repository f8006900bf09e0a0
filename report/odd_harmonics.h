#pragma once

#include <cstddef>
#include <vector>

#include "phasor_block.h"

namespace tesmora {

// The odd harmonics 1, 3, 5 ... of a waveform with half-wave symmetry,
// f(t + T/2) = -f(t), made of rectangular pulses in its first half. Each
// pulse adds the exact Fourier integral of a rectangle, a closed form in its
// two edges; nothing is sampled. Even harmonics of such a waveform are 0.
//
// Memory is O(highest order) whatever the number of pulses: pulses are
// gathered in a small block, and each block is added into one sum per order.
class OddHarmonics {
public:
    // Orders 1, 3 ... up to highestOrder (1 at least).
    explicit OddHarmonics(int highestOrder);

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

private:

    void AddEdge(double angle, double height);
    void Flush();
    std::size_t Index(int order) const;

    int highestOrder_;
    std::size_t orders_;  // how many odd orders
    // Per order and lane: the sum of height * e^(i n angle) over the edges.
    std::vector<double> sumReal_;
    std::vector<double> sumImaginary_;
    // The block: each edge's current term and its step e^(2i angle). On
    // cache lines of their own: wherever the heap put this object, a vector
    // of the inner loop straddled two lines every other time, and the
    // harmonic loop took up to twice as long, depending on what the run
    // had allocated before (the paths of existing table files, say).
    alignas(64) double termReal_[BlockEdges];
    alignas(64) double termImaginary_[BlockEdges];
    alignas(64) double stepReal_[BlockEdges];
    alignas(64) double stepImaginary_[BlockEdges];
    std::size_t edges_ = 0;
    // Per order: what the runs add, beside the lanes.
    std::vector<double> runReal_;
    std::vector<double> runImaginary_;
    // The per-order sums of all lanes, made by Finish.
    std::vector<double> real_;
    std::vector<double> imaginary_;
};

}  // namespace tesmora
