#include "timer_scale.h"

#include <cmath>

namespace tesmora {

TimerScale::TimerScale(double clockHz, double prescaler, bool centerAligned)
    : clockHz_(clockHz), prescaler_(prescaler), divisor_(centerAligned ? 2.0 : 1.0) {}

double TimerScale::ExactCount(double seconds) const {
    return seconds * clockHz_ / prescaler_ / divisor_;
}

double TimerScale::Count(double seconds) const {
    // The default rounding mode: to nearest, ties to even.
    return std::nearbyint(ExactCount(seconds));
}

double TimerScale::ExactTop(int pulses, double frequencyHz) const {
    return clockHz_ / prescaler_ / (2.0 * pulses * std::fabs(frequencyHz)) / divisor_;
}

double TimerScale::Top(int pulses, double frequencyHz) const {
    return std::nearbyint(ExactTop(pulses, frequencyHz));
}

double TimerScale::SwitchingHz(double top) const {
    return clockHz_ / prescaler_ / divisor_ / top;
}

double TimerScale::OutputHz(double top, int pulses) const {
    return SwitchingHz(top) / (2.0 * pulses);
}

double TimerScale::CountUs() const { return prescaler_ * divisor_ / clockHz_ * 1e6; }

double TimerScale::SmallestPrescalerFor(double limit, int pulses, double frequencyHz) const {
    const double slotTicks = clockHz_ / (2.0 * pulses * std::fabs(frequencyHz)) / divisor_;
    // At most one below the answer, then up to the first that really fits
    // (a prescaler too large to step by one is taken as it is).
    double prescaler = std::fmax(1.0, std::floor(slotTicks / (limit + 0.5)));
    while (TimerScale(clockHz_, prescaler, divisor_ == 2.0).Top(pulses, frequencyHz) > limit &&
           prescaler + 1.0 != prescaler) {
        prescaler += 1.0;
    }
    return prescaler;
}

}  // namespace tesmora
