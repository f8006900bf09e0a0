// The project's time-step bridge: see bridge_simulation.h.
#include "bridge_simulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace tesmora::testing {
namespace {

constexpr double Pi = std::numbers::pi;

// One piece of a step with every pole fixed: the load's currents move by the
// R-L equation (fall: e^(-t R / L) over the piece), and a gap's diode stops
// a current that reaches 0.
void Conduct(int legs, const Load& load, const std::array<bool, 3>& defined, const std::array<double, 3>& pole,
             const std::array<bool, 3>& inGap, double fall, std::array<double, 3>& current) {
    const std::array<double, 3> before = current;
    if (legs == 2) {
        if (defined[0] && defined[1]) {
            const double v = pole[0] - pole[1];
            current[0] = v / load.ohms + (current[0] - v / load.ohms) * fall;
        }
        current[1] = -current[0];
    } else {
        int count = 0;
        double neutral = 0;
        for (std::size_t x = 0; x < 3; ++x) {
            if (defined[x]) {
                ++count;
                neutral += pole[x];
            }
        }
        if (count >= 2) {
            neutral /= count;
            for (std::size_t x = 0; x < 3; ++x) {
                if (!defined[x]) continue;
                const double v = pole[x] - neutral;
                current[x] = v / load.ohms + (current[x] - v / load.ohms) * fall;
            }
        }
    }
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
}

// Where one source's command changes over one period, in seconds from its
// start, ascending: each slot's on-stretch, stretches that touch across a
// slot's border joined.
std::vector<double> EdgesOf(const LegSlot* table, int count, double slot) {
    std::vector<std::pair<double, double>> on;  // in slots
    for (int k = 0; k < count; ++k) {
        const LegSlot& s = table[k];
        if (!(s.off > s.on)) continue;
        const double from = k + s.on, to = k + s.off;
        if (!on.empty() && on.back().second == from) {
            on.back().second = to;
        } else {
            on.emplace_back(from, to);
        }
    }
    const double slots = count;
    if (on.size() > 1 && on.back().second == slots && on.front().first == 0) {
        on.front().first = on.back().first - slots;
        on.pop_back();
    }
    std::vector<double> edges;
    for (const auto& [from, to] : on) {
        if (from <= 0 && to >= slots) continue;  // on all the period
        edges.push_back((from < 0 ? from + slots : from) * slot);
        edges.push_back(to * slot);
    }
    std::sort(edges.begin(), edges.end());
    return edges;
}

// Each leg's edges over the period, moved as SimulateBridge's command moves
// them: leg B of a unipolar bridge is A half a period on, the legs of a
// shared three-phase table a third and two thirds back.
std::array<std::vector<double>, 3> LegEdges(const ModulatedLeg& leg, const std::vector<LegSlot>& table) {
    const double period = leg.PeriodSeconds();
    const int slots = leg.Slots();
    const ModulationKind kind = leg.Settings().kind;
    const bool own = kind == ModulationKind::ThreePhase && leg.Sources() == 3;
    std::array<std::vector<double>, 3> edges;
    for (int x = 0; x < (kind == ModulationKind::ThreePhase ? 3 : 2); ++x) {
        double shift = 0;
        if (kind == ModulationKind::Unipolar && x == 1) shift = period / 2;
        if (kind == ModulationKind::ThreePhase && !own) shift = -x * period / 3;
        std::vector<double>& e = edges[static_cast<std::size_t>(x)];
        for (double t : EdgesOf(table.data() + (own ? x : 0) * slots, slots, leg.SlotSeconds())) {
            e.push_back(std::fmod(t - shift + 2 * period, period));
        }
        std::sort(e.begin(), e.end());
    }
    return edges;
}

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
    const std::array<std::vector<double>, 3> edges = LegEdges(leg, table);
    std::array<double, 3> lastEdge{-1, -1, -1};
    std::array<std::size_t, 3> nextEdge{};  // into edges, counted over the periods run
    std::array<double, 3> current{};  // out of each leg into the load
    auto edgeAt = [&](int x, std::size_t j) {
        const std::vector<double>& e = edges[static_cast<std::size_t>(x)];
        return e[j % e.size()] + static_cast<double>(j / e.size()) * period;
    };
    const int periods = static_cast<int>(std::ceil(20 * load.henry / load.ohms / period)) + 2;
    const long steps = std::lround(period / step);
    const double dt = period / static_cast<double>(steps);
    const double decay = std::exp(-dt * load.ohms / load.henry);
    SimulatedSpectrum sums{};
    std::vector<double> cuts;
    for (int p = 0; p < periods; ++p) {
        for (long n = 0; n < steps; ++n) {
            // The step is cut where a command edge or a gap's end falls in
            // it: the edges are where the command puts them, only the
            // diodes' turning off waits for the end of a piece.
            const double t0 = p * period + static_cast<double>(n) * dt, t1 = t0 + dt;
            cuts.assign({t0, t1});
            for (int x = 0; x < legs; ++x) {
                const std::size_t i = static_cast<std::size_t>(x);
                if (lastEdge[i] + deadTime > t0 && lastEdge[i] + deadTime < t1) cuts.push_back(lastEdge[i] + deadTime);
                if (edges[i].empty()) continue;
                for (std::size_t j = nextEdge[i]; edgeAt(x, j) < t1; ++j) {
                    cuts.push_back(edgeAt(x, j));
                    if (edgeAt(x, j) + deadTime < t1) cuts.push_back(edgeAt(x, j) + deadTime);
                }
            }
            if (cuts.size() > 2) std::sort(cuts.begin(), cuts.end());
            for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
                const double from = cuts[c], to = cuts[c + 1];
                if (!(to > from)) continue;
                const double t = (from + to) / 2 - p * period;
                std::array<bool, 3> defined{};
                std::array<double, 3> pole{};
                std::array<bool, 3> inGap{};
                for (int x = 0; x < legs; ++x) {
                    const std::size_t i = static_cast<std::size_t>(x);
                    while (!edges[i].empty() && edgeAt(x, nextEdge[i]) <= from) lastEdge[i] = edgeAt(x, nextEdge[i]++);
                    const bool on = command(x, t);
                    inGap[i] = lastEdge[i] >= 0 && p * period + t - lastEdge[i] < deadTime;
                    if (!inGap[i]) {
                        defined[i] = true;
                        pole[i] = on ? udc : 0;
                    } else if (current[i] != 0) {
                        defined[i] = true;
                        pole[i] = current[i] > 0 ? 0 : udc;  // the lower diode carries it out, the upper in
                    }
                }
                const double fall = cuts.size() == 2 ? decay : std::exp(-(to - from) * load.ohms / load.henry);
                Conduct(legs, load, defined, pole, inGap, fall, current);
            }
            if (p == periods - 1) {
                const double t = (static_cast<double>(n) + 0.5) * dt;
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
