/*
 * Has a pattern's widths compensated for a dead time at one load, measures what that achieved, and
 * words the result for the header and stderr. CompensateTable does the work: it gets the moved
 * slots, then runs the report on the old and new tables at the given load and at four scaled ones.
 * The text functions only read the CompensatedTable it returns. CompensationComment picks the
 * scaled loads by position, so their order in CompensateTable's loop must match the indices it
 * uses.
 */
#include "compensated_table.h"

#include <cstdio>
#include <utility>

#include "legs_model.h"
#include "number_text.h"
#include "timer_rules.h"

namespace tesmora {
namespace {

// The orders the compensation is judged on, and so the band its reports need.
constexpr int LowestOrder = 3;
constexpr int HighestOrder = 13;

// Always shows the sign and keeps three significant digits: 0.01234 becomes +0.0123. The longest
// double in this form fits well within the 32 characters.
std::string Signed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.3g", v);
    return text;
}

// The report must have been made with a load, because current is dereferenced unchecked.
double HarmonicOf(const ReportFigures& r, int order) {
    for (const HarmonicFigure& h : r.current->harmonics) {
        if (h.order == order) return h.amplitudeV;
    }
    // An order the report does not list counts as 0 V.
    return 0;
}

// The load with its impedance scaled at every frequency, and then its L.
Load Scaled(Load load, double impedance, double inductance) {
    load.ohms *= impedance;
    load.henry *= impedance * inductance;
    // A capacitor's impedance goes as 1/C, so C is divided where R and L are multiplied: at
    // impedance 2, 10 ohm, 0.02 H and 1e-6 F become 20 ohm, 0.04 H and 5e-7 F. A C of 0 stays 0,
    // so a load without one stays without one.
    load.farad /= impedance;
    return load;
}

// Both tables with the dead time at this load, against the uncompensated
// table's V1 without it.
ReportFigures::Compensation::AtLoad FiguresAt(const ModulatedLeg& leg, const LegSource& compensated,
                                              double idealV1, double deadTimeUs, const Load& load,
                                              const ParallelRunner* runner) {
    const DeadTimeModel e = DeadTimeModel::Exact;
    // Both reports get the same load, dead time and highest order, so their figures differ only by
    // the table.
    const ReportFigures before =
        LegsReport(ModelOfLeg(leg), ReportedLeg(leg), HighestOrder, deadTimeUs, nullptr, &load, e, runner);
    const ReportFigures after =
        LegsReport(CompensatedModel(leg), compensated, HighestOrder, deadTimeUs, nullptr, &load, e, runner);
    ReportFigures::Compensation::AtLoad a;
    // Adding 0.0 turns a negative zero into a positive one, so that Signed prints +0 and not -0.
    a.fundamentalChangeV = after.fundamental.amplitudeV - idealV1 + 0.0;
    a.fundamentalChangeBeforeV = before.fundamental.amplitudeV - idealV1 + 0.0;
    a.fundamentalA = after.current->fundamentalA;
    a.fundamentalBeforeA = before.current->fundamentalA;
    // Steps through the odd orders 3, 5, ... 13, stopping sooner if the compensated table's report
    // ends lower.
    for (int n = LowestOrder; n <= std::min(HighestOrder, after.highestOrder); n += 2) {
        a.harmonics.push_back({n, HarmonicOf(before, n), HarmonicOf(after, n)});
    }
    return a;
}

}  // namespace

LegsModel CompensatedModel(const ModulatedLeg& leg) {
    LegsModel model = ModelOfLeg(leg);
    // Moved by a current out of phase with the voltage, the values need not mirror.
    model.legMirrored = false;
    return model;
}

double CompensatedDeadTimeUs(const HeaderOptions& header, bool timerTable, const TableInputs& inputs,
                             int valuesPerSlot, double askedUs) {
    if (!timerTable || header.target == TimerTarget::Generic) return askedUs;
    // The widths must suit the gap the timer will make, not the one asked for. The asked value
    // still stands when no timer comes out or its dead time is 0.
    const TimerOutcome made = MakeTimer(header, inputs, valuesPerSlot);
    return made.timer && made.timer->DeadTimeSeconds() > 0 ? made.timer->DeadTimeSeconds() * 1e6 : askedUs;
}

