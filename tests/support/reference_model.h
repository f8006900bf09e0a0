#pragma once

// The three-phase references written out again from their definitions, for
// the tests to hold the modulation against: phase A of index m, with the
// clamps as the papers draw them.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "modulation_settings.h"

namespace tesmora::testing {

// Degrees in [0, 360).
inline double Turn(double degrees) { return degrees - 360 * std::floor(degrees / 360); }

// The rail a discontinuous reference clamps one phase to, from where that
// phase's angle (degrees after its zero crossing upwards) lies: 0 while not
// clamped. The intervals are closed at their start, so a jump belongs to
// the side after it.
inline double Clamp(ReferenceKind kind, double psiDeg, double phaseDeg) {
    const double x = Turn(phaseDeg);
    auto in = [x](double from, double to) { return x >= from && x < to; };
    if (kind == ReferenceKind::Dpwm3) {
        if (in(30, 60) || in(120, 150)) return 1;
        if (in(210, 240) || in(300, 330)) return -1;
        return 0;
    }
    const double psi = kind == ReferenceKind::Dpwm0 ? -30 : kind == ReferenceKind::Dpwm2 ? 30
                       : kind == ReferenceKind::Gdpwm ? psiDeg : 0;
    if (Turn(x - 90 - psi + 30) < 60) return 1;   // 60 degrees centred psi after the positive peak
    if (Turn(x - 270 - psi + 30) < 60) return -1;  // and after the negative one
    return 0;
}

// The reference at deg degrees, from sin and cos of that angle (so a scan
// can turn them step by step); psiDeg for gdpwm.
inline double ReferenceFromSinCos(ReferenceKind kind, double m, double s, double c, double deg, double psiDeg = 0) {
    const double across = std::numbers::sqrt3 / 2 * c;
    const double a = m * s;
    const double b = m * (-s / 2 - across);
    const double cc = m * (-s / 2 + across);
    const double high = std::max({a, b, cc}), low = std::min({a, b, cc});
    switch (kind) {
    case ReferenceKind::Sine: return a;
    case ReferenceKind::ThirdHarmonic: return a + m / 6 * (3 * s - 4 * s * s * s);
    case ReferenceKind::MinMax: return a - (high + low) / 2;
    case ReferenceKind::DpwmMin: return a - 1 - low;
    case ReferenceKind::DpwmMax: return a + 1 - high;
    case ReferenceKind::Dpwm0:
    case ReferenceKind::Dpwm1:
    case ReferenceKind::Dpwm2:
    case ReferenceKind::Dpwm3:
    case ReferenceKind::Gdpwm: {
        const double phases[3] = {a, b, cc};
        // Some phase is always clamped; where one window ends and the next
        // begins, deg - 120 and deg + 120 may round to either side, so the
        // angle is read again a hair later, where the jump belongs.
        for (const double nudge : {0.0, 1e-9}) {
            const double at[3] = {deg + nudge, deg + nudge - 120, deg + nudge + 120};
            for (int p = 0; p < 3; ++p) {
                const double rail = Clamp(kind, psiDeg, at[p]);
                if (rail != 0) return p == 0 ? rail : a + rail - phases[p];
            }
        }
        return NAN;
    }
    }
    return 0;
}

inline double ReferenceAtDegrees(ReferenceKind kind, double m, double deg, double psiDeg = 0) {
    const double theta = deg * std::numbers::pi / 180;
    return ReferenceFromSinCos(kind, m, std::sin(theta), std::cos(theta), deg, psiDeg);
}

inline double Reference(ReferenceKind kind, double m, double theta, double psiDeg = 0) {
    return ReferenceAtDegrees(kind, m, theta * 180 / std::numbers::pi, psiDeg);
}

}  // namespace tesmora::testing
