#pragma once

// An independent route to what the report says about a table: the widths by
// the equal-area formula, and the Fourier coefficients by integrating the
// whole period's pulse train edge by edge, both halves written out, with a
// sine and a cosine per edge and order. Nothing here comes from report/.

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace tesmora::testing {

// The widths as the table files hold them: (((Usin / Udc) / 2) / pi) / f
// times the cosine difference of the slot, pi to eight digits, rounded to
// the nearest microsecond, halves to even.
inline std::vector<int> TableWidths(int f, int n, int udc, int usin) {
    const double pi = 3.1415926;
    const double k = (((static_cast<double>(usin) / udc) / 2) / pi) / f;
    std::vector<int> widths;
    std::fesetround(FE_TONEAREST);
    for (int i = 1; i <= n; ++i) {
        const double w = k * (std::cos((i - 1.0) / n * pi) - std::cos(static_cast<double>(i) / n * pi));
        widths.push_back(static_cast<int>(std::nearbyint(w * 1e6)));
    }
    return widths;
}

struct Edge {
    double from, to, height;  // seconds, volts
};

// One whole period: a pulse of |Udc| with the width's sign in the middle of
// each slot, at most the slot wide, then the same negated half a period on.
inline std::vector<Edge> OnePeriod(int f, int udc, const std::vector<int>& widths) {
    const double period = 1.0 / std::abs(f);
    const double slot = period / (2.0 * widths.size());
    std::vector<Edge> pulses;
    for (int half = 0; half < 2; ++half) {
        for (std::size_t i = 0; i < widths.size(); ++i) {
            if (widths[i] == 0) continue;
            const double width = std::min(std::abs(widths[i]) * 1e-6, slot);
            const double centre = (i + 0.5) * slot + half * period / 2;
            const double height = std::abs(udc) * (widths[i] > 0 ? 1 : -1) * (half ? -1 : 1);
            pulses.push_back({centre - width / 2, centre + width / 2, height});
        }
    }
    return pulses;
}

struct Coefficients {
    double a, b;  // f(t) = sum a_n cos(n w t) + b_n sin(n w t)
    double Amplitude() const { return std::hypot(a, b); }
};

// (2/T) times the integral over the period of f cos(n w t) and f sin(n w t).
inline Coefficients Fourier(const std::vector<Edge>& pulses, double period, int n) {
    const double w = 2 * std::numbers::pi / period;
    Coefficients c{0, 0};
    for (const Edge& p : pulses) {
        c.a += p.height * (std::sin(n * w * p.to) - std::sin(n * w * p.from)) / (n * w);
        c.b += p.height * (std::cos(n * w * p.from) - std::cos(n * w * p.to)) / (n * w);
    }
    c.a *= 2 / period;
    c.b *= 2 / period;
    return c;
}

// The RMS over one period, from the square of each pulse.
inline double Rms(const std::vector<Edge>& pulses, double period) {
    double sum = 0;
    for (const Edge& p : pulses) sum += p.height * p.height * (p.to - p.from);
    return std::sqrt(sum / period);
}

}  // namespace tesmora::testing
