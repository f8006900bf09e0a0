#include "header_values.h"

#include <cmath>
#include <utility>

#include "count_slack.h"
#include "header_plan.h"
#include "timer_rules.h"

namespace tesmora {
namespace {


}  // namespace

HeaderValues::HeaderValues(const HeaderOptions& options, const TableInputs& inputs) {
    if (options.TimerCounts()) {
        timer_.emplace(options.timerClockHz, options.prescaler, options.centerAligned);
        exactTop_ = timer_->ExactTop(inputs.pulses, inputs.frequency);
        top_ = timer_->Top(inputs.pulses, inputs.frequency);
        // The timer's slot is what it really counts: TOP.
        slot_ = top_;
        if (options.Registers()) {
            TimerOutcome made = MakeTimer(options, inputs, 1, ClassicLongestShare(inputs));
            if (!made.problem.empty()) throw HeaderError(made.problem);
            target_ = std::move(made.timer);
        }
    } else {
        slot_ = 1e6 / (2.0 * inputs.pulses * std::fabs(static_cast<double>(inputs.frequency)));
    }
    if (options.maxDuty > 0) {
        hasCap_ = true;
        cap_ = std::floor(options.maxDuty * slot_ * (1 + Slack));
    }
    if (options.minPulseUs > 0) {
        minPulse_ = timer_ ? options.minPulseUs / timer_->CountUs() : options.minPulseUs;
    }
    widthsAsTheyAre_ = tesmora::WidthsAsTheyAre(options);
}

HeaderValue HeaderValues::Limited(double seconds, std::int16_t width) const {
    HeaderValue result;
    result.value = timer_ ? timer_->Count(seconds) : width;
    const double sign = result.value < 0 ? -1.0 : 1.0;
    if (hasCap_ && std::fabs(result.value) > cap_) {
        result.value = sign * cap_ + 0.0;  // + 0.0: never a negative zero
        result.capped = true;
    }
    if (minPulse_ > 0 && result.value != 0 && std::fabs(result.value) < minPulse_ * (1 - Slack)) {
        result.value = 0;
        result.zeroed = true;
    }
    result.counts = result.value;
    if (target_) {
        result.deadTimeClipped = target_->ClipsForDeadTime(result.value);
        result.value = target_->Compare(result.value);
    }
    return result;
}

}  // namespace tesmora
