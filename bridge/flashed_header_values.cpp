#include "flashed_header_values.h"

namespace tesmora {

void FlashedHeaderValues::Start(const TableInputs& inputs) {
    inputs_ = inputs;
    values_.emplace(options_, inputs);
}

FlashedValue FlashedHeaderValues::Of(double seconds, std::int16_t width) const {
    const HeaderValue v = values_->Of(seconds, width);
    FlashedValue result;
    result.delivered = v.value;
    if (const auto& target = values_->Target()) {
        // What the timer makes of the compare value, by its own rules.
        result.delivered = target->Played(v.value);
        result.limited = v.counts;
        result.inexact = !target->Exact(v.counts);
        result.deadTimeClipped = v.deadTimeClipped;
    }
    result.capped = v.capped;
    result.zeroed = v.zeroed;
    if (const auto& timer = values_->Timer()) {
        result.exact = timer->ExactCount(seconds);
        result.rounded = timer->Count(seconds);
    } else {
        result.exact = seconds * 1e6;
        result.rounded = width;
    }
    return result;
}

double FlashedHeaderValues::UnitSeconds() const {
    if (const auto& target = values_->Target()) return target->CountSeconds();
    const auto& timer = values_->Timer();
    return timer ? timer->CountUs() * 1e-6 : 1e-6;
}

double FlashedHeaderValues::SlotSeconds() const {
    // A target's slot is what its period register makes.
    if (const auto& target = values_->Target()) return target->SlotSeconds();
    return values_->Slot() * UnitSeconds();
}

bool FlashedHeaderValues::Centred() const {
    // A table in microseconds keeps the report's model: pulses in the middle.
    return !values_->Timer() || options_.centerAligned;
}

std::optional<FlashedTimer> FlashedHeaderValues::Timer() const {
    const auto& timer = values_->Timer();
    if (!timer) return std::nullopt;
    FlashedTimer t;
    t.tickSeconds = options_.prescaler / options_.timerClockHz;
    t.top = values_->Top();
    if (t.top > 0) {
        t.switchingHz = timer->SwitchingHz(t.top);
        t.outputHz = timer->OutputHz(t.top, inputs_.pulses);
    }
    t.centreAligned = options_.centerAligned;
    if (options_.prescalerAuto) t.autoPrescaler = options_.prescaler;
    if (const auto& target = values_->Target()) {
        t.target = std::string(Name(target->Target()));
        for (const TargetRegister& r : target->Registers()) t.registers.emplace_back(r.name, r.value);
        // The switching frequency the period register makes.
        t.switchingHz = 1 / target->SlotSeconds();
        t.outputHz = t.switchingHz / (2.0 * inputs_.pulses);
    }
    return t;
}

std::optional<double> FlashedHeaderValues::DeadTimeSeconds() const {
    // The STM32 delays each rising edge by its code's dead time; AVR and
    // RP2040 carve theirs out of the low side's own table.
    const auto& target = values_->Target();
    if (!target || target->Target() != TimerTarget::Stm32 || target->DeadTimeSeconds() <= 0) {
        return std::nullopt;
    }
    return target->DeadTimeSeconds();
}

}  // namespace tesmora
