#pragma once

#include <cstdint>
#include <optional>

#include "generate_tables.h"
#include "header_options.h"
#include "timer_scale.h"
#include "timer_target.h"

namespace tesmora {

// The value one pulse has in the header, and what the pulse limits did to it.
struct HeaderValue {
    double value = 0;  // a whole number: microseconds or timer counts
    // With a target, value is what its compare register gets, and counts
    // the pulse that asks for (after the limits).
    double counts = 0;
    bool capped = false;  // cut down to the --max-duty cap
    bool zeroed = false;  // shorter than --min-pulse, made zero
    bool deadTimeClipped = false;  // shortened or dropped to keep the low table's dead time
};

// Whether every header value is the pulse's rounded width, unchanged:
// microseconds, no cap, no shortest pulse.
inline bool WidthsAsTheyAre(const HeaderOptions& options) {
    return !options.TimerCounts() && !(options.maxDuty > 0) && !(options.minPulseUs > 0);
}

// Turns each pulse of a run into its header value: the rounded microseconds
// of the table files, or timer counts from the unrounded width; then the
// --max-duty cap (the largest whole value not above D times the slot), then
// --min-pulse (a value shorter than the limit becomes 0), both on the
// magnitude, so negative widths are treated like positive ones. Needs at
// least one pulse and a frequency other than 0.
class HeaderValues {
public:
    HeaderValues(const HeaderOptions& options, const TableInputs& inputs);

    // seconds is read only with timer counts. Inline for the usual header,
    // whose values are the widths as they are.
    HeaderValue Of(double seconds, std::int16_t width) const {
        if (widthsAsTheyAre_) return HeaderValue{static_cast<double>(width), static_cast<double>(width)};
        return Limited(seconds, width);
    }

    // Whether every value is the pulse's rounded width, unchanged.
    bool WidthsAsTheyAre() const { return widthsAsTheyAre_; }
    const std::optional<TimerScale>& Timer() const { return timer_; }
    // The target's registers and rules; none for the generic target.
    const std::optional<TargetTimer>& Target() const { return target_; }
    // The slot period in counts, before and after rounding; 0 without a timer.
    double ExactTop() const { return exactTop_; }
    double Top() const { return top_; }
    // The slot period in the unit of the values (microseconds or counts).
    double Slot() const { return slot_; }
    // The --max-duty cap and the --min-pulse limit in the unit of the
    // values; 0 when not asked for.
    bool HasCap() const { return hasCap_; }
    double Cap() const { return cap_; }
    double MinPulse() const { return minPulse_; }

private:
    HeaderValue Limited(double seconds, std::int16_t width) const;

    bool widthsAsTheyAre_ = false;  // microseconds, no cap, no shortest pulse
    std::optional<TimerScale> timer_;
    std::optional<TargetTimer> target_;
    double exactTop_ = 0;
    double top_ = 0;
    double slot_ = 0;
    bool hasCap_ = false;
    double cap_ = 0;
    double minPulse_ = 0;
};

}  // namespace tesmora
