#pragma once

#include <vector>

namespace tesmora {

// Selective harmonic elimination: a quarter-wave symmetric waveform with K
// switching angles 0 < a1 < ... < aK < 90 degrees, chosen so that some odd
// harmonics vanish and the fundamental has the asked amplitude.
//
// The level between the angles is L0 on (0, a1), L1 on (a1, a2), ... and
// the odd harmonics, normalized to Udc, are
//   b_n = 4 / (n pi) * (L0 + sum_k (L_k - L_(k-1)) cos(n a_k)).
// Two levels: L_k = s (-1)^k with s = +1 or -1 (the level just after 0).
// Three levels: L0 = 0, then +1 and 0 in turn (pulses of the fundamental's
// sign only).
struct SheProblem {
    int angles = 1;                 // K
    std::vector<int> eliminated;    // odd orders above 1, K - 1 of them
    int levels = 2;                 // 2 or 3
    double fundamental = 0;         // b1 = Usin / Udc
};

struct SheSolution {
    std::vector<double> angles;  // radians, ascending
    int startLevel = 1;          // L0: +1 or -1 for two levels, 0 for three
    double residual = 0;         // the largest |b_n - target| over the solved orders
};

// The K - 1 lowest odd orders above 1 that are not multiples of 3: the ones
// a three-phase bridge's line voltage keeps.
std::vector<int> DefaultEliminated(int angles);

// b_n of a solution, normalized to Udc (0 for even n).
double SheHarmonic(const SheSolution& solution, int order);

// The weighted THD of a solution in per cent: sqrt(sum (b_n / n)^2) / |b1|
// over the orders 2 ... highest.
double SheWthdPercent(const SheSolution& solution, int highest);

// Starting points tried per starting level: enough that at small K every
// solution is met (see the tests' grid scan), a fixed budget beyond.
int SheStarts(int angles);

// Every distinct solution found from SheStarts starting points by Newton's
// method, with a residual below 1e-12 and angles at least 1e-7 rad apart and
// from 0 and 90 degrees; sorted by starting level, then by their angles.
std::vector<SheSolution> SolveShe(const SheProblem& problem);

// Newton's method from one guess (continuation from a neighbour's solution):
// the solution it reaches, or an empty angle list.
SheSolution RefineShe(const SheProblem& problem, const std::vector<double>& guess, int startLevel);

// --modulation she and its options, as asked.
struct SheOptions {
    bool wanted = false;          // --modulation she
    int angles = 0;               // --angles K; 0: the divisions value N
    std::vector<int> eliminate;   // --eliminate; empty: DefaultEliminated
    int solution = 0;             // --she-solution; 0: the one with the lowest WTHD
    int levels = 2;               // --she-levels 2 or 3
};

// The angles solved for at most: beyond, the starts meet too little of the
// space to list every solution.
constexpr int MaxSheAngles = 12;

// One interval of b1 where solutions exist, its ends found to about 1e-6.
struct SheRange {
    double low = 0;
    double high = 0;
};

// Where solutions exist for the problem's orders, b1 from 0 to 4/pi: a
// search with a tenth of the starts at 64 amplitudes, each end then found by
// bisection, carrying the solutions from the side that has them.
std::vector<SheRange> SheSolvableRanges(SheProblem problem);

}  // namespace tesmora
