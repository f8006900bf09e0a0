/*
 * Keeps one run's inputs and pulses in arrays that Start sizes, and plays them back in pulse
 * order.
 */
#include "pulse_record.h"

#include <cstddef>
#include <limits>

namespace tesmora {

void PulseRecord::Start(const TableInputs& inputs) {
    inputs_ = inputs;
    const std::size_t pulses = inputs.pulses > 0 ? static_cast<std::size_t>(inputs.pulses) : 0;
    seconds_.assign(secondsWanted_ ? pulses : 0, 0.0);
    widths_.assign(pulses, 0);
}

void PulseRecord::Pulse(std::int16_t i, double seconds, std::int16_t width) {
    // Pulse 1 goes to index 0; i = 0 gives -1, which wraps to a huge size_t, so the single
    // comparison below rejects both ends.
    const auto k = static_cast<std::size_t>(i - 1);
    if (k >= widths_.size()) return;
    if (secondsWanted_) seconds_[k] = seconds;
    widths_[k] = width;
}

void PulseRecord::Replay(PulseObserver& observer) const {
    observer.Start(inputs_);
    for (std::size_t k = 0; k < widths_.size(); ++k) {
        const double seconds = secondsWanted_ ? seconds_[k] : std::numeric_limits<double>::quiet_NaN();
        observer.Pulse(static_cast<std::int16_t>(k + 1), seconds, widths_[k]);
    }
}

}  // namespace tesmora
