#pragma once

#include "modulation_settings.h"

namespace tesmora {

// The reference of leg A as a function of the output's angle theta (radians,
// 2 pi a period), before any clipping; leg A's duty follows d = (1 + r) / 2.
// With x = index * sin(theta), and for three phases the three sines
// a = x, b = index * sin(theta - 120 deg), c = index * sin(theta - 240 deg):
//   sine            r = x                        (any kind)
//   third-harmonic  r = a + index / 6 * sin(3 theta)
//   min-max         r = a - (max(a,b,c) + min(a,b,c)) / 2
//   dpwm-min        r = a - 1 - min(a,b,c)        (the lowest phase on the negative rail)
//   dpwm-max        r = a + 1 - max(a,b,c)        (the highest phase on the positive rail)
//   dpwm1           r = a + 1 - max  when |max| >= |min|, else a - 1 - min
//                   (the phase of largest magnitude on its rail, 60 degrees about its peak)
// Every zero-sequence signal is the same for the three phases, so legs B and
// C follow r(theta - 120 deg) and r(theta - 240 deg).
class ReferenceSignal {
public:
    ReferenceSignal(ReferenceKind kind, double index) : kind_(kind), index_(index) {}

    double At(double theta) const;
    // The mean of r over [from, to] (from < to), exact to rounding: split
    // where the three phases change order (every 30 degrees), and a
    // Gauss-Legendre rule on each smooth piece.
    double Mean(double from, double to) const;

    double Index() const { return index_; }

private:
    ReferenceKind kind_;
    double index_;
};

}  // namespace tesmora
