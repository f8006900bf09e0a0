#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "generate_tables.h"

namespace tesmora {

// One pulse as the firmware holds it, in the unit of its values
// (microseconds, or timer counts), with the sign of the width.
struct FlashedValue {
    double exact = 0;      // before any rounding
    double rounded = 0;    // rounded to the unit, before the pulse limits
    double delivered = 0;  // after --max-duty and --min-pulse, as the timer plays it
    std::optional<double> limited;  // with a target: after the limits, before it plays them
    bool capped = false;   // changed by --max-duty
    bool zeroed = false;   // changed by --min-pulse
    bool inexact = false;  // the target's timer cannot play it as asked
    bool deadTimeClipped = false;  // shortened or dropped to keep the low side's dead time
};

// The timer that plays the values back, for the report's `timer` figures.
struct FlashedTimer {
    double tickSeconds = 0;      // one tick: prescaler / clock
    double top = 0;              // the slot in counts, as flashed
    double switchingHz = 0;      // what that TOP gives
    double outputHz = 0;
    bool centreAligned = false;  // up-down counting: one count is two ticks
    std::optional<double> autoPrescaler;  // the one --prescaler auto picked
    // A timer's own registers (--target); empty target: generic counts.
    std::string target;
    std::vector<std::pair<std::string, double>> registers;
};

// How the values that go into the firmware are made from the table's
// pulses, and how the firmware plays them back. The report computes the
// output from these instead of the microsecond table; the front end that
// knows the firmware's rules provides them.
class FlashedValues {
public:
    virtual ~FlashedValues() = default;
    // Before the first pulse of a run with N >= 1 and f != 0.
    virtual void Start(const TableInputs& inputs) = 0;
    virtual FlashedValue Of(double seconds, std::int16_t width) const = 0;
    // One step of the values, and the slot, in seconds as played back.
    virtual double UnitSeconds() const = 0;
    virtual double SlotSeconds() const = 0;
    // Where a pulse sits in its slot: in the middle (centre-aligned counting,
    // or a table in microseconds), else at the slot's start.
    virtual bool Centred() const = 0;
    // None: the values are microseconds, not timer counts.
    virtual std::optional<FlashedTimer> Timer() const = 0;
    // The dead time the timer itself makes, when it makes one (an STM32's
    // dead-time generator), instead of the one asked for.
    virtual std::optional<double> DeadTimeSeconds() const { return std::nullopt; }
};

}  // namespace tesmora
