#include "dead_time_compensation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "gap_relaxation.h"
#include "legs_model.h"
#include "switched_leg.h"

namespace tesmora {
namespace {

// A value that turns back this many times without its steps shrinking is
// held; after this many passes, one that turns back at all (swings that
// pass from value to value never settle).
constexpr int SwingsHeld = 4;
constexpr int LateSwingPass = 20;

// The pulse or gap, in dead times, that a clipped value keeps to hold on to
// its edges: long enough for a timer and the bridge to make, short against
// the gap it brings.
constexpr double SliverDeadTimes = 0.05;

// The leg's volt-seconds in one gap as it switches, in slots at the full rail.
double SwitchedInGap(const DeadGap& gap, const GapRail& rail) {
    const double held = std::clamp(rail.heldFrom, gap.from, gap.to);
    double sum = (held - gap.from) * (rail.high ? 1 : 0);
    double at = held, level = rail.heldLevel;
    for (const auto& [from, next] : rail.heldSteps) {
        const double step = std::clamp(from, at, gap.to);
        sum += (step - at) * std::clamp(level, 0.0, 1.0);
        at = step;
        level = next;
    }
    return sum + (gap.to - at) * std::clamp(level, 0.0, 1.0);
}

// The edge of the command nearest a place (in [0, S)).
std::size_t EdgeAt(const LegCommand& command, double at) {
    const auto& e = command.edges;
    const auto after = std::lower_bound(e.begin(), e.end(), at);
    std::size_t j = static_cast<std::size_t>(after - e.begin());
    if (j == e.size() || (j > 0 && at - e[j - 1] < e[j] - at)) --j;
    return j;
}

// Adds each gap's volt-seconds against the command's to the value its
// opening edge belongs to: a rising edge to the slot it starts (the first
// half with two values), a falling one to the slot it ends (the second).
void AddGapErrors(const LegCommand& command, const std::vector<DeadGap>& gaps, const std::vector<GapRail>& rails,
                  int source, int valuesPerSlot, std::vector<double>& errors) {
    if (gaps.empty()) return;
    const std::size_t m = command.edges.size();
    const int s = command.slots;
    const auto rising = [&](std::size_t i) { return ((i % m) % 2 == 0) == command.firstRising; };
    std::size_t j = EdgeAt(command, std::fmod(gaps.front().from, s));
    for (std::size_t g = 0; g < gaps.size(); ++g) {
        const DeadGap& gap = gaps[g];
        const std::size_t j0 = j % m;
        auto place = [&](std::size_t q) {
            return gap.from + command.edges[(j0 + q) % m] - command.edges[j0] +
                   s * static_cast<double>((j0 + q) / m);
        };
        double commanded = 0;
        for (std::size_t q = 0; q < static_cast<std::size_t>(gap.edges); ++q) {
            const double end = q + 1 < static_cast<std::size_t>(gap.edges) ? place(q + 1) : gap.to;
            if (rising(j0 + q)) commanded += end - place(q);
        }
        const double at = std::fmod(gap.from, s);
        const bool up = rising(j0);
        const int slot = ((up ? static_cast<int>(std::floor(at)) : static_cast<int>(std::ceil(at)) - 1) % s + s) % s;
        const int value = valuesPerSlot == 2 && !up ? 1 : 0;
        errors[static_cast<std::size_t>((source * s + slot) * valuesPerSlot + value)] +=
            SwitchedInGap(gap, rails[g]) - commanded;
        j += static_cast<std::size_t>(gap.edges);
    }
}

}  // namespace

WidthFixedPoint SettleWidths(const std::vector<double>& target, double limit, double reach,
                             const std::function<std::vector<double>(const std::vector<double>&)>& error,
                             double tolerance, int maxPasses) {
    WidthFixedPoint p;
    p.values = target;
    // A gap whose current reaches 0 at about the same time whatever the
    // edge does takes back a share of each step: the steps shrink by that
    // share r. Every other pass goes the whole way there, step / (1 - r),
    // with r from the two plain steps before (Steffensen), where the steps
    // do shrink (a ratio beyond 0.9 is a jump, not a trend). A value whose
    // steps keep turning back without shrinking swings in a cycle (its
    // gap swallows the next edge on one side and not on the other): it is
    // held where it is, and late in the loop any value that turns back is.
    // A value that needs less than 0 or more than the limit is clipped for
    // good. At 0 or the limit its edges, and with them its gaps' error, are
    // gone (the next pass would set it back to its target: a swing); a
    // sliver inside keeps the edges and their gaps. It goes to whichever
    // leaves it nearer its target: the end, or the sliver, which misses by
    // what the wanted value lies beyond the end.
    std::vector<double> last(target.size(), 0.0);
    std::vector<int> swings(target.size(), 0);
    std::vector<bool> clipped(target.size(), false);
    p.held.assign(target.size(), false);
    while (p.passes < maxPasses) {
        const std::vector<double> e = error(p.values);
        ++p.passes;
        const bool leap = p.passes % 2 == 0;
        p.lastMove = 0;
        for (std::size_t i = 0; i < p.values.size(); ++i) {
            if (swings[i] >= SwingsHeld || clipped[i]) continue;
            const double low = std::max(target[i] - reach, 0.0), high = std::min(target[i] + reach, limit);
            const double wanted = target[i] - e[i];
            p.held[i] = wanted < low - tolerance || wanted > high + tolerance;
            if ((low == 0 && wanted < -tolerance) || (high == limit && wanted > limit + tolerance)) {
                clipped[i] = true;
                const double end = wanted < 0 ? 0.0 : limit;
                const bool edgesHelp = std::fabs(wanted - end) < std::fabs(target[i] - end);
                const double sliver = SliverDeadTimes * reach / 2;
                const double to = !edgesHelp ? end : wanted < 0 ? sliver : limit - sliver;
                p.lastMove = std::max(p.lastMove, std::fabs(to - p.values[i]));
                p.values[i] = to;
                continue;
            }
            const double plain = std::clamp(wanted, low, high) - p.values[i];
            const bool late = p.passes > LateSwingPass;
            if (plain * last[i] < 0 && (late || std::fabs(plain) > std::fabs(last[i]) / 2) &&
                std::fabs(plain) > tolerance) {
                if (late || ++swings[i] == SwingsHeld) {
                    swings[i] = SwingsHeld;
                    p.held[i] = true;
                    continue;
                }
            }
            double step = plain;
            const double r = last[i] != 0 ? plain / last[i] : 0;
            if (leap && std::fabs(r) < 0.9) step /= 1 - r;
            last[i] = plain;
            const double next = std::clamp(p.values[i] + step, low, high);
            p.lastMove = std::max(p.lastMove, std::fabs(next - p.values[i]));
            p.values[i] = next;
        }
        if (p.lastMove <= tolerance) {
            p.settled = true;
            break;
        }
    }
    return p;
}

std::vector<double> TableValues(const ModulatedLeg& leg) {
    std::vector<double> v;
    const int values = leg.ValuesPerSlot();
    for (int p = 0; p < leg.Sources(); ++p) {
        for (int k = 0; k < leg.Slots(); ++k) {
            const LegSlot s = leg.Slot(k, p);
            for (int x = 0; x < values; ++x) v.push_back(s.values[x]);
        }
    }
    return v;
}

std::vector<LegSlot> SlotsOfValues(const ModulatedLeg& leg, const std::vector<double>& values) {
    std::vector<LegSlot> slots;
    const int per = leg.ValuesPerSlot();
    const bool centred = leg.Settings().alignment == PulseAlignment::Center;
    for (int p = 0; p < leg.Sources(); ++p) {
        for (int k = 0; k < leg.Slots(); ++k) {
            LegSlot s = leg.Slot(k, p);
            const std::size_t at = static_cast<std::size_t>((p * leg.Slots() + k) * per);
            s.values[0] = values[at];
            if (per == 2) {
                s.values[1] = values[at + 1];
                s.on = 0.5 - s.values[0];
                s.off = 0.5 + s.values[1];
            } else {
                s.on = centred ? 0.5 - s.values[0] / 2 : 0;
                s.off = centred ? 0.5 + s.values[0] / 2 : s.values[0];
            }
            slots.push_back(s);
        }
    }
    return slots;
}

LegInterval SlotsLeg::SlotOf(int source, int k) const {
    const LegSlot& s = slots_[static_cast<std::size_t>(source * s_ + k)];
    return {s.on, s.off, s.clipped, 1.0, s.demanded};
}

std::vector<double> GapErrors(const ModulatedLeg& leg, const std::vector<LegSlot>& slots, double deadTimeSeconds,
                              const Load& load) {
    const int s = leg.Slots(), per = leg.ValuesPerSlot();
    const double slotSeconds = leg.SlotSeconds(), share = deadTimeSeconds / slotSeconds;
    const SlotsLeg pattern(slots, s);
    std::vector<double> errors(slots.size() * static_cast<std::size_t>(per), 0.0);
    const std::string unsettled = "the bridge's steady state with this dead time did not settle while the table "
                                  "was compensated: no table is given";
    if (leg.Sources() == 1) {
        const LegsModel model = VoltagesOfLeg(leg);
        const LegCommand command = CommandOf(pattern, s);
        const std::vector<DeadGap> gaps = GapsOf(command, share);
        const GapRelaxation relaxed = RelaxGaps(command, gaps, std::vector<GapRail>(gaps.size()), model.output, load,
                                                slotSeconds, LegSign(model.output, s), LoadState{}, RunForwardGaps);
        if (!relaxed.settled) throw DeadTimeUnsettled(unsettled);
        AddGapErrors(command, gaps, relaxed.rails, 0, per, errors);
        return errors;
    }
    std::array<StarLeg, 3> legs;
    for (int p = 0; p < 3; ++p) {
        StarLeg& l = legs[static_cast<std::size_t>(p)];
        l.command = CommandOf(SourceLeg(pattern, p), s);
        l.gaps = GapsOf(l.command, share);
        l.rails.resize(l.gaps.size());
    }
    if (!RelaxStar(legs, load, slotSeconds, {0, 0}, RunForwardGaps).settled) throw DeadTimeUnsettled(unsettled);
    for (int p = 0; p < 3; ++p) {
        const StarLeg& l = legs[static_cast<std::size_t>(p)];
        AddGapErrors(l.command, l.gaps, l.rails, p, per, errors);
    }
    return errors;
}

DeadTimeCompensation CompensateDeadTime(const ModulatedLeg& leg, double deadTimeSeconds, const Load& load) {
    const int per = leg.ValuesPerSlot();
    const double slotSeconds = leg.SlotSeconds();
    auto error = [&](const std::vector<double>& values) {
        return GapErrors(leg, SlotsOfValues(leg, values), deadTimeSeconds, load);
    };
    const std::vector<double> target = TableValues(leg);
    // A value's own gaps, a rising and a falling edge, add at most a dead time each.
    const double reach = 2 * deadTimeSeconds / slotSeconds;
    const WidthFixedPoint p = SettleWidths(target, 1.0 / per, reach, error, CompensationToleranceSeconds / slotSeconds,
                                           CompensationMaxPasses);
    DeadTimeCompensation c;
    c.slots = SlotsOfValues(leg, p.values);
    c.passes = p.passes;
    c.settled = p.settled;
    c.lastMoveSeconds = p.lastMove * slotSeconds;
    // A slot counts once, whichever of its values was held.
    for (std::size_t k = 0; k < c.slots.size(); ++k) {
        bool held = false;
        for (std::size_t v = 0; v < static_cast<std::size_t>(per); ++v) held = held || p.held[k * per + v];
        if (held) ++c.clippedSlots;
    }
    return c;
}

}  // namespace tesmora
