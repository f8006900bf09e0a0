// The project's time-step bridge: see bridge_simulation.h.
#include "bridge_simulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tesmora::testing {
namespace {
constexpr double Pi = std::numbers::pi;
}  // namespace

std::vector<LegSlot> SlotsOf(const ModulatedLeg& leg) {
    std::vector<LegSlot> slots;
    for (int p = 0; p < leg.Sources(); ++p) {
        for (int k = 0; k < leg.Slots(); ++k) slots.push_back(leg.Slot(k, p));
    }
    return slots;
}

SimulatedSpectrum SimulateBridge(const ModulatedLeg& leg, const std::vector<LegSlot>& table, const Load& load,
                                 double deadTime, double step) {
    const double period = leg.PeriodSeconds(), slot = leg.SlotSeconds(), udc = leg.Inputs().udc;
    const int slots = leg.Slots();
    // Source p's command at t; the others copy leg A's as the kind says.
    auto commandOf = [&](int p, double t) {
        double x = std::fmod(t, period) / slot;
        int k = std::min(static_cast<int>(x), slots - 1);
        const LegSlot& s = table[static_cast<std::size_t>(p * slots + k)];
        x -= k;
        return s.on <= x && x < s.off;
    };
    auto commandA = [&](double t) { return commandOf(0, t); };
    const ModulationKind kind = leg.Settings().kind;
    const int legs = kind == ModulationKind::ThreePhase ? 3 : 2;
    auto command = [&](int x, double t) {
        switch (kind) {
        case ModulationKind::Bipolar: return x == 0 ? commandA(t) : !commandA(t);
        case ModulationKind::Unipolar: return commandA(t + (x == 0 ? 0 : period / 2));
        default: return leg.Sources() == 3 ? commandOf(x, t) : commandA(t + period - x * period / 3);
        }
    };
    std::array<bool, 3> level{};
    std::array<double, 3> lastEdge{-1, -1, -1};
    std::array<double, 3> current{};  // out of each leg into the load
    for (int x = 0; x < legs; ++x) level[static_cast<std::size_t>(x)] = command(x, 0);
    const int periods = static_cast<int>(std::ceil(20 * load.henry / load.ohms / period)) + 2;
    const long steps = std::lround(period / step);
    const double dt = period / static_cast<double>(steps);
    const double decay = std::exp(-dt * load.ohms / load.henry);
    SimulatedSpectrum sums{};
    for (int p = 0; p < periods; ++p) {
        for (long n = 0; n < steps; ++n) {
            const double t = (static_cast<double>(n) + 0.5) * dt;
            std::array<bool, 3> defined{};
            std::array<double, 3> pole{};
            std::array<bool, 3> inGap{};
            for (int x = 0; x < legs; ++x) {
                const std::size_t i = static_cast<std::size_t>(x);
                const bool c = command(x, t);
                if (c != level[i]) {
                    level[i] = c;
                    lastEdge[i] = p * period + t;
                }
                inGap[i] = lastEdge[i] >= 0 && p * period + t - lastEdge[i] < deadTime;
                if (!inGap[i]) {
                    defined[i] = true;
                    pole[i] = c ? udc : 0;
                } else if (current[i] != 0) {
                    defined[i] = true;
                    pole[i] = current[i] > 0 ? 0 : udc;  // the lower diode carries it out, the upper in
                }
            }
            const std::array<double, 3> before = current;
            if (legs == 2) {
                if (defined[0] && defined[1]) {
                    const double v = pole[0] - pole[1];
                    current[0] = v / load.ohms + (current[0] - v / load.ohms) * decay;
                }
                current[1] = -current[0];
            } else {
                int count = 0;
                double neutral = 0;
                for (int x = 0; x < 3; ++x) {
                    if (defined[static_cast<std::size_t>(x)]) {
                        ++count;
                        neutral += pole[static_cast<std::size_t>(x)];
                    }
                }
                if (count >= 2) {
                    neutral /= count;
                    for (std::size_t x = 0; x < 3; ++x) {
                        if (!defined[x]) continue;
                        const double v = pole[x] - neutral;
                        current[x] = v / load.ohms + (current[x] - v / load.ohms) * decay;
                    }
                }
            }
            // A gap's diode stops a current at 0.
            int open = 0;
            double sum = 0;
            for (std::size_t x = 0; x < static_cast<std::size_t>(legs); ++x) {
                if (inGap[x] && before[x] != 0 && (current[x] > 0) != (before[x] > 0)) current[x] = 0;
                if (current[x] != 0 || !inGap[x]) ++open;
                sum += current[x];
            }
            if (legs == 2) {
                // One current through both legs.
                if (current[0] == 0 || current[1] == 0) current[0] = 0;
                current[1] = -current[0];
            } else if (open > 0) {
                for (std::size_t x = 0; x < 3; ++x) {
                    if (current[x] != 0 || !inGap[x]) current[x] -= sum / open;
                }
            }
            if (p == periods - 1) {
                for (int h = 1; h < 8; ++h) {
                    sums[static_cast<std::size_t>(h)] +=
                        current[0] * std::polar(2 * dt / period, -h * 2 * Pi * (t + dt / 2) / period);
                }
            }
        }
    }
    // i = Im(P e^(j h w t)): the integral of i e^(-j h w t) over a period, times 2 / T, is -j P.
    for (auto& s : sums) s *= std::complex<double>(0, 1);
    return sums;
}

}  // namespace tesmora::testing
