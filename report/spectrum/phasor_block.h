#pragma once

#include <algorithm>
#include <complex>
#include <cstddef>
#include <vector>

namespace tesmora::phasor {

// A block of edges: Groups groups of Lanes each, laid out so that one order's
// lanes run as one vector.
inline constexpr std::size_t Lanes = 8;
inline constexpr std::size_t Groups = 8;
inline constexpr std::size_t BlockEdges = Lanes * Groups;

// For each of the orders in turn: adds every edge's term to that order's
// lane sums, then moves the term on to the next order by its step (one
// complex multiplication per edge and order instead of a sine and a
// cosine). sum* hold orders * Lanes values; term* and step* BlockEdges.
void AddBlock(std::size_t orders, double* __restrict sumReal, double* __restrict sumImaginary,
              double* __restrict termReal, double* __restrict termImaginary,
              const double* __restrict stepReal, const double* __restrict stepImaginary);

// One order's lanes added in turn, the first lane first.
std::complex<double> LaneSum(const double* real, const double* imaginary);

// A chunk of orders summed over kept edges, as both spectra sum theirs: the
// edges in blocks of BlockEdges in the order they came, each block added by
// addBlock(first edge, count, lanesReal, lanesImaginary) into lanes of the
// chunk's own (orders * Lanes each), then each order's lanes by LaneSum
// into put(k, sum). Nothing is shared, so any thread gets the same bits.
template <typename AddBlockOf, typename Put>
void SumChunk(std::size_t orders, std::size_t edges, AddBlockOf addBlock, Put put) {
    std::vector<double> lanesReal(orders * Lanes, 0.0), lanesImaginary(orders * Lanes, 0.0);
    for (std::size_t b = 0; b < edges; b += BlockEdges) {
        addBlock(b, std::min(BlockEdges, edges - b), lanesReal.data(), lanesImaginary.data());
    }
    for (std::size_t k = 0; k < orders; ++k) {
        put(k, LaneSum(lanesReal.data() + k * Lanes, lanesImaginary.data() + k * Lanes));
    }
}

}  // namespace tesmora::phasor
