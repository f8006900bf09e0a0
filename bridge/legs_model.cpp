#include "legs_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tesmora {

LegInterval ReportedLeg::SlotOf(int source, int k) const {
    const LegSlot s = leg_.Slot(k, source);
    return {s.on, s.off, s.clipped, 1.0, s.demanded};
}


FlashedLeg::FlashedLeg(const SlotTableHeader& table, const ModulatedLeg& leg, const HeaderOptions& options,
                       bool unlimited)
    : table_(table), leg_(leg), unlimited_(unlimited) {
    const bool halves = leg.ValuesPerSlot() == 2;
    if (table.TimerCounts()) {
        const double tick = options.prescaler / options.timerClockHz;
        // Halves are compared tick for tick; one centred value counts up and down.
        unit_ = tick * (!halves && options.centerAligned ? 2 : 1);
        slot_ = table.Top() * tick * (options.centerAligned ? 2 : 1);
    } else {
        slot_ = leg.SlotSeconds();
    }
}

LegInterval FlashedLeg::SlotOf(int source, int k) const {
    const LegSlot exact = leg_.Slot(k, source);
    if (!(slot_ > 0)) return {0, 0, exact.clipped};
    const int row = source * leg_.Slots() + k;
    auto value = [&](int v) {
        const double x = unlimited_ ? table_.Unlimited(row, v) : table_.Value(row, v);
        return std::clamp(x * unit_ / slot_, 0.0, 1.0);
    };
    // The values are held to the slot; what the reference asked was not.
    if (leg_.ValuesPerSlot() == 2) {
        return {std::max(0.5 - value(0), 0.0), std::min(0.5 + value(1), 1.0), exact.clipped, 1.0,
                exact.clipped ? exact.demanded : std::nan("")};
    }
    const double on = value(0);
    const double demanded = exact.clipped ? exact.demanded : std::nan("");
    if (leg_.Settings().alignment == PulseAlignment::Edge) return {0, on, exact.clipped, 1.0, demanded};
    return {0.5 - on / 2, 0.5 + on / 2, exact.clipped, 1.0, demanded};
}

LegsModel VoltagesOfLeg(const ModulatedLeg& leg) {
    const TableInputs& in = leg.Inputs();
    const ModulationSettings& m = leg.Settings();
    const double udc = in.udc;
    const int s = leg.Slots();
    LegsModel model;
    model.inputs = in;
    model.slots = s;
    model.periodSeconds = leg.PeriodSeconds();
    model.modulation.kind = Name(m.kind);
    model.modulation.reference = Name(m.reference);
    model.modulation.sampling = Name(m.sampling);
    model.modulation.alignment = Name(m.alignment);
    model.modulation.index = leg.Index();
    model.pole = {{{udc, 0}}, -udc / 2};
    switch (m.kind) {
    case ModulationKind::Bipolar:  // Udc (s_A - (1 - s_A))
        model.modulation.output = "V_AB";
        model.output = {{{2 * udc, 0}}, -udc};
        break;
    case ModulationKind::Unipolar:
        model.modulation.output = "V_AB";
        model.output = {{{udc, 0}, {-udc, in.pulses}}, 0};
        break;
    default:  // three phases: V_AN = Udc (2 s_A - s_B - s_C) / 3
        model.modulation.output = "V_AN";
        if (leg.Sources() == 3) {
            model.sources = 3;
            model.output = {{{2 * udc / 3, 0, 0}, {-udc / 3, 0, 1}, {-udc / 3, 0, 2}}, 0};
            model.lineToLine = LegVoltage{{{udc, 0, 0}, {-udc, 0, 1}}, 0};
        } else {
            model.output = {{{2 * udc / 3, 0}, {-udc / 3, s / 3}, {-udc / 3, 2 * s / 3}}, 0};
            model.lineToLine = LegVoltage{{{udc, 0}, {-udc, s / 3}}, 0};
        }
        break;
    }
    return model;
}

LegsModel ModelOfLeg(const ModulatedLeg& leg) {
    const ModulationSettings& m = leg.Settings();
    const int s = leg.Slots();
    LegsModel model = VoltagesOfLeg(leg);
    const double meanReference = leg.Reference().Mean(0, 2 * std::numbers::pi);
    model.exactOnSeconds = model.periodSeconds * (1 + meanReference) / 2;
    // A reference without the symmetry (a clamp to one side of the peak)
    // leaves the table nothing to lack.
    const bool mirrors = leg.MirrorsQuarterPeriod();
    model.tableSymmetric = mirrors || !leg.Reference().MirrorsQuarterPeriod();
    // Centred pulses of a symmetric table make a symmetric waveform; the
    // sampling rules that keep the symmetry keep it in every slot.
    model.legMirrored = mirrors && m.alignment == PulseAlignment::Center &&
                        (m.sampling == SamplingRule::EqualArea || m.sampling == SamplingRule::Natural);
    // For the plot: a leg of its own is drawn a third of the period on, to the nearest slot.
    for (const LegCopy& copy : leg.Legs()) {
        model.legs.emplace_back(copy.name, copy.source == 0 ? copy.delaySlots : (copy.source * s + 1) / 3);
    }
    for (int c = 0; c < LegsSketch::DutyColumns; ++c) {
        const double theta = 2 * std::numbers::pi * (c + 0.5) / LegsSketch::DutyColumns;
        model.referenceDuty.push_back(std::clamp((1 + leg.Reference().At(theta)) / 2, 0.0, 1.0));
    }
    return model;
}


}  // namespace tesmora
