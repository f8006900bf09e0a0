#pragma once

#include <complex>
#include <vector>

#include "report_settings.h"

namespace tesmora {

// Z of the load at the angular frequency omega: R + j omega L, or with a
// capacitor j omega L + R / (1 + j omega R C).
std::complex<double> LoadImpedance(const Load& load, double omega);

// A voltage that holds `level` from `start` to the next segment's start,
// over one period from 0 to the period.
struct Segment {
    double start = 0;  // seconds
    double level = 0;  // volts
};

// A current over one period: the largest peak-to-peak of i(t) - i1(t), i1
// its fundamental Im(fundamental * e^(j omega t)), and the lowest and highest
// i(t) in each of `columns` equal parts of the period, for drawing.
struct CurrentTrace {
    double ripplePeakToPeak = 0;
    std::vector<double> low;
    std::vector<double> high;
};

// The steady state current of an R-L load (C = 0) driven by the segments.
// Exact: between two edges the current is an exponential, solved in closed
// form; the extremes of i - i1 inside a segment are found where its slope
// changes sign.
CurrentTrace TraceSeriesLoad(const Load& load, const std::vector<Segment>& segments, double period,
                             std::complex<double> fundamental, int columns);

// The same from a current's harmonics (phasors of orders 3, 5 ... in
// harmonics[k] for order 2k + 3) summed on a fine grid: for the loads whose
// current has no closed form here (with a capacitor).
CurrentTrace TraceFromHarmonics(std::complex<double> fundamental,
                                const std::vector<std::complex<double>>& harmonics, int columns);

}  // namespace tesmora
