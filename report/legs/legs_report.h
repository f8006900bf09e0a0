#pragma once

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "generate_tables.h"
#include "parallel_runner.h"
#include "report_figures.h"
#include "report_settings.h"

namespace tesmora {

// The report of a bridge whose legs switch in slots, for any switching
// pattern: the report reads one leg's pattern through LegSource and knows
// nothing of how it was made.
//
// A period T is cut into S equal slots; in slot k the leg's upper switch is
// on from on to off (fractions of the slot, 0 <= on <= off <= 1) and off for
// the rest. A voltage of the bridge is a sum of copies of that leg, each
// delayed by a whole number of slots and weighted in volts, plus a constant:
// V(t) = offset + sum of weight * s(t - delay Ts), s = 1 while on, else 0.
// Its spectrum is exact: the leg's pulses give one closed form per edge, and
// a delay of L slots multiplies order n by e^(i n 2 pi L / S).
struct LegInterval {
    double on = 0;
    double off = 0;
    bool clipped = false;  // the duty was held to 0 or 1 (over-modulation)
    // The leg's level while on: 1, or less where its current is held at 0
    // in a dead-time gap and its pole floats (see switched_leg.h).
    double height = 1;
    // The on-time before that holding, a fraction of the slot (below 0 or
    // above 1 where the reference left the rails); NaN: off - on.
    double demanded = std::numeric_limits<double>::quiet_NaN();
};

class LegSource {
public:
    virtual ~LegSource() = default;
    virtual LegInterval Slot(int k) const = 0;  // 0 <= k < S
    // Every stretch the leg is on in slot k, in order: a leg with a dead
    // time may have none, or more than one (an edge moved past its slot).
    virtual void Pulses(int k, std::vector<LegInterval>& out) const { out.assign(1, Slot(k)); }
    // Slot k of a leg with a pattern of its own (source 1, 2 ... of
    // LegsModel::sources; source 0 is Slot(k)).
    virtual LegInterval SlotOf(int source, int k) const { return source == 0 ? Slot(k) : LegInterval{}; }
    // Every stretch that source is on in slot k, as Pulses for source 0.
    virtual void PulsesOf(int source, int k, std::vector<LegInterval>& out) const {
        if (source == 0) {
            Pulses(k, out);
        } else {
            out.assign(1, SlotOf(source, k));
        }
    }
};

// One source of a leg with sources of their own, as a leg.
class SourceLeg : public LegSource {
public:
    SourceLeg(const LegSource& leg, int source) : leg_(leg), source_(source) {}
    LegInterval Slot(int k) const override { return leg_.SlotOf(source_, k); }

private:
    const LegSource& leg_;
    int source_;
};


struct LegTerm {
    double weightV = 0;
    int delaySlots = 0;
    int source = 0;  // whose pattern: 0 the leg's, else a leg with its own
};

struct LegVoltage {
    std::vector<LegTerm> terms;
    double offsetV = 0;
};

// Leg A (its copy without delay) drives the output with its weight's sign:
// -1 or 1.
double LegSign(const LegVoltage& output, int slots);

struct LegsModel {
    TableInputs inputs;
    int slots = 0;  // S
    // How many patterns the voltages are made of: 1, or 3 for three phases
    // whose legs are no whole number of slots apart. The widths, the area
    // and the symmetry are those of source 0; each source's current is the
    // output's, 360 / sources degrees later for each.
    int sources = 1;
    double periodSeconds = 0;
    ModulationFigures modulation;
    LegVoltage output;                     // the main figures describe this one
    LegVoltage pole;                       // one leg against the DC midpoint
    std::optional<LegVoltage> lineToLine;  // three phases
    double exactOnSeconds = 0;  // the leg's on-time over T that the reference asks, unclipped
    bool tableSymmetric = true;  // false: warn table_not_symmetric
    // The leg's level is symmetric about a quarter period, s(T/2 - t) = s(t):
    // slot N - 1 - k is slot k backwards (N = S / 2). The spectrum then needs
    // the edges of only one slot of each such pair.
    bool legMirrored = false;
    std::vector<std::pair<char, int>> legs;  // name and delay in slots, for the plot
    // Leg A's reference as a duty, (1 + r) / 2 held to [0, 1], at the middle
    // of each of LegsSketch::DutyColumns columns of the period; may be empty.
    std::vector<double> referenceDuty;
};

// What the plot draws of one period, at a bounded size: every segment of the
// output while there are at most MaxSlots slots, else the mean output per
// column; and the leg's duty (on-time / Ts) per column.
struct LegsSketch {
    static constexpr int MaxSlots = 400;
    static constexpr int Columns = 400;  // at least a slot each: the means do not beat
    static constexpr int DutyColumns = 600;

    struct Segment {
        double fromSeconds = 0;
        double toSeconds = 0;
        double levelV = 0;
    };
    bool everySlot = false;
    std::vector<Segment> segments;     // everySlot: the output's non-zero pieces
    std::vector<double> outputColumns;  // otherwise: the mean output per column, V
    std::vector<double> dutyColumns;    // leg A's duty per column
    std::vector<double> referenceDuty;  // what leg A's duty follows, per column
    std::vector<std::pair<char, double>> legs;  // name and delay as a share of T
    double levelMaxV = 0;               // the largest |level| the output takes
};

// Highest order: highestOrder, or 4N + 1 when 0; either way at least 3
// and at most MaxOrderFor(N). runner (may be null) spreads the harmonics'
// orders over the cores. One pass over the slots (memory O(H)); sketch may be
// null. With a dead time the leg's edges over the whole period are one
// sequence (see switched_leg.h); after each both switches are off for the
// dead time, and in that gap the leg sits on the rail its current picks.
// FirstOrder takes the current's fundamental from a first pass over the
// command; Exact (with an R-L or L-C-R load whose L > 0; otherwise
// FirstOrder) starts from there, solves the periodic steady state for the
// gaps' rails, takes each gap's rail from the sign of the solved current at
// the gap's start, and repeats until the rails no longer change (or come
// back to rails seen before: a cycle). The figures are of the output as it
// really switches. With a load (null: none) the current's figures are
// added. From where those passes end (they can swing, or settle on rails
// the circuit does not keep) the circuit is run forward until its periods
// repeat (gap_relaxation.h), and that period's rails are the report's.
// Three legs with patterns of their own (sources 3) each have their own
// gaps, their rails from their own currents into the star. The first-order
// model warns where its assumptions break. Raises DeadTimeCoversPeriod, or
// DeadTimeUnsettled where no steady state was found (switched_leg.h); one
// table shared by three legs needs the run forward to settle, within
// runForwardGaps gaps, since there the passes' fixed point can be one the
// circuit never reaches.
inline constexpr long RunForwardGaps = 1L << 21;
ReportFigures LegsReport(const LegsModel& model, const LegSource& leg, int highestOrder,
                         double deadTimeUs, LegsSketch* sketch = nullptr, const Load* load = nullptr,
                         DeadTimeModel deadTimeModel = DeadTimeModel::Exact,
                         const ParallelRunner* runner = nullptr, long runForwardGaps = RunForwardGaps);

}  // namespace tesmora
