#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "generate_tables.h"
#include "header_options.h"
#include "integer_type.h"
#include "timer_scale.h"
#include "timer_target.h"

namespace tesmora {

// A header for a table of S slots with one or two values a slot, one leg of
// a bridge whose other legs are copies of it: the caller says what the
// pattern is, and this writes it as the classic header does (types, us or
// timer counts, TOP, the limits), plus NAME_SLOTS, NAME_VALUES_PER_SLOT and
// the caller's offsets. NAME_LENGTH is S times the values a slot.
//
// A value is an on-time in seconds: the whole pulse with one value a slot;
// with two, the on-time of one half of a centred slot, which an up-down
// counting timer compares in that half: its count is then round(seconds *
// clock / prescaler) (one count a tick), where one value a slot centre-
// aligned is halved as in the classic header.
struct SlotTableLayout {
    HeaderOptions options;
    std::array<std::string, 4> texts;  // as given, for the comment
    TableInputs inputs;
    int slots = 0;
    int valuesPerSlot = 1;
    double slotSeconds = 0;
    std::vector<std::string> arguments;    // that shaped the pattern, for the reproducing command
    std::vector<std::string> description;  // comment lines: what the pattern is, how to unfold it
    std::vector<std::pair<std::string, int>> defines;  // NAME_ + first, in slots
    // Legs with a table each (three phases whose legs are no whole number
    // of slots apart): NAME[NAME_LEGS][NAME_LENGTH], and the slots of leg
    // p are numbered p * slots ... (p + 1) * slots - 1 below.
    int legs = 1;
    // Asked once for each value, in order.
    std::function<double(int slot, int value)> seconds;
};

// What a first pass over every value found: the type, the range, what the
// limits changed, the warnings for stderr. Raises HeaderError when the
// header cannot be made as asked.
class SlotTableHeader {
public:
    explicit SlotTableHeader(SlotTableLayout layout);

    const std::vector<std::string>& Warnings() const { return warnings_; }
    bool TimerCounts() const { return timer_.has_value(); }
    double Top() const { return top_; }  // 0 without a timer
    // The on-time in the header's unit of value k of slot s (0 <= s < legs *
    // slots), after the limits, as the timer plays it back.
    double Value(int slot, int value) const;
    // What the array holds for it: the same, or a target's compare value
    // (AVR, RP2040), and the low side's compare for a dead time.
    double Written(int slot, int value) const;
    double WrittenLow(int slot) const;
    // The same before --max-duty and --min-pulse.
    double Unlimited(int slot, int value) const;
    // The exact on-time in seconds that the value is made from.
    double Seconds(int slot, int value) const {
        return seconds_[static_cast<std::size_t>(slot * layout_.valuesPerSlot + value)];
    }
    int Capped() const { return capped_; }  // values changed by --max-duty
    int Zeroed() const { return zeroed_; }  // by --min-pulse
    // Slots whose pulse was shortened or dropped to keep the low side's dead time.
    int DeadTimeClipped() const { return deadTimeClipped_; }
    // The whole header for a file of this name (UTF-8, the name as the
    // include guard and the comment show it).
    std::string Text(const std::string& fileName) const;

    const SlotTableLayout& Layout() const { return layout_; }
    // --target's registers; none for the generic target.
    const std::optional<TargetTimer>& Target() const { return target_; }
    const IntegerType& Type() const { return *type_; }
    double Min() const { return min_; }
    double Max() const { return max_; }
    double ExactTop() const { return exactTop_; }
    double Cap() const { return cap_; }

private:
    // After --max-duty and --min-pulse, before a target plays it.
    double Limited(int slot, int value) const;
    // Timer1 and a PWM slice: checks the layout they can play, and counts the
    // slots the dead time shortens.
    void CheckTwoOutputTarget();
    std::string Comment(const std::string& fileName) const;
    // NAME[NAME_LENGTH][3] for --dma-burst.
    std::string BurstArray(std::size_t width) const;
    // NAME_LOW[NAME_LENGTH]: the low side's compare values.
    std::string LowArray(std::size_t width) const;

    SlotTableLayout layout_;
    std::optional<TimerScale> timer_;
    std::optional<TargetTimer> target_;
    double top_ = 0;
    double exactTop_ = 0;
    double cap_ = 0;  // 0: no --max-duty
    const IntegerType* type_ = nullptr;
    double min_ = 0;
    double max_ = 0;
    int capped_ = 0;
    int zeroed_ = 0;
    int deadTimeClipped_ = 0;
    bool compareValues_ = false;  // the array holds compare values, not on-times
    std::vector<std::string> warnings_;
    std::vector<double> seconds_;  // every value's seconds, slot by slot
};

}  // namespace tesmora
