#pragma once

#include <optional>
#include <string>
#include <vector>

#include "generate_tables.h"
#include "header_options.h"
#include "timer_target.h"

namespace tesmora {

// A target's timer for one design, or why it cannot be made: the one line
// the user sees.
struct TimerOutcome {
    std::optional<TargetTimer> timer;  // none for the generic target or with a problem
    std::string problem;               // empty: every register holds its value
};

// The targets by name for a message: "generic, stm32, avr or rp2040".
std::string TimerTargetChoices();

// What the timer's outputs drive: the classic table, or a bridge of that kind.
enum class TimerUse { Classic, Bipolar, Unipolar, ThreePhase };

// What the options alone ask of the target's timer, before the design is
// known: a prescaler it has, a dead time it can make, the alignment a dead
// time needs, a bridge it can drive. Empty when nothing is wrong.
std::string TimerSettingsProblem(const HeaderOptions& options, TimerUse use);

// A dead time (µs, 0: none) that cannot be meant for slots of this design:
// below 1 ns, or the whole slot. Empty when it can.
std::string DeadTimeProblem(double deadTimeUs, const TableInputs& inputs);

// The classic table's longest pulse can reach, in slots: each width is
// Usin / Udc times its slot at most (the sine's area over the slot), so
// more than one slot only when Usin is above Udc.
double ClassicLongestShare(const TableInputs& inputs);

// What can be meant but is unusual enough to say on stderr: a slot of
// fewer than 16 counts (coarse widths), a dead time below 10 ns or of a
// quarter of the slot or more.
std::vector<std::string> TimerWarnings(const HeaderOptions& options, const TableInputs& inputs);

// The timer for a design of these inputs (at least one pulse, f not 0):
// the settings, a slot of at least 2 counts, and registers that hold the
// prescaler, the slot and any pulse from empty to full. For the generic
// target only the slot is checked and no timer is made. A refusal for
// width names the smallest prescaler with which pulses up to hintShare
// slots fit (0: names none).
TimerOutcome MakeTimer(const HeaderOptions& options, const TableInputs& inputs, int loadsPerSlot = 1,
                       double hintShare = 1);

// The smallest prescaler the target has (AVR: 1, 8, 64, 256, 1024; RP2040:
// sixteenths from 1 to 255.9375; STM32: a whole PSC + 1 up to 65536;
// generic: a whole number) with which MakeTimer succeeds, a pulse of
// longestShare slots included; none when there is none.
std::optional<double> SmallestFittingPrescaler(const HeaderOptions& options, const TableInputs& inputs,
                                               double longestShare = 1);

}  // namespace tesmora
