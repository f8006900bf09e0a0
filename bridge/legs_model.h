#pragma once

#include "legs_report.h"
#include "modulated_leg.h"

namespace tesmora {

// Leg A of a modulated bridge as the report reads it (report/ knows nothing
// of modulation/; this is where the two meet).
class ReportedLeg : public LegSource {
public:
    explicit ReportedLeg(const ModulatedLeg& leg) : leg_(leg) {}
    LegInterval Slot(int k) const override;

private:
    const ModulatedLeg& leg_;
};

// The voltages the report gives for a bridge, as sums of copies of leg A:
//   bipolar      V_AB = Udc (s_A - s_B) = 2 Udc s_A - Udc
//   unipolar     V_AB = Udc s_A(t) - Udc s_A(t - N slots)
//   three-phase  V_AN = Udc (2 s_A - s_B - s_C) / 3, and V_AB = Udc (s_A - s_B)
// and for every kind the pole voltage Udc s_A - Udc / 2.
LegsModel ModelOfLeg(const ModulatedLeg& leg);

}  // namespace tesmora
