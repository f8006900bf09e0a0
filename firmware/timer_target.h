#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesmora {

// The timer a header is made for: generic counts and TOP, or one timer's own
// registers, by its reference manual.
enum class TimerTarget { Generic, Stm32, Avr, Rp2040 };

std::optional<TimerTarget> ParseTimerTarget(std::string_view text);
std::string_view Name(TimerTarget target);

// STM32 advanced-control timers: BDTR.DTG[7:0] and CR1.CKD[1:0]. The dead
// time is, in tDTS = tCK_INT * (1, 2 or 4 by CKD):
//   DTG[7] = 0:      DTG[6:0]
//   DTG[7:6] = 10:   (64 + DTG[5:0]) * 2
//   DTG[7:5] = 110:  (32 + DTG[4:0]) * 8
//   DTG[7:5] = 111:  (32 + DTG[4:0]) * 16
struct Stm32DeadTime {
    int dtg = 0;
    int ckd = 0;           // the field: 0, 1 or 2 for tDTS = 1, 2 or 4 clocks
    double clockTicks = 0;  // the dead time it makes, in tCK_INT
};

// The dead time a code makes, in tCK_INT.
double Stm32DeadTimeTicks(int dtg, int ckd);
// The shortest dead time not shorter than asked (in tCK_INT) over every
// code and every CKD, with the finest tDTS among equals; none beyond the
// longest.
std::optional<Stm32DeadTime> EncodeStm32DeadTime(double ticks);
// The longest: DTG 0xFF with CKD 2 (tDTS = 4 clocks), 4032 clocks.
constexpr double Stm32LongestDeadTimeTicks = 63.0 * 16 * 4;

// The prescalers Timer1 of the ATmega family has, and the CS1[2:0] code of one.
constexpr double AvrPrescalers[] = {1, 8, 64, 256, 1024};
std::optional<int> AvrClockSelect(double prescaler);

// RP2040 PWM slice divider: DIV_INT + DIV_FRAC / 16, from 1 to below 256.
struct Rp2040Divider {
    int integer = 1;
    int fraction = 0;
};
std::optional<Rp2040Divider> Rp2040DividerOf(double prescaler);

// The widest value TOP/ARR/ICR1/WRAP and the compare registers hold: all
// three targets' are 16 bits.
constexpr double Largest16Bits = 65535;

// One register value the header defines as NAME_<name>.
struct TargetRegister {
    std::string name;
    double value = 0;
    std::string meaning;  // for the comment
};

struct TimerOutcome;
struct HeaderOptions;
struct TableInputs;

// How one target's timer is set up for a table, and how it plays a
// compare value back. Counts are the table's unit: ticks of the counter,
// two ticks each when it counts up and down. Made only by MakeTimer
// (timer_rules.h), which refuses what the registers cannot hold.
class TargetTimer {
public:
    TimerTarget Target() const { return target_; }
    const std::vector<TargetRegister>& Registers() const { return registers_; }
    // What goes into the compare register for a pulse of this many counts.
    // With a low table, a pulse too long to leave the low side the dead time
    // on both sides is shortened (dropped where the slot is shorter than it).
    double Compare(double counts) const;
    // Whether Compare shortens or drops this pulse for the dead time.
    bool ClipsForDeadTime(double counts) const;
    // The pulse the timer makes from a compare value, in counts.
    double Played(double compare) const;
    // Whether a pulse of this many counts comes out as asked (the AVR's
    // fast PWM cannot make 0; a fractional RP2040 divider stretches some
    // pulses by a system clock).
    bool Exact(double counts) const;
    // The slot as the period registers make it, in seconds, and one count.
    double SlotSeconds() const { return slotSeconds_; }
    double CountSeconds() const { return countSeconds_; }
    // The compare value of the low side for a dead time (AVR and RP2040
    // centre-aligned with a dead time): the high side's less the dead time.
    bool HasLowTable() const { return lowOffset_ > 0; }
    double LowCompare(double compare) const;
    // The low table's dead time in ticks of the counter (0: none).
    double DeadTimeTicks() const { return lowOffset_; }
    // The dead time achieved, in seconds (0: none asked).
    double DeadTimeSeconds() const { return deadTimeSeconds_; }
    // Whether the compare register holds the value for a pulse of this
    // many counts (and the low side's, when there is one).
    bool Holds(double counts) const;

private:
    friend TimerOutcome MakeTimer(const HeaderOptions&, const TableInputs&, int, double);
    // top: the slot in counts; deadTimeSeconds 0: none; loadsPerSlot 2: a
    // compare value for each half of a centred slot (an STM32 only).
    // Trusts MakeTimer's checks.
    TargetTimer(TimerTarget target, double clockHz, double prescaler, bool centerAligned,
                double top, double deadTimeSeconds, int loadsPerSlot = 1);

    TimerTarget target_;
    bool centre_;
    // The compare value for a pulse before the dead time's shortening, and
    // the least one that leaves the low side its dead time.
    double RawCompare(double counts) const;
    double LeastHighCompare() const;

    double period_ = 0;  // the counter's period register: ARR, ICR1 or TOP
    double lowOffset_ = 0;
    int divFraction_ = 0;
    double slotSeconds_ = 0;
    double countSeconds_ = 0;
    double deadTimeSeconds_ = 0;
    std::vector<TargetRegister> registers_;
};

}  // namespace tesmora
