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
//   gdpwm (psi)     the phase p whose sin(theta_p - psi) has the largest
//                   magnitude sits on the rail of that sine's sign s:
//                   r = a + s - p, so each phase is clamped for the 60 degrees
//                   centred psi after its peak
//   dpwm0, dpwm1, dpwm2   gdpwm at psi = -30, 0, +30 degrees (dpwm1: the
//                   phase of largest magnitude, 60 degrees about its peak)
//   dpwm3           the phase of middle magnitude sits on the rail of its
//                   sign: each phase clamped 30 to 60 degrees from its peak
// Every zero-sequence signal is the same for the three phases, so legs B and
// C follow r(theta - 120 deg) and r(theta - 240 deg).
//
// The discontinuous references (dpwm0 ... dpwm3, gdpwm) jump where the
// clamped phase changes. At a jump At gives one side by one rule: the side
// after theta (side > 0), or before it (side < 0); a sample at the start of
// a slot or of its second half reads the side that lies in that slot.
class ReferenceSignal {
public:
    // clampAngleDeg: gdpwm's psi in degrees (the others fix their own).
    ReferenceSignal(ReferenceKind kind, double index, double clampAngleDeg = 0);

    double At(double theta, int side = 1) const;
    // The mean of r over [from, to] (from < to), exact to rounding: split
    // where the three phases change order (every 30 degrees) and where r
    // jumps, and a Gauss-Legendre rule on each smooth piece. Where r sits
    // on a rail throughout, the mean is that rail exactly.
    double Mean(double from, double to) const;
    // Whether r(180 deg - theta) = r(theta); the shifted clamps break it.
    bool MirrorsQuarterPeriod() const;

    // The first angle after `left` where r may jump or bend: the next
    // multiple of 30 degrees (where the three phases change order) or the
    // next jump of a clamp off that grid. Between two of them r is smooth.
    double NextBreak(double left) const;
    // r at theta inside the smooth piece that holds pieceAt: at a piece's
    // end the side of a jump that lies in the piece.
    double InPiece(double theta, double pieceAt) const { return Value(theta, pieceAt); }
    // A bound on |d^2 r / d theta^2| inside any smooth piece: the pieces
    // are sinusoids of amplitude at most sqrt(3) |m|, or m sin + m/6 sin 3.
    double CurvatureBound() const { return 2.5 * (index_ < 0 ? -index_ : index_); }
    // And on |dr / d theta|: sqrt(3) |m|, or 1.5 |m| for the others.
    double SlopeBound() const { return 2 * (index_ < 0 ? -index_ : index_); }
    // How far an angle computed for a shifted leg may sit beside the break
    // it stands for (a few roundings of 2 pi).
    static constexpr double BreakRounding = 1e-12;

    double Index() const { return index_; }

private:
    // r at theta, with the clamped phase chosen as it is at selectAt.
    double Value(double theta, double selectAt) const;
    // The angle after `left` where r may next jump, above every multiple of
    // 30 degrees already in the pieces; none for the continuous ones.
    double NextJump(double left) const;

    ReferenceKind kind_;
    double index_;
    double shift_ = 0;  // psi of the clamps that follow the largest shifted phase
};

}  // namespace tesmora
