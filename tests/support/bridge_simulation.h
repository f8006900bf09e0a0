#pragma once

// A time-step simulation of a bridge, written apart from the report: the
// legs gated from the command with each turn-on delayed by the dead time,
// every switch ideal with its antiparallel diode, and an R-L load (a star
// of three for three phases), stepped from rest in steps of a few
// nanoseconds until it has settled. A step is cut where an edge or a gap's
// end falls in it: a gap lasts the dead time, not a whole number of steps.
// In a gap a leg's pole sits on the rail its own diode picks by the
// current's sign at that instant; a current that reaches 0 there stays 0
// (the diodes block) until a switch turns on.

#include <array>
#include <complex>
#include <vector>

#include "modulated_leg.h"
#include "report_settings.h"

namespace tesmora::testing {

// The current's harmonics 1 ... 7 as phasors of I sin(n w t + phase).
using SimulatedSpectrum = std::array<std::complex<double>, 8>;

// Every source's slots in turn (source p's slot k at p S + k), as the leg has them.
std::vector<LegSlot> SlotsOf(const ModulatedLeg& leg);

// The bridge of leg's kind driven by these slots (leg gives the kind, the
// period and Udc), its settled period's current out of leg A.
SimulatedSpectrum SimulateBridge(const ModulatedLeg& leg, const std::vector<LegSlot>& slots, const Load& load,
                                 double deadTime, double step);

}  // namespace tesmora::testing
