#include "phasor_block.h"

namespace tesmora::phasor {

// The rounding of the repeated multiplication grows by about one unit in the
// last place per order, far below anything shown. Every array is distinct
// (restrict), so the lanes run as vectors.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
// Wider vectors where the processor has them, picked when the program loads.
__attribute__((target_clones("avx2", "default")))
#endif
void AddBlock(std::size_t orders, double* __restrict sumReal, double* __restrict sumImaginary,
              double* __restrict termReal, double* __restrict termImaginary,
              const double* __restrict stepReal, const double* __restrict stepImaginary) {
    for (std::size_t k = 0; k < orders; ++k) {
        double* __restrict accR = sumReal + k * Lanes;
        double* __restrict accI = sumImaginary + k * Lanes;
        for (std::size_t g = 0; g < Groups; ++g) {
            double* __restrict tr = termReal + g * Lanes;
            double* __restrict ti = termImaginary + g * Lanes;
            const double* __restrict sr = stepReal + g * Lanes;
            const double* __restrict si = stepImaginary + g * Lanes;
            for (std::size_t l = 0; l < Lanes; ++l) {
                accR[l] += tr[l];
                accI[l] += ti[l];
                const double r = tr[l] * sr[l] - ti[l] * si[l];
                const double i = tr[l] * si[l] + ti[l] * sr[l];
                tr[l] = r;
                ti[l] = i;
            }
        }
    }
}

std::complex<double> LaneSum(const double* real, const double* imaginary) {
    double re = 0, im = 0;
    for (std::size_t l = 0; l < Lanes; ++l) {
        re += real[l];
        im += imaginary[l];
    }
    return {re, im};
}

}  // namespace tesmora::phasor
