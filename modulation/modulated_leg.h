#pragma once

#include <vector>

#include "generate_tables.h"
#include "modulation_settings.h"
#include "reference_signal.h"

namespace tesmora {

// The switching pattern of a bridge, one leg at a time.
//
// A period T = 1/|f| of the output is cut into S = 2N equal slots of
// Ts = T / S (the carrier period); slot k covers [k Ts, (k + 1) Ts). In each
// slot a leg's upper switch is on for one interval [on, off) and off for the
// rest of the slot, with 0 <= on <= off <= 1 in fractions of the slot
// (on == off: no pulse; 0 and 1: on for the whole slot). So the leg's level
// s(t), 1 while the upper switch is on and 0 otherwise, is a piecewise
// constant function with at most two edges a slot: rising at (k + on) Ts and
// falling at (k + off) Ts. Whatever is made of a pattern (the header, the
// CSV, the spectrum) starts from these intervals. With natural sampling a
// half slot's on-time is all the time r spends above the carrier in it,
// however many times they cross (a clamp's jump can make on-off-on), put
// together as the timer plays it: one pulse that meets the slot's middle.
//
// Leg A is computed; every other leg is a copy of it (Legs()):
//   bipolar      B = the complement of A (1 - s_A), the same slots
//   unipolar     B = A delayed by N slots (its reference is -r = r(theta - 180 deg))
//   three-phase  B = A delayed by S/3 slots, C by 2S/3, when 3 divides S
// A copy delayed by L slots has in slot k what A has in slot (k - L) mod S.
// When 3 does not divide S, legs B and C are no whole number of slots
// behind A: each has a table of its own (source 1 and 2), sampled from
// r(theta - 120 deg) and r(theta - 240 deg) in the same slots.
// The output is a sum of leg levels times Udc: V_AB = Udc (s_A - s_B) for
// the bridges, V_AN = Udc (2 s_A - s_B - s_C) / 3 for three phases.

// One slot of leg A.
struct LegSlot {
    double on = 0;   // the rising edge, a fraction of the slot
    double off = 0;  // the falling edge
    // The table's values as fractions of the slot: with one value a slot
    // values[0] = off - on; with two (the up- and down-counting halves of a
    // centred pulse) the on-time in the first half, 1/2 - on, and in the
    // second, off - 1/2.
    double values[2] = {0, 0};
    bool clipped = false;  // the reference left [-1, 1]: the duty was held to 0 or 1
    // The on-time the slot asks before that holding, a fraction of the slot
    // (may leave [0, 1]): (1 + r) / 2 of the sample or the mean, the halves'
    // sum; for natural sampling the on-time itself, or (1 + mean r) / 2
    // where r left [-1, 1].
    double demanded = 0;
};

// A leg that copies leg A, delayed by some slots, or its complement.
struct LegCopy {
    char name = 'A';
    int delaySlots = 0;
    bool complement = false;
    int source = 0;  // whose table: 0 leg A's, 1 and 2 the own tables of B and C
};

class ModulatedLeg {
public:
    // Needs N >= 1, f != 0 and Udc != 0 (the caller checks them). The index
    // is Usin / Udc for the bridges and 2 Usin / Udc for three phases; a
    // negative frequency runs the reference backwards in time, r(-theta),
    // as it does the classic table's widths.
    ModulatedLeg(const ModulationSettings& settings, const TableInputs& inputs);

    const ModulationSettings& Settings() const { return settings_; }
    const TableInputs& Inputs() const { return inputs_; }
    int Slots() const { return slots_; }
    int ValuesPerSlot() const;
    double Index() const { return index_; }  // m, with the sign of Usin / Udc
    double PeriodSeconds() const;
    double SlotSeconds() const;

    // Slot k of leg A (source 0), or of the table of its own that leg B or
    // C has (source 1, 2), 0 <= k < S.
    LegSlot Slot(int k, int source = 0) const;
    std::vector<LegCopy> Legs() const;
    // How many tables the legs need: 3 for three phases whose slots 3 does
    // not divide, else 1.
    int Sources() const;
    // r(theta) of leg A, before clipping.
    const ReferenceSignal& Reference() const { return reference_; }

    // Whether the table mirrors the reference's symmetry about the quarter
    // period (every reference has it): the values of slot k, read backwards,
    // are those of slot N - 1 - k. Regular sampling breaks it (the
    // samples lag the slot centres). Looks at up to 8192 slots.
    bool MirrorsQuarterPeriod() const;

    // A natural on-time this close to 0 or to its whole half (fractions of
    // a slot) is that end: r meets the carrier's peak there, as a clamped
    // phase hands over.
    static constexpr double CrossingTolerance = 1e-13;
    // A reference this far outside [-1, 1] counts as over-modulation.
    static constexpr double ClipTolerance = 1e-9;

private:
    struct NaturalPart {
        double above = 0;  // fractions of the slot
        bool clipped = false;
    };

    double AngleAt(int k, double fraction, int source) const;
    // Which way the angle runs in time: -1 for a negative frequency.
    int Forward() const;
    // How long r stays above a carrier running linearly from carrierFrom to
    // carrierTo over [from, to] of slot k, every crossing counted, and
    // whether r leaves [-1, 1] there.
    NaturalPart AboveCarrier(int k, int source, double from, double to, double carrierFrom,
                             double carrierTo) const;

    ModulationSettings settings_;
    TableInputs inputs_;
    int slots_;
    double index_;
    ReferenceSignal reference_;
};

}  // namespace tesmora
