#include "output_pulse.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace tesmora {

double PeriodSeconds(const TableInputs& inputs) {
    if (inputs.frequency == 0) return std::numeric_limits<double>::infinity();
    return 1.0 / std::abs(static_cast<double>(inputs.frequency));
}

double SlotSeconds(const TableInputs& inputs) {
    return PeriodSeconds(inputs) / (2.0 * inputs.pulses);
}

OutputPulse PulseInSlot(const TableInputs& inputs, std::int16_t i, std::int16_t widthUs,
                        bool edgeAligned) {
    const double slot = SlotSeconds(inputs);
    const double width = std::abs(static_cast<double>(widthUs)) * 1e-6;
    OutputPulse pulse;
    pulse.clipped = width > slot;
    pulse.widthSeconds = pulse.clipped ? slot : width;
    pulse.startSeconds = edgeAligned ? (i - 1) * slot : (i - 0.5) * slot - pulse.widthSeconds / 2;
    const double udc = std::abs(static_cast<double>(inputs.udc));
    pulse.height = widthUs > 0 ? udc : widthUs < 0 ? -udc : 0.0;
    return pulse;
}

}  // namespace tesmora
