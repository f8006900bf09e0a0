#pragma once

#include <cstddef>
#include <vector>

#include "load_current.h"
#include "parallel_runner.h"
#include "report_settings.h"

namespace tesmora {

// The load's periodic steady state under a voltage that is constant between
// edges (segments over one period, the first starting at 0). Exact: between
// two edges the state is in closed form, an exponential for R-L, the 2x2
// state space (the inductor's current, the capacitor's voltage) for the L-C
// filter with R across C; one period maps the state at 0 onto itself.
//
// R-L is solved as its mean V0 / R plus a part driven by v - V0 that has no
// mean, in expm1 forms: the digits hold for any L / R, down to R = 0 (the
// pure inductor, whose mean current is then left out). A V0 below the
// rounding of the levels counts as 0.
// The load's state (the inductor's current; the capacitor's voltage for the
// L-C filter, else 0) after `seconds` under a constant level, exactly; held:
// the current is held at 0 by the bridge's diodes (the capacitor discharges
// through R).
struct LoadState {
    double current = 0;
    double capacitor = 0;
};
LoadState Advance(const Load& load, LoadState from, double level, double seconds, bool held = false);

class SteadyState {
public:
    // runner (may be null) shares the segments' exponentials out over the cores.
    SteadyState(const Load& load, const std::vector<Segment>& segments, double period,
                const ParallelRunner* runner = nullptr);

    // The current through L (through R when L = 0) at t in [0, period],
    // and its slope; at an edge the one after it.
    double Current(double t) const;
    double Slope(double t) const;
    // The segment that holds t, and the current's value and slope at t
    // inside segment k.
    std::size_t SegmentAt(double t) const;
    double CurrentIn(std::size_t k, double t) const;
    double SlopeIn(std::size_t k, double t) const;
    double VaryingIn(std::size_t k, double t) const;  // CurrentIn less Mean(), with all its digits
    // CurrentIn less the period's mean current V0 / R, whatever V0 is.
    double AlternatingIn(std::size_t k, double t) const;
    double SegmentStart(std::size_t k) const { return segments_[k].start; }
    // The whole state at t, as Advance takes it.
    LoadState StateAt(double t) const;
    double SegmentEnd(std::size_t k) const {
        return k + 1 < segments_.size() ? segments_[k + 1].start : period_;
    }
    std::size_t Segments() const { return segments_.size(); }
    // The part of the current that does not change in time (V0 / R for R-L).
    double Mean() const { return mean_; }
    // The shortest time in which the current's own slope can turn (the L-C
    // resonance), or the period.
    double Turn() const { return turn_; }

private:
    Load load_;
    std::vector<Segment> segments_;
    double period_;
    double mean_ = 0;
    double dc_ = 0;  // V0 / R
    double turn_ = 0;
    // Per segment: the state at its start (R-L: the current less its mean,
    // and the level less the mean voltage; L-C-R: the current and the
    // capacitor's voltage).
    std::vector<double> first_;
    std::vector<double> second_;
    std::vector<double> level_;
};

}  // namespace tesmora
