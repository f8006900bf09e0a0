#pragma once

namespace tesmora {

// A timer that turns pulse widths into compare counts: its input clock, its
// prescaler, and whether it counts up and down (centre-aligned), in which
// case a compare value of c gives a pulse of 2c ticks.
class TimerScale {
public:
    TimerScale(double clockHz, double prescaler, bool centerAligned);

    // The compare count of a width in seconds: the nearest integer of
    // seconds * clock / prescaler, divided by 2 before the rounding when
    // centre-aligned (round(seconds * clock / prescaler / 2)), ties to even.
    double Count(double seconds) const;
    // The same before rounding.
    double ExactCount(double seconds) const;

    // One slot, 1 / (2 N f) seconds, in counts before rounding; halved the
    // same way when centre-aligned.
    double ExactTop(int pulses, double frequencyHz) const;
    // TOP: ExactTop rounded to the nearest integer, ties to even.
    double Top(int pulses, double frequencyHz) const;

    // The switching frequency a timer with this TOP gives, and the output
    // frequency that follows from it for N pulses in the half period.
    double SwitchingHz(double top) const;
    double OutputHz(double top, int pulses) const;

    // The length of one count of a pulse, in microseconds.
    double CountUs() const;

    // The smallest whole prescaler from 1 up with which TOP is at most limit.
    double SmallestPrescalerFor(double limit, int pulses, double frequencyHz) const;

private:
    double clockHz_;
    double prescaler_;
    double divisor_;  // 2 when centre-aligned, else 1
};

}  // namespace tesmora
