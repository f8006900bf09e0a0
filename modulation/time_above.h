#pragma once

#include <algorithm>
#include <cmath>

namespace tesmora {

// How long a smooth function stays above 0 on [a, b], and whether it gets
// there at all, with every crossing found: g(x) is smooth on [a, b] and
// |g''| <= bound there.
//
// Between two roots of g lies an extremum, where g' = 0; from there g can
// grow by at most bound (b - a)^2 / 2 up to either end. So where both ends
// are farther from 0 than that, g has no root (ends of one sign) or exactly
// one (ends of opposite signs); elsewhere the interval is halved. Only a
// touch of 0 needs the halving to go deep, and it ends at MinLength.
namespace time_above {

// Below this length (of a slot, the unit the callers use) an interval is
// not halved again: what is left of it counts as its ends say.
constexpr double MinLength = 1e-14;
// The root of a single crossing is found to this width, or where |g| is
// this small (the carrier's slope is at least 2 a slot, r's far less).
constexpr double RootWidth = 1e-15;
constexpr double RootValue = 1e-15;

// The one root of g in [a, b], whose ends have opposite signs: regula
// falsi with the Illinois step, and a halving whenever it stalls.
template <typename G>
double Root(const G& g, double a, double b, double ga, double gb) {
    if (ga == 0) return a;
    if (gb == 0) return b;
    int side = 0;
    for (int iteration = 0; iteration < 200 && b - a > RootWidth; ++iteration) {
        double x = (a * gb - b * ga) / (gb - ga);
        if (!(x > a && x < b) || iteration % 8 == 7) x = (a + b) / 2;
        const double gx = g(x);
        if (std::fabs(gx) <= RootValue) return x;
        if ((gx < 0) == (ga < 0)) {
            a = x;
            ga = gx;
            if (side == -1) gb /= 2;
            side = -1;
        } else {
            b = x;
            gb = gx;
            if (side == 1) ga /= 2;
            side = 1;
        }
    }
    return (a + b) / 2;
}

struct Split {
    double above = 0;
    double below = 0;
};

template <typename G>
void Measure(const G& g, double a, double b, double ga, double gb, double bound, bool monotonic, Split& out) {
    const double length = b - a;
    const bool simple = monotonic || std::min(std::fabs(ga), std::fabs(gb)) > bound * length * length / 2;
    if (simple || length < MinLength) {
        if (ga > 0 && gb > 0) {
            out.above += length;
        } else if (ga <= 0 && gb <= 0) {
            // A touch of 0 that could not be told apart from none.
            out.below += length;
        } else {
            const double x = Root(g, a, b, ga, gb);
            (ga > 0 ? out.above : out.below) += x - a;
            (ga > 0 ? out.below : out.above) += b - x;
        }
        return;
    }
    const double middle = a + length / 2;
    const double gm = g(middle);
    Measure(g, a, middle, ga, gm, bound, false, out);
    Measure(g, middle, b, gm, gb, bound, false, out);
}

}  // namespace time_above

// The time g > 0 on [a, b] and the time it is not (their sum is b - a).
// ga and gb are g at the ends, as they are inside the interval. A g known
// to be monotonic there has one root at most, and needs no halving.
template <typename G>
time_above::Split TimeAbove(const G& g, double a, double b, double ga, double gb, double bound,
                            bool monotonic = false) {
    time_above::Split split;
    if (b > a) time_above::Measure(g, a, b, ga, gb, bound, monotonic, split);
    return split;
}

// Whether g > 0 somewhere on [a, b]: between its ends g lies at most
// bound (b - a)^2 / 8 above the straight line through them.
template <typename G>
bool RisesAbove(const G& g, double a, double b, double ga, double gb, double bound) {
    if (ga > 0 || gb > 0) return true;
    const double length = b - a;
    if (std::max(ga, gb) + bound * length * length / 8 <= 0 || length < 1e-9) return false;
    const double middle = a + length / 2;
    const double gm = g(middle);
    return RisesAbove(g, a, middle, ga, gm, bound) || RisesAbove(g, middle, b, gm, gb, bound);
}

}  // namespace tesmora
