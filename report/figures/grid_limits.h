#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesmora {

struct HarmonicFigure;

// A grid's limits on the harmonic currents an inverter may feed it, judged
// on the load's current (--load).
enum class LimitsStandard {
    Ieee1547,      // IEEE Std 1547-2018: per cent of the rated current, orders 2 ... 50
    Iec61000_3_2A,  // IEC 61000-3-2, Class A: amperes, orders 2 ... 40
};

struct GridLimits {
    LimitsStandard standard = LimitsStandard::Ieee1547;
    double ratedCurrentA = 0;  // RMS; IEEE 1547's base (> 0 there)
};

// The limit of one order, in the standard's unit (per cent of the rated
// current, or amperes RMS); none above the standard's last order.
std::optional<double> LimitOf(LimitsStandard standard, int order);
std::string_view NameOf(LimitsStandard standard);  // "ieee1547", "iec61000-3-2-a"
int LastOrderOf(LimitsStandard standard);            // 50, 40

// The highest order a report asks for (0: 4N + 1), widened to the
// standard's last order when limits are judged: a verdict needs the band.
int BandFor(int requested, int pulses, const std::optional<GridLimits>& limits);

struct LimitsFigures {
    std::string standard;
    std::optional<double> ratedCurrentA;
    bool percentOfRated = true;  // the unit of value and limit: % of rated, or A RMS
    struct Order {
        int order = 0;
        double value = 0;  // the current's RMS at this order, in the unit above
        double limit = 0;
        bool pass = true;
    };
    std::vector<Order> orders;  // 2 ... the last order, as far as the report's band reaches
    int lastOrder = 0;          // the standard's
    bool complete = true;       // the band reached the last order (else no pass)
    std::optional<double> total;  // IEEE 1547's total rated-current distortion, orders 2 ... 50
    std::optional<double> totalLimit;
    bool pass = true;
};

// The current's harmonics are amplitudes (peak) of the orders listed, up to
// highestOrder; orders missing from the list (the even ones of a half-wave
// symmetric current) are 0.
LimitsFigures JudgeLimits(const GridLimits& limits, const std::vector<HarmonicFigure>& currentHarmonics,
                          int highestOrder);

}  // namespace tesmora
