#include "pulse_train_sketch.h"

#include <algorithm>
#include <cmath>

namespace tesmora {

void PulseTrainSketch::Start(const TableInputs& inputs) {
    Begin(inputs, tesmora::PeriodSeconds(inputs));
}

void PulseTrainSketch::Begin(const TableInputs& inputs, double periodSeconds) {
    inputs_ = inputs;
    period_ = periodSeconds;
    pulses_.clear();
    duty_.clear();
    if (HasEveryPulse()) {
        pulses_.reserve(static_cast<std::size_t>(std::max<int>(inputs.pulses, 0)));
    } else {
        duty_.assign(Columns, 0.0);
    }
}

void PulseTrainSketch::Pulse(std::int16_t i, double, std::int16_t width) {
    Add(PulseInSlot(inputs_, i, width, edgeAligned_));
}

void PulseTrainSketch::Add(const OutputPulse& pulse) {
    if (HasEveryPulse()) {
        pulses_.push_back(pulse);
        return;
    }
    if (pulse.height == 0) return;
    // Spread the pulse over the columns it overlaps, in column units.
    const double column = period_ / 2 / Columns;
    const double from = pulse.startSeconds / column;
    const double to = (pulse.startSeconds + pulse.widthSeconds) / column;
    const double sign = pulse.height > 0 ? 1.0 : -1.0;
    const int first = std::clamp(static_cast<int>(std::floor(from)), 0, Columns - 1);
    const int last = std::clamp(static_cast<int>(std::floor(to)), 0, Columns - 1);
    for (int c = first; c <= last; ++c) {
        const double overlap = std::min<double>(to, c + 1) - std::max<double>(from, c);
        if (overlap > 0) duty_[static_cast<std::size_t>(c)] += sign * overlap;
    }
}

}  // namespace tesmora
