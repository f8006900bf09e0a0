#include "pulse_record.h"

#include <cstddef>
#include <limits>

namespace tesmora {

void PulseRecord::Replay(PulseObserver& observer) const {
    observer.Start(inputs_);
    for (std::size_t k = 0; k < widths_.size(); ++k) {
        const double seconds = secondsWanted_ ? seconds_[k] : std::numeric_limits<double>::quiet_NaN();
        observer.Pulse(static_cast<std::int16_t>(k + 1), seconds, widths_[k]);
    }
}

}  // namespace tesmora
