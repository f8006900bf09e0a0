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
    const auto& timer = values_->Timer();
    return timer ? timer->CountUs() * 1e-6 : 1e-6;
}

double FlashedHeaderValues::SlotSeconds() const { return values_->Slot() * UnitSeconds(); }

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
    return t;
}

}  // namespace tesmora
