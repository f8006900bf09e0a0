#include "modulated_leg.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

double ModulatedLeg::Crossing(int k, int source, double from, double to, double carrierFrom, double carrierTo,
                              double gFrom, double gTo) const {
    auto g = [&](double x) {
        const double carrier = carrierFrom + (carrierTo - carrierFrom) * (x - from) / (to - from);
        return reference_.At(AngleAt(k, x, source), Forward()) - carrier;
    };
    // Regula falsi with the Illinois step: r - carrier is nearly a straight
    // line (the carrier's slope is 4 a slot, far steeper than r's), so a few
    // steps land on the crossing. The bracket always holds it; a bisection
    // step whenever two steps in a row did not shrink it much.
    double lo = from, hi = to, glo = gFrom, ghi = gTo;
    // A crossing within the tolerance of an end is that end (r may meet the
    // carrier's peak there exactly, as a clamped phase hands over).
    if (std::fabs(glo) < CrossingTolerance) return lo;
    if (std::fabs(ghi) < CrossingTolerance) return hi;
    int side = 0;
    double x = lo;
    for (int iteration = 0; iteration < 100; ++iteration) {
        const double previous = x;
        x = (lo * ghi - hi * glo) / (ghi - glo);
        if (!(x > lo && x < hi)) x = (lo + hi) / 2;
        const double gx = g(x);
        // |slope| is at least 2 a slot, so |g| bounds the distance to the crossing.
        if (std::fabs(gx) < CrossingTolerance || std::fabs(x - previous) < CrossingTolerance / 8) return x;
        if ((gx < 0) == (glo < 0)) {
            lo = x;
            glo = gx;
            if (side == -1) ghi /= 2;
            side = -1;
        } else {
            hi = x;
            ghi = gx;
            if (side == 1) glo /= 2;
            side = 1;
        }
        if (hi - lo < CrossingTolerance) break;
    }
    return (lo + hi) / 2;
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
        // The reference as it is inside the slot: at a jump on the slot's
        // start or end, the side that lies in the slot.
        const double start = r(0, 1);
        const double end = r(1, -1);
        if (centred) {
            // The carrier falls from +1 at the slot's start to -1 in its middle
            // and rises again; the switch is on while r is above it.
            const double before = r(0.5, -1), after = r(0.5, 1);
            slot.on = start - 1 >= 0    ? 0.0
                      : before + 1 <= 0 ? 0.5
                                        : Crossing(k, source, 0, 0.5, 1, -1, start - 1, before + 1);
            slot.off = end - 1 >= 0     ? 1.0
                       : after + 1 <= 0 ? 0.5
                                        : Crossing(k, source, 0.5, 1, -1, 1, after + 1, end - 1);
            slot.clipped = clippedAt(start) || clippedAt(before) || clippedAt(after) || clippedAt(end);
            slot.values[0] = 0.5 - slot.on;
            slot.values[1] = slot.off - 0.5;
        } else {
            // A sawtooth from -1 to +1: on from the slot's start until r falls below it.
            slot.on = 0;
            slot.off = end - 1 >= 0    ? 1.0
                       : start + 1 <= 0 ? 0.0
                                        : Crossing(k, source, 0, 1, -1, 1, start + 1, end - 1);
            slot.clipped = clippedAt(start) || clippedAt(end);
            slot.values[0] = slot.off;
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
