#include "modulated_leg.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <numbers>

#include "time_above.h"

namespace tesmora {
namespace {

double Clamp01(double d) { return std::clamp(d, 0.0, 1.0); }

double IndexOf(const ModulationSettings& s, const TableInputs& in) {
    const double m = static_cast<double>(in.usin) / in.udc;
    return s.kind == ModulationKind::ThreePhase ? 2 * m : m;
}

}  // namespace

ModulatedLeg::ModulatedLeg(const ModulationSettings& settings, const TableInputs& inputs)
    : settings_(settings),
      inputs_(inputs),
      slots_(2 * inputs.pulses),
      index_(IndexOf(settings, inputs)),
      reference_(settings.kind == ModulationKind::ThreePhase ? settings.reference
                                                               : ReferenceKind::Sine,
                 index_, settings.clampAngleDeg) {}

int ModulatedLeg::ValuesPerSlot() const {
    const bool twoSamples = settings_.sampling == SamplingRule::RegularAsymmetric ||
                            settings_.sampling == SamplingRule::Natural;
    return twoSamples && settings_.alignment == PulseAlignment::Center ? 2 : 1;
}

double ModulatedLeg::PeriodSeconds() const {
    return 1.0 / std::fabs(static_cast<double>(inputs_.frequency));
}

double ModulatedLeg::SlotSeconds() const { return PeriodSeconds() / slots_; }

int ModulatedLeg::Forward() const { return inputs_.frequency < 0 ? -1 : 1; }

double ModulatedLeg::AngleAt(int k, double fraction, int source) const {
    // A negative frequency runs the reference backwards: r(-theta).
    const double theta = 2 * std::numbers::pi * (k + fraction) / slots_;
    const double shifted = source == 0 ? theta : theta - source * (2 * std::numbers::pi / 3);
    return inputs_.frequency < 0 ? -shifted : shifted;
}

ModulatedLeg::NaturalPart ModulatedLeg::AboveCarrier(int k, int source, double from, double to,
                                                     double carrierFrom, double carrierTo) const {
    const double angleFrom = AngleAt(k, from, source), angleTo = AngleAt(k, to, source);
    const double low = std::min(angleFrom, angleTo), high = std::max(angleFrom, angleTo);
    // The pieces where r is smooth, as fractions in time order; a break a
    // rounding beside an end is that end. A part spans 180 degrees at most:
    // six on the 30 degree grid and three clamp jumps.
    std::array<double, 16> cuts{};
    std::size_t count = 0;
    cuts[count++] = from;
    for (double at = reference_.NextBreak(low); at < high && count + 1 < cuts.size();
         at = reference_.NextBreak(at)) {
        if (at - low < ReferenceSignal::BreakRounding || high - at < ReferenceSignal::BreakRounding) continue;
        cuts[count++] = from + (at - angleFrom) / (angleTo - angleFrom) * (to - from);
    }
    cuts[count++] = to;
    std::sort(cuts.begin(), cuts.begin() + static_cast<std::ptrdiff_t>(count));
    const double perSlot = 2 * std::numbers::pi / slots_;
    const double bound = reference_.CurvatureBound() * perSlot * perSlot;
    // Where r cannot keep up with the carrier, r - carrier is monotonic in
    // each piece (all but the tiniest N).
    const bool monotonic = reference_.SlopeBound() * perSlot < std::fabs(carrierTo - carrierFrom) / (to - from);
    auto carrier = [&](double x) { return carrierFrom + (carrierTo - carrierFrom) * ((x - from) / (to - from)); };
    NaturalPart part;
    double below = 0;
    for (std::size_t c = 0; c + 1 < count; ++c) {
        const double a = cuts[c], b = cuts[c + 1];
        const double pieceAt = AngleAt(k, (a + b) / 2, source);
        auto r = [&](double x) { return reference_.InPiece(AngleAt(k, x, source), pieceAt); };
        auto g = [&](double x) { return r(x) - carrier(x); };
        const double ra = r(a), rb = r(b);
        const time_above::Split split = TimeAbove(g, a, b, ra - carrier(a), rb - carrier(b), bound, monotonic);
        part.above += split.above;
        below += split.below;
        // A clamped piece sits on its rail: nothing to look for in between.
        const bool railed = std::fabs(ra) == 1 && ra == rb && r((a + b) / 2) == ra;
        if (!part.clipped && !railed) {
            const double limit = 1 + ClipTolerance;
            auto over = [&](double x) { return r(x) - limit; };
            auto under = [&](double x) { return -limit - r(x); };
            part.clipped = RisesAbove(over, a, b, ra - limit, rb - limit, bound) ||
                           RisesAbove(under, a, b, -limit - ra, -limit - rb, bound);
        }
    }
    // Whole or empty exactly, not the sum of the pieces' roundings.
    if (below < CrossingTolerance) part.above = to - from;
    if (part.above < CrossingTolerance) part.above = 0;
    return part;
}

LegSlot ModulatedLeg::Slot(int k, int source) const {
    LegSlot slot;
    const bool centred = settings_.alignment == PulseAlignment::Center;
    auto clippedAt = [](double r) { return std::fabs(r) > 1 + ClipTolerance; };
    // r at a fraction of the slot; where r jumps, the side after that
    // instant (timeSide > 0) or before it, in time.
    auto r = [&](double fraction, int timeSide) {
        return reference_.At(AngleAt(k, fraction, source), Forward() * timeSide);
    };
    auto meanOverSlot = [&] {
        const double from = AngleAt(k, 0, source), to = AngleAt(k, 1, source);
        return from < to ? reference_.Mean(from, to) : reference_.Mean(to, from);
    };
    if (settings_.sampling == SamplingRule::Natural) {
        if (centred) {
            // The carrier falls from +1 at the slot's start to -1 in its middle
            // and rises again; the switch is on while r is above it.
            const NaturalPart first = AboveCarrier(k, source, 0, 0.5, 1, -1);
            const NaturalPart second = AboveCarrier(k, source, 0.5, 1, -1, 1);
            slot.values[0] = first.above;
            slot.values[1] = second.above;
            slot.on = 0.5 - first.above;
            slot.off = 0.5 + second.above;
            slot.clipped = first.clipped || second.clipped;
        } else {
            // A sawtooth from -1 to +1: on from the slot's start for as long as r is above it.
            const NaturalPart whole = AboveCarrier(k, source, 0, 1, -1, 1);
            slot.on = 0;
            slot.off = whole.above;
            slot.values[0] = whole.above;
            slot.clipped = whole.clipped;
        }
        slot.demanded = slot.clipped ? (1 + meanOverSlot()) / 2 : slot.off - slot.on;
        return slot;
    }
    if (settings_.sampling == SamplingRule::RegularAsymmetric) {
        // Each sample opens its half: it reads the side inside that half.
        const double first = r(0, 1);
        const double second = r(0.5, 1);
        slot.values[0] = Clamp01((1 + first) / 2) / 2;
        slot.values[1] = Clamp01((1 + second) / 2) / 2;
        slot.on = 0.5 - slot.values[0];
        slot.off = 0.5 + slot.values[1];
        slot.clipped = clippedAt(first) || clippedAt(second);
        slot.demanded = (2 + first + second) / 4;
        return slot;
    }
    const double reference = settings_.sampling == SamplingRule::Regular ? r(0, 1) : meanOverSlot();
    const double duty = Clamp01((1 + reference) / 2);
    slot.clipped = clippedAt(reference);
    slot.demanded = (1 + reference) / 2;
    slot.values[0] = duty;
    if (centred) {
        slot.on = 0.5 - duty / 2;
        slot.off = 0.5 + duty / 2;
    } else {
        slot.on = 0;
        slot.off = duty;
    }
    return slot;
}

int ModulatedLeg::Sources() const {
    return settings_.kind == ModulationKind::ThreePhase && slots_ % 3 != 0 ? 3 : 1;
}

std::vector<LegCopy> ModulatedLeg::Legs() const {
    switch (settings_.kind) {
    case ModulationKind::Bipolar: return {{'A', 0, false}, {'B', 0, true}};
    case ModulationKind::Unipolar: return {{'A', 0, false}, {'B', inputs_.pulses, false}};
    case ModulationKind::ThreePhase:
        if (Sources() == 3) return {{'A', 0, false, 0}, {'B', 0, false, 1}, {'C', 0, false, 2}};
        return {{'A', 0, false}, {'B', slots_ / 3, false}, {'C', 2 * slots_ / 3, false}};
    case ModulationKind::UnipolarHalf: break;
    }
    return {{'A', 0, false}};
}

bool ModulatedLeg::MirrorsQuarterPeriod() const {
    const int values = ValuesPerSlot();
    // The sampling rules break the symmetry in every slot or in none: a few
    // thousand pairs spread over the period tell as well as all of them.
    const int step = std::max(1, slots_ / 8192);
    for (int k = 0; k < slots_; k += step) {
        const int mirror = ((inputs_.pulses - 1 - k) % slots_ + slots_) % slots_;
        if (mirror < k && step == 1) continue;  // each pair once
        const LegSlot a = Slot(k);
        const LegSlot b = Slot(mirror);
        for (int v = 0; v < values; ++v) {
            if (std::fabs(a.values[v] - b.values[values - 1 - v]) > ClipTolerance) return false;
        }
    }
    return true;
}

}  // namespace tesmora
