#pragma once

#include <complex>
#include <vector>

#include "parallel_runner.h"
#include "report_figures.h"
#include "report_settings.h"

namespace tesmora {

// Z of the load at the angular frequency omega: R + j omega L, or with a
// capacitor j omega L + R / (1 + j omega R C).
std::complex<double> LoadImpedance(const Load& load, double omega);

// One harmonic of a voltage, V sin(n w t + phase), as the phasor V e^(j phase).
struct VoltageHarmonic {
    int order = 0;
    std::complex<double> phasor;
};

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
    // false: the filter rings faster than a bounded number of looks per
    // period can follow; the figures are then not the time domain's.
    bool followed = true;
    std::vector<double> low;
    std::vector<double> high;
};

// The steady state current of the load driven by the segments (see
// steady_state.h), exact for R-L and the L-C filter alike; the extremes of
// i - i1 inside a segment are found where its slope changes sign, with at
// most MaxLooks slopes looked at over the period.
constexpr long MaxLooks = 1L << 22;
// runner (may be null) shares the segments out over the cores.
CurrentTrace TraceSeriesLoad(const Load& load, const std::vector<Segment>& segments, double period,
                             std::complex<double> fundamental, int columns, const ParallelRunner* runner = nullptr);

// The same from a current's harmonics above the fundamental (phasors of
// the orders given, ascending) summed on a fine grid: for the loads whose
// current has no closed form here (with a capacitor).
CurrentTrace TraceFromHarmonics(std::complex<double> fundamental,
                                const std::vector<VoltageHarmonic>& harmonics, int columns);

// The load's current from the voltage's harmonics (order 1 first, then
// ascending: odd orders alone for a half-wave symmetric voltage, or all),
// each through Z(n w); its ripple and the trace for drawing from the
// voltage's segments over one period (exact), or without them from the
// harmonics. For any waveform the report describes this way.
ReportFigures::Current CurrentOf(const Load& load, double periodSeconds,
                                 const std::vector<VoltageHarmonic>& voltage,
                                 const std::vector<Segment>& onePeriod, int columns,
                                 const ParallelRunner* runner = nullptr);

}  // namespace tesmora
