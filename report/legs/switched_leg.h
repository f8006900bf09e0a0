#pragma once

#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

#include "legs_report.h"

namespace tesmora {

// A leg's command over one whole period as one sequence of edges, in
// slots from the period's start: where its level really changes, across
// slot boundaries too (a pulse that ends where the next slot's pulse starts
// is one pulse; a slot that starts on after one that ended off has a rising
// edge at the boundary, whatever the alignment).
struct LegCommand {
    int slots = 0;
    std::vector<double> edges;  // ascending, in [0, S); they alternate
    bool firstRising = true;    // edges[0] is a rising edge
    bool constantOn = false;    // no edge: on all the period (else off)
};
LegCommand CommandOf(const LegSource& leg, int slots);

// After each command edge both switches are off for the dead time. An edge
// that comes before the gap ends makes one gap until the dead time after
// it: the switch that was to turn on never does. In a gap the leg follows
// its current: on the positive rail while the current flows into the leg.
struct DeadGap {
    double from = 0;    // slots: the command edge that opens it
    double to = 0;      // may pass S (the gap wraps past the period's end)
    bool endsOn = false;  // the command's level after the gap
    int edges = 1;        // command edges inside: more than 1, a pulse is lost
};

// What stops a report with a dead time.
class DeadTimeProblem : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The dead time is no shorter than every on- and off-time: the gaps join
// into one and no switch ever turns on.
class DeadTimeCoversPeriod : public DeadTimeProblem {
public:
    using DeadTimeProblem::DeadTimeProblem;
};

// No periodic steady state of the gaps was found: no figure is given.
class DeadTimeUnsettled : public DeadTimeProblem {
public:
    using DeadTimeProblem::DeadTimeProblem;
};

// The gaps of the command in time order (the first opens at the first edge
// that no earlier gap covers). Raises DeadTimeCoversPeriod.
std::vector<DeadGap> GapsOf(const LegCommand& command, double deadSlots);

// What the leg does in one gap: it sits on the positive rail (high) or the
// negative one until its current reaches 0 at heldFrom, if it does before
// the gap ends; from there the diodes hold the current at 0 and the pole
// floats to heldLevel (a share of the rails: where the load's own voltage
// is 0).
struct GapRail {
    bool high = false;
    double heldFrom = 1e300;  // slots, in the gap's own count (from <= heldFrom)
    double heldLevel = 0.5;
    // Where the other legs change during the hold, the level from each
    // place on (slots, ascending, the first at heldFrom); empty: heldLevel.
    std::vector<std::pair<double, double>> heldSteps;
};

// The leg as it switches: the command outside the gaps, in gap g as
// rails[g] says. Every stretch it is on, slot by slot.
class SwitchedLeg : public LegSource {
public:
    SwitchedLeg(const LegCommand& command, const std::vector<DeadGap>& gaps, const std::vector<GapRail>& rails);
    LegInterval Slot(int k) const override;
    void Pulses(int k, std::vector<LegInterval>& out) const override;
    // The level at a time in slots (any real), and whether the leg's
    // current is held at 0 there.
    double LevelAt(double slot) const;
    bool HeldAt(double slot) const;

private:
    struct Stretch {
        double from, to, level;
    };
    int slots_ = 0;
    double base_ = 0;  // where stretches_ start counting
    std::vector<Stretch> stretches_;
    std::vector<Stretch> held_;
    std::vector<std::size_t> first_;  // per slot, into pieces_; S + 1 entries
    std::vector<LegInterval> pieces_;
};

}  // namespace tesmora
