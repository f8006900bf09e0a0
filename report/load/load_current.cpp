#include "load_current.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "report_figure.h"
#include "steady_state.h"

namespace tesmora {

std::complex<double> LoadImpedance(const Load& load, double omega) {
    const std::complex<double> inductor(0, omega * load.henry);
    if (load.farad <= 0) return load.ohms + inductor;
    return inductor + load.ohms / std::complex<double>(1, omega * load.ohms * load.farad);
}

namespace {

// Widens the column that holds t to take in the value.
class Columns {
public:
    Columns(double period, int columns)
        : period_(period), low_(static_cast<std::size_t>(columns), INFINITY),
          high_(static_cast<std::size_t>(columns), -INFINITY) {}

    std::size_t Of(double t) const {
        const double c = std::floor(t / period_ * static_cast<double>(low_.size()));
        return static_cast<std::size_t>(std::clamp(c, 0.0, static_cast<double>(low_.size() - 1)));
    }
    double Start(std::size_t c) const { return period_ * static_cast<double>(c) / static_cast<double>(low_.size()); }
    int Count() const { return static_cast<int>(low_.size()); }
    void See(std::size_t c, double value) {
        low_[c] = std::min(low_[c], value);
        high_[c] = std::max(high_[c], value);
    }
    // Another's figures of the same columns taken in (a chunk's).
    void Take(const Columns& other) {
        for (std::size_t c = 0; c < low_.size(); ++c) {
            low_[c] = std::min(low_[c], other.low_[c]);
            high_[c] = std::max(high_[c], other.high_[c]);
        }
    }
    void Into(CurrentTrace& trace) {
        // A column no edge fell in is the value at its start, seen by its neighbour.
        for (std::size_t c = 0; c < low_.size(); ++c) {
            if (std::isfinite(low_[c])) continue;
            const std::size_t from = c == 0 ? low_.size() - 1 : c - 1;
            low_[c] = high_[c] = std::isfinite(high_[from]) ? high_[from] : 0.0;
        }
        trace.low = std::move(low_);
        trace.high = std::move(high_);
    }

private:
    double period_;
    std::vector<double> low_;
    std::vector<double> high_;
};

// One segment of the trace: the extremes of the ripple into high and low,
// the current's into the columns.
template <typename First, typename FirstSlope>
void TraceSegment(const Load& load, const SteadyState& state, std::size_t k, double period, double piece,
                  const First& first, const FirstSlope& firstSlope, Columns& drawing, double& high, double& low) {
    const int columns = drawing.Count();
    const double t0 = state.SegmentStart(k);
    const double t1 = state.SegmentEnd(k);
    // Without the mean, which only shifts the ripple: its digits stay.
    auto ripple = [&](double t) { return state.VaryingIn(k, t) - first(t); };
    auto see = [&](double t) {
        const double g = ripple(t);
        high = std::max(high, g);
        low = std::min(low, g);
    };
    see(t0);
    see(t1);
    auto current = [&](double t) { return state.CurrentIn(k, t); };
    for (std::size_t c = drawing.Of(t0); c <= drawing.Of(t1); ++c) {
        const double from = std::max(t0, drawing.Start(c));
        const double to = std::min(t1, c + 1 < static_cast<std::size_t>(columns) ? drawing.Start(c + 1) : period);
        if (to < from) continue;
        drawing.See(c, current(from));
        drawing.See(c, current(to));
    }
    // Where the slope of the ripple, or of the current itself (for the
    // drawing), changes sign inside the segment.
    const int parts = std::max(1, static_cast<int>(std::ceil((t1 - t0) / piece)));
    for (int which = 0; which < 2; ++which) {
        auto slope = [&](double t) { return state.SlopeIn(k, t) - (which == 0 ? firstSlope(t) : 0.0); };
        for (int p = 0; p < parts; ++p) {
            double a = t0 + (t1 - t0) * p / parts;
            double b = p + 1 == parts ? t1 : t0 + (t1 - t0) * (p + 1) / parts;
            double sa = slope(a);
            const double sb = slope(b);
            if ((sa > 0) == (sb > 0) || sa == 0 || sb == 0) continue;
            for (int step = 0; step < 64 && b - a > 0; ++step) {
                const double m = (a + b) / 2;
                if (m <= a || m >= b) break;
                const double sm = slope(m);
                if ((sm > 0) == (sa > 0)) {
                    a = m;
                    sa = sm;
                } else {
                    b = m;
                }
            }
            const double at = (a + b) / 2;
            if (which == 0) {
                see(at);
            } else {
                drawing.See(drawing.Of(at), current(at));
            }
        }
        // R-L: the current alone is monotonic in a segment.
        if (load.farad <= 0) break;
    }
}

}  // namespace

CurrentTrace TraceSeriesLoad(const Load& load, const std::vector<Segment>& segments, double period,
                             std::complex<double> fundamental, int columns, const ParallelRunner* runner) {
    CurrentTrace trace;
    if (segments.empty() || !(period > 0) || columns < 1) return trace;
    const SteadyState state(load, segments, period, runner);
    Columns drawing(period, columns);
    const double omega = 2 * std::numbers::pi / period;
    auto first = [&](double t) { return (fundamental * std::polar(1.0, omega * t)).imag(); };
    auto firstSlope = [&](double t) {
        return (fundamental * std::complex<double>(0, omega) * std::polar(1.0, omega * t)).imag();
    };
    // Finer than this, a segment could hide two turns of the fundamental's
    // slope, or of the filter's own.
    const double piece = std::min(period / 256, state.Turn() / 16);
    // A stiff filter (a resonance near 1e12 rad/s) would need billions.
    double looks = 0;
    for (std::size_t k = 0; k < state.Segments(); ++k) {
        looks += 2 * std::ceil((state.SegmentEnd(k) - state.SegmentStart(k)) / piece);
    }
    if (!(looks <= static_cast<double>(MaxLooks))) {
        trace.followed = false;
        return trace;
    }
    // The segments in fixed chunks over the cores, each with its own
    // extremes: the largest and the least are the same whoever finds them.
    constexpr std::size_t Chunk = 8192;
    const std::size_t chunks = (state.Segments() + Chunk - 1) / Chunk;
    std::vector<Columns> drawn(chunks, drawing);
    std::vector<double> highs(chunks, -INFINITY), lows(chunks, INFINITY);
    auto chunk = [&](std::size_t c) {
        for (std::size_t k = c * Chunk; k < std::min(state.Segments(), (c + 1) * Chunk); ++k) {
            TraceSegment(load, state, k, period, piece, first, firstSlope, drawn[c], highs[c], lows[c]);
        }
    };
    if (runner && chunks > 1) {
        (*runner)(chunks, chunk);
    } else {
        for (std::size_t c = 0; c < chunks; ++c) chunk(c);
    }
    double high = -INFINITY;
    double low = INFINITY;
    for (std::size_t c = 0; c < chunks; ++c) {
        high = std::max(high, highs[c]);
        low = std::min(low, lows[c]);
        drawing.Take(drawn[c]);
    }
    trace.ripplePeakToPeak = high - low;
    drawing.Into(trace);
    return trace;
}

CurrentTrace TraceFromHarmonics(std::complex<double> fundamental,
                                const std::vector<VoltageHarmonic>& harmonics, int columns) {
    CurrentTrace trace;
    if (columns < 1) return trace;
    Columns drawing(1.0, columns);
    const int highest = harmonics.empty() ? 1 : harmonics.back().order;
    // Sixteen points to a period of the highest order.
    const int points = std::max(2048, 16 * highest);
    double high = -INFINITY;
    double low = INFINITY;
    for (int p = 0; p < points; ++p) {
        const double x = 2 * std::numbers::pi * p / points;
        // e^(j n x) order by order: one multiplication by e^(j x) a step,
        // taken afresh now and then so that the rounding stays small.
        const std::complex<double> step = std::polar(1.0, x);
        std::complex<double> turn = step;
        int order = 1;
        double sum = 0;
        for (const VoltageHarmonic& h : harmonics) {
            if (h.order - order > 32) {
                turn = std::polar(1.0, h.order * x);
                order = h.order;
            }
            for (; order < h.order; ++order) turn *= step;
            sum += (h.phasor * turn).imag();
        }
        high = std::max(high, sum);
        low = std::min(low, sum);
        drawing.See(drawing.Of(static_cast<double>(p) / points), sum + (fundamental * step).imag());
    }
    trace.ripplePeakToPeak = harmonics.empty() ? 0.0 : high - low;
    drawing.Into(trace);
    return trace;
}

ReportFigures::Current CurrentOf(const Load& load, double periodSeconds,
                                 const std::vector<VoltageHarmonic>& voltage,
                                 const std::vector<Segment>& onePeriod, int columns,
                                 const ParallelRunner* runner) {
    ReportFigures::Current c;
    c.load = load;
    if (voltage.empty()) return c;
    const double omega = 2 * std::numbers::pi / periodSeconds;
    const std::complex<double> i1 = voltage.front().phasor / LoadImpedance(load, omega);
    c.fundamentalA = Clean(std::abs(i1));
    if (c.fundamentalA > 0) {
        double phase = std::arg(i1) * 180 / std::numbers::pi;
        if (phase < -179.999999) phase = 180;
        c.phaseDeg = Clean(phase);
    }
    std::vector<VoltageHarmonic> currents;
    // Each order against the fundamental as |Vn| / |V1| |Z1| / |Zn|: no
    // square of a current over- or underflows at an extreme R.
    const double v1 = std::abs(voltage.front().phasor);
    const std::complex<double> z1 = LoadImpedance(load, omega);
    double sum = 0;
    for (std::size_t k = 1; k < voltage.size(); ++k) {
        const int n = voltage[k].order;
        const std::complex<double> zn = LoadImpedance(load, n * omega);
        const std::complex<double> in = voltage[k].phasor / zn;
        currents.push_back({n, in});
        const double a = std::abs(in);
        HarmonicFigure figure{n, Clean(a), std::nullopt};
        if (v1 > 0) {
            const double ratio = std::abs(voltage[k].phasor) / v1 * (std::abs(z1) / std::abs(zn));
            sum += ratio * ratio;
            figure.percentOfFundamental = Clean(ratio * 100);
        }
        c.harmonics.push_back(figure);
    }
    if (v1 > 0) c.thdPercent = Clean(std::sqrt(sum) * 100);
    c.powerW = Clean(v1 * (v1 / std::abs(z1)) * (z1.real() / std::abs(z1)) / 2);
    CurrentTrace trace;
    auto finite = [](const CurrentTrace& t) {
        if (!std::isfinite(t.ripplePeakToPeak)) return false;
        for (std::size_t k = 0; k < t.low.size(); ++k) {
            if (!std::isfinite(t.low[k]) || !std::isfinite(t.high[k])) return false;
        }
        return true;
    };
    if (!onePeriod.empty()) trace = TraceSeriesLoad(load, onePeriod, periodSeconds, i1, columns, runner);
    if (onePeriod.empty() || !trace.followed || !finite(trace)) {
        // No time domain, one that overflows (an L-C filter whose R C or
        // L C is beyond the doubles' range) or one that rings too fast to
        // follow: from the harmonics, at most
        // the first 2001 orders, as a grid of 16 points an order costs.
        c.rippleExact = false;
        std::vector<VoltageHarmonic> first;
        for (const VoltageHarmonic& h : currents) {
            if (h.order <= 2001) first.push_back(h);
        }
        trace = TraceFromHarmonics(i1, first, columns);
    }
    c.ripplePeakToPeakA = Clean(trace.ripplePeakToPeak);
    c.low = std::move(trace.low);
    c.high = std::move(trace.high);
    return c;
}

}  // namespace tesmora