CompensatedTable CompensateTable(const ModulatedLeg& leg, double deadTimeUs, const Load& load,
                                 const ParallelRunner* runner) {
    CompensatedTable c;
    c.table = CompensateDeadTime(leg, deadTimeUs * 1e-6, load);
    c.deadTimeUs = deadTimeUs;
    c.load = load;
    ReportFigures::Compensation& f = c.figures;
    f.passes = c.table.passes;
    f.settled = c.table.settled;
    f.clippedSlots = c.table.clippedSlots;
    // In a settled table this is at most 0.1 ns, the loop's tolerance of 1e-10 s.
    f.lastMoveNs = c.table.lastMoveSeconds * 1e9;
    f.deadTimeUs = deadTimeUs;
    // SlotsLeg keeps a reference to the slots, so c.table.slots must not be replaced or resized
    // while it is in use.
    const SlotsLeg compensated(c.table.slots, leg.Slots());
    // With a dead time of 0 and no load this is the V1 the pattern was meant to give, the one
    // reference for all five loads.
    const double idealV1 = LegsReport(ModelOfLeg(leg), ReportedLeg(leg), HighestOrder, 0, nullptr, nullptr,
                                      DeadTimeModel::Exact, runner)
                               .fundamental.amplitudeV;
    f.asked = FiguresAt(leg, compensated, idealV1, deadTimeUs, load, runner);
    // The same current scaled (the gaps see the same signs), then another angle.
    for (const auto& [impedance, inductance] : {std::pair{0.5, 1.0}, {2.0, 1.0}, {1.0, 0.5}, {1.0, 2.0}}) {
        // The widths are not solved again: the same slots are measured at a load they were not
        // made for. Entries 0 to 3 are half impedance, double impedance, half L and double L.
        f.otherLoads.push_back(
            FiguresAt(leg, compensated, idealV1, deadTimeUs, Scaled(load, impedance, inductance), runner));
        f.otherLoads.back().impedanceScale = impedance;
        f.otherLoads.back().inductanceScale = inductance;
    }
    return c;
}

std::vector<std::string> CompensationArguments(const Load& load, double deadTimeUs, bool withDeadTime) {
    std::string text = "R=" + ExactNumberText(load.ohms) + ",L=" + ExactNumberText(load.henry);
    // A C of 0 means no capacitor and is left out of the argument.
    if (load.farad > 0) text += ",C=" + ExactNumberText(load.farad);
    std::vector<std::string> a{"--compensate-dead-time", "--load", text};
    if (withDeadTime) a.insert(a.end(), {"--dead-time", ExactNumberText(deadTimeUs)});
    return a;
}

namespace {

std::string LoadText(const Load& load) {
    std::string text = "R = " + NumberText(load.ohms) + " ohm, L = " + NumberText(load.henry) + " H";
    if (load.farad > 0) text += ", C = " + NumberText(load.farad) + " F";
    return text;
}

}  // namespace

std::vector<std::string> CompensationComment(const CompensatedTable& c) {
    const ReportFigures::Compensation& f = c.figures;
    std::vector<std::string> d{
        "Dead time: compensated for " + NumberText(c.deadTimeUs) + " us with the load " + LoadText(c.load) + ":",
        "          each value is moved so that the gaps, at that load's steady-state",
        "          current, give back what the dead time takes (" + std::to_string(f.passes) + " passes,",
        "          " + std::to_string(f.clippedSlots) + " slots it cannot make up in full)."};
    if (!f.settled) d.push_back("          NOT settled: the last pass still moved a value by " +
                                NumberText(f.lastMoveNs) + " ns.");
    // Against the uncompensated table's V1 without a dead time.
    d.push_back("          V1 moves by " + Signed(f.asked.fundamentalChangeV) + " V at this load (uncompensated " +
                Signed(f.asked.fundamentalChangeBeforeV) + " V); at half its current");
    // Current runs against impedance: half the current is entry 1, at twice the impedance, and
    // double the current is entry 0, at half of it.
    d.push_back("          " + Signed(f.otherLoads[1].fundamentalChangeV) + " V, at double " +
                Signed(f.otherLoads[0].fundamentalChangeV) + " V; with half its L " +
                Signed(f.otherLoads[2].fundamentalChangeV) + " V, with double " +
                Signed(f.otherLoads[3].fundamentalChangeV) + " V.");
    return d;
}

std::vector<std::string> FamilyCompensationComment(const CompensatedTable& c) {
    // Passes, clipped slots and V1 changes belong to a single row's table, so only the dead time
    // and the load are read here.
    return {"Dead time: each row compensated for " + NumberText(c.deadTimeUs) + " us with the load " +
                LoadText(c.load) + ":",
            "          its values moved so that the gaps, at that load's steady-state current,",
            "          give back what the dead time takes (each row's report tells how well)."};
}

std::vector<std::string> CompensationWarnings(const CompensatedTable& c) {
    const ReportFigures::Compensation& f = c.figures;
    std::vector<std::string> w;
    // A slot counts once even if both its values were held. This warning and the next are
    // independent: either, both or neither may be given.
    if (f.clippedSlots > 0) {
        w.push_back("--compensate-dead-time: " + std::to_string(f.clippedSlots) +
                    " slots would need a pulse below 0 or beyond the slot, or swing from pass to pass: they are "
                    "clipped at the slot's end (or a sliver inside it, where its edges' gaps come nearer) or held "
                    "where they swing, and the dead time is not made up in full in them");
    }
    if (!f.settled) {
        // An unsettled loop has used all its passes, so the count shown here is
        // CompensationMaxPasses.
        w.push_back("--compensate-dead-time: the widths did not settle in " + std::to_string(f.passes) +
                    " passes (the last moved a value by " + NumberText(f.lastMoveNs) +
                    " ns): the table written is the last pass's");
    }
    return w;
}

}  // namespace tesmora
