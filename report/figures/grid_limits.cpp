#include "grid_limits.h"

#include <algorithm>
#include <cmath>

#include "report_figures.h"

namespace tesmora {
namespace {

// IEEE Std 1547-2018's odd orders in their ranges; an even order from 8 on
// takes the limit of its range.
double IeeeRange(int order) {
    if (order < 11) return 4.0;
    if (order < 17) return 2.0;
    if (order < 23) return 1.5;
    if (order < 35) return 0.6;
    return 0.3;
}

}  // namespace

std::optional<double> LimitOf(LimitsStandard standard, int order) {
    if (order < 2) return std::nullopt;
    if (standard == LimitsStandard::Ieee1547) {
        if (order > 50) return std::nullopt;
        switch (order) {
        case 2: return 1.0;
        case 4: return 2.0;
        case 6: return 3.0;
        default: return IeeeRange(order);
        }
    }
    if (order > 40) return std::nullopt;
    if (order % 2 == 0) {
        switch (order) {
        case 2: return 1.08;
        case 4: return 0.43;
        case 6: return 0.30;
        default: return 0.23 * 8 / order;
        }
    }
    switch (order) {
    case 3: return 2.30;
    case 5: return 1.14;
    case 7: return 0.77;
    case 9: return 0.40;
    case 11: return 0.33;
    case 13: return 0.21;
    default: return order <= 39 ? std::optional<double>(0.15 * 15 / order) : std::nullopt;
    }
}

std::string_view NameOf(LimitsStandard standard) {
    return standard == LimitsStandard::Ieee1547 ? "ieee1547" : "iec61000-3-2-a";
}

int LastOrderOf(LimitsStandard standard) { return standard == LimitsStandard::Ieee1547 ? 50 : 40; }

int BandFor(int requested, int pulses, const std::optional<GridLimits>& limits) {
    if (!limits) return requested;
    const int wanted = requested != 0 ? requested : 4 * std::max(pulses, 0) + 1;
    return std::max(wanted, LastOrderOf(limits->standard));
}

LimitsFigures JudgeLimits(const GridLimits& limits, const std::vector<HarmonicFigure>& currentHarmonics,
                          int highestOrder) {
    LimitsFigures f;
    f.standard = std::string(NameOf(limits.standard));
    const bool ieee = limits.standard == LimitsStandard::Ieee1547;
    f.percentOfRated = ieee;
    if (ieee) f.ratedCurrentA = limits.ratedCurrentA;
    f.lastOrder = LastOrderOf(limits.standard);
    f.complete = highestOrder >= f.lastOrder;
    f.pass = f.complete;
    std::vector<double> rms(static_cast<std::size_t>(f.lastOrder) + 1, 0.0);
    for (const HarmonicFigure& h : currentHarmonics) {
        if (h.order >= 2 && h.order <= f.lastOrder) rms[static_cast<std::size_t>(h.order)] = h.amplitudeV / std::sqrt(2.0);
    }
    double squares = 0;
    for (int n = 2; n <= std::min(f.lastOrder, highestOrder); ++n) {
        const double amperes = rms[static_cast<std::size_t>(n)];
        squares += amperes * amperes;
        LimitsFigures::Order o;
        o.order = n;
        o.value = ieee ? amperes / limits.ratedCurrentA * 100 : amperes;
        o.limit = *LimitOf(limits.standard, n);
        o.pass = o.value <= o.limit;
        f.pass = f.pass && o.pass;
        f.orders.push_back(o);
    }
    if (ieee) {
        f.total = std::sqrt(squares) / limits.ratedCurrentA * 100;
        f.totalLimit = 5.0;
        f.pass = f.pass && *f.total <= *f.totalLimit;
    }
    return f;
}

}  // namespace tesmora
