#pragma once

#include <cstddef>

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

}  // namespace tesmora::phasor
