#pragma once

#include "legs_report.h"
#include "header_options.h"
#include "modulated_leg.h"
#include "slot_table_header.h"

namespace tesmora {

// Leg A of a modulated bridge as the report reads it (report/ knows nothing
// of modulation/; this is where the two meet).
class ReportedLeg : public LegSource {
public:
    explicit ReportedLeg(const ModulatedLeg& leg) : leg_(leg) {}
    LegInterval Slot(int k) const override { return SlotOf(0, k); }
    LegInterval SlotOf(int source, int k) const override;

private:
    const ModulatedLeg& leg_;
};

// Leg A as the firmware plays back a slot header's values (timer counts, or
// microseconds, after the limits, or before them with unlimited): one
// value a slot is the on-time, centred or from the slot's start as the
// leg's alignment says; two are the on-times of the slot's halves, meeting
// in its middle. A count is a tick (prescaler / clock), two for one value a
// slot counted up and down; the slot is TOP counts.
class FlashedLeg : public LegSource {
public:
    FlashedLeg(const SlotTableHeader& table, const ModulatedLeg& leg, const HeaderOptions& options,
               bool unlimited = false);
    LegInterval Slot(int k) const override { return SlotOf(0, k); }
    // Legs with tables of their own are rows 1 and 2 of the header.
    LegInterval SlotOf(int source, int k) const override;
    double SlotSeconds() const { return slot_; }  // as played back; 0: no slot at all
    double ValueSeconds() const { return unit_; }  // one step of the values

private:
    const SlotTableHeader& table_;
    const ModulatedLeg& leg_;
    bool unlimited_;
    double unit_ = 1e-6;
    double slot_ = 0;
};

// The voltages the report gives for a bridge, as sums of copies of leg A:
//   bipolar      V_AB = Udc (s_A - s_B) = 2 Udc s_A - Udc
//   unipolar     V_AB = Udc s_A(t) - Udc s_A(t - N slots)
//   three-phase  V_AN = Udc (2 s_A - s_B - s_C) / 3, and V_AB = Udc (s_A - s_B)
// and for every kind the pole voltage Udc s_A - Udc / 2. When three phases
// have tables of their own, s_B and s_C are sources 1 and 2, not copies.
LegsModel ModelOfLeg(const ModulatedLeg& leg);
// The same voltages alone, without the figures of the table itself (its
// symmetry, its reference for the plot).
LegsModel VoltagesOfLeg(const ModulatedLeg& leg);

}  // namespace tesmora
