#include "timer_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>

#include "number_text.h"
#include "timer_scale.h"

namespace tesmora {
namespace {

std::string Option(const HeaderOptions& o) { return "--target " + std::string(Name(o.target)); }

TimerScale Scale(const HeaderOptions& o) { return TimerScale(o.timerClockHz, o.prescaler, o.centerAligned); }

double SlotUs(const TableInputs& in) { return 1e6 / (2.0 * in.pulses * std::abs(static_cast<int>(in.frequency))); }

// How the slot's counts are worked out, for the messages.
std::string SlotFormula(const HeaderOptions& o, const TableInputs& in) {
    return NumberText(o.timerClockHz) + " Hz / " + NumberText(o.prescaler) + (o.centerAligned ? " / 2" : "") +
           " / (2 * " + std::to_string(in.pulses) + " * " + std::to_string(std::abs(in.frequency)) + " Hz)";
}

// The register that sets the period and the one that takes the compare
// values, by their names in each manual.
const char* PeriodRegister(TimerTarget t) {
    return t == TimerTarget::Stm32 ? "ARR" : t == TimerTarget::Avr ? "ICR1" : "WRAP";
}
const char* CompareRegister(TimerTarget t) {
    return t == TimerTarget::Stm32 ? "CCR" : t == TimerTarget::Avr ? "OCR1A" : "CC";
}

double RegisterValue(const TargetTimer& timer, const std::string& name) {
    for (const TargetRegister& r : timer.Registers()) {
        if (r.name == name) return r.value;
    }
    return 0;
}

// Ends a refusal for width: what to use instead.
std::string FittingHint(const HeaderOptions& o, const TableInputs& in, double share) {
    const bool avr = o.target == TimerTarget::Avr;
    const char* what = o.target == TimerTarget::Rp2040 ? "divider" : "prescaler";
    const std::string whose = avr ? " Timer1 has" : "";
    const auto fitting = SmallestFittingPrescaler(o, in, share);
    if (!fitting) {
        return "; no " + std::string(what) + whose + " makes it fit: use a slower timer clock or more pulses";
    }
    return "; the smallest " + std::string(what) + whose + " with which it fits is " + NumberText(*fitting) +
           " (--prescaler " + ExactNumberText(*fitting) + ", or --prescaler auto)";
}

// Whether the prescaler is one the target has.
std::string PrescalerProblem(const HeaderOptions& o) {
    const double p = o.prescaler;
    switch (o.target) {
    case TimerTarget::Generic:
        if (p < 1) return "--prescaler " + NumberText(p) + " is below 1: a prescaler divides the timer's clock";
        break;
    case TimerTarget::Stm32:
        if (p != std::floor(p) || p < 1 || p > 65536) {
            return Option(o) + ": TIMx_PSC + 1 is a whole prescaler from 1 to 65536, not " + NumberText(p);
        }
        break;
    case TimerTarget::Avr:
        if (!AvrClockSelect(p)) {
            return Option(o) + ": Timer1's prescaler is 1, 8, 64, 256 or 1024, not " + NumberText(p);
        }
        break;
    case TimerTarget::Rp2040:
        if (!Rp2040DividerOf(p)) {
            return Option(o) + ": the divider DIV_INT + DIV_FRAC / 16 is a whole number of sixteenths "
                               "from 1 to 255.9375, not " + NumberText(p);
        }
        break;
    }
    return {};
}

// The smallest of the target's prescalers for which fits holds, where fits
// is false up to some prescaler and true from there on.
std::optional<double> FirstFitting(TimerTarget target, const std::function<bool(double)>& fits) {
    if (target == TimerTarget::Avr) {
        for (double p : AvrPrescalers) {
            if (fits(p)) return p;
        }
        return std::nullopt;
    }
    // STM32 and generic: whole numbers; RP2040: sixteenths.
    const double step = target == TimerTarget::Rp2040 ? 1.0 / 16 : 1.0;
    long low = target == TimerTarget::Rp2040 ? 16 : 1;
    long high = target == TimerTarget::Rp2040 ? 256 * 16 - 1 : 65536;
    if (!fits(high * step)) return std::nullopt;
    while (low < high) {
        const long middle = low + (high - low) / 2;
        if (fits(middle * step)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low * step;
}

}  // namespace

std::string TimerTargetChoices() {
    const TimerTarget all[] = {TimerTarget::Generic, TimerTarget::Stm32, TimerTarget::Avr, TimerTarget::Rp2040};
    std::string text;
    for (std::size_t k = 0; k < std::size(all); ++k) {
        text += k == 0 ? "" : k + 1 == std::size(all) ? " or " : ", ";
        text += Name(all[k]);
    }
    return text;
}

std::string TimerSettingsProblem(const HeaderOptions& o, TimerUse use) {
    if (const std::string problem = PrescalerProblem(o); !problem.empty()) return problem;
    const double dead = o.deadTimeUs;
    switch (o.target) {
    case TimerTarget::Generic: break;
    case TimerTarget::Stm32:
        if (dead > 0 && !EncodeStm32DeadTime(dead * 1e-6 * o.timerClockHz)) {
            return "--dead-time " + NumberText(dead) + " is longer than the STM32's longest at " +
                   NumberText(o.timerClockHz) + " Hz: " +
                   NumberText(Stm32LongestDeadTimeTicks / o.timerClockHz * 1e6) +
                   " us (DTG 0xFF, CKD: tDTS = 4 * tCK_INT)";
        }
        break;
    case TimerTarget::Avr:
    case TimerTarget::Rp2040: {
        // Timer1 and a PWM slice have two outputs: one leg with its two
        // switches, or two legs without a dead time between them.
        const bool avr = o.target == TimerTarget::Avr;
        if (use == TimerUse::ThreePhase) {
            return Option(o) + " has two outputs; for --modulation three-phase take --target stm32 (TIM1/TIM8) "
                               "or leave it out";
        }
        if (use == TimerUse::Unipolar && dead > 0) {
            return Option(o) + " has two outputs, one a leg for --modulation unipolar, so no dead time between a "
                               "leg's switches: leave --dead-time to the gate drivers, or take --modulation bipolar";
        }
        if (avr && use != TimerUse::Classic && !o.centerAligned) {
            return Option(o) + " with --modulation needs --center-aligned: OC1B is the second output, so in fast "
                               "PWM no compare match is left to mark BOTTOM for the update";
        }
        if (dead > 0 && !o.centerAligned) {
            return Option(o) + " with --dead-time needs --center-aligned: " +
                   (avr ? "in fast PWM both outputs switch together at BOTTOM, so Timer1 cannot hold one back"
                        : "counting up, both channels switch together at the wrap, so the slice cannot hold "
                          "one back");
        }
        break;
    }
    }
    return {};
}

std::string DeadTimeProblem(double deadTimeUs, const TableInputs& in) {
    if (!(deadTimeUs > 0)) return {};
    if (deadTimeUs < 1e-3) {
        return "--dead-time " + NumberText(deadTimeUs) + " µs is below 1 ns: the dead time is in "
               "microseconds (--dead-time 1 is 1 µs)";
    }
    const double slot = SlotUs(in);
    if (deadTimeUs >= slot) {
        return "--dead-time " + NumberText(deadTimeUs) + " µs is not shorter than the slot, " + NumberText(slot) +
               " µs (1 / (2 * " + std::to_string(in.pulses) + " * " + std::to_string(std::abs(in.frequency)) +
               " Hz)): no pulse would be left";
    }
    return {};
}

double ClassicLongestShare(const TableInputs& in) {
    if (in.udc == 0) return 1;
    return std::max(1.0, std::fabs(static_cast<double>(in.usin) / in.udc));
}

std::vector<std::string> TimerWarnings(const HeaderOptions& o, const TableInputs& in) {
    std::vector<std::string> warnings;
    if (o.TimerCounts()) {
        const double top = Scale(o).Top(in.pulses, in.frequency);
        if (top >= 2 && top < 16) {
            warnings.push_back("the slot is only " + NumberText(top) + " counts (" + SlotFormula(o, in) +
                               "): every width is a whole count of it, so the table is coarse; a faster "
                               "--timer-clock or a smaller --prescaler makes it finer");
        }
    }
    const double dead = o.deadTimeUs;
    if (dead >= 1e-3 && dead < 1e-2) {
        warnings.push_back("--dead-time " + NumberText(dead) + " µs is " + NumberText(dead * 1e3) +
                           " ns, shorter than gate drivers switch: the dead time is in microseconds");
    }
    const double slot = SlotUs(in);
    if (dead >= slot / 4 && dead < slot) {
        warnings.push_back("--dead-time " + NumberText(dead) + " µs is " + NumberText(dead / slot * 100) +
                           " % of the " + NumberText(slot) + " µs slot: every pulse loses that much of it");
    }
    return warnings;
}

TimerOutcome MakeTimer(const HeaderOptions& o, const TableInputs& in, int loadsPerSlot, double hintShare) {
    TimerOutcome outcome;
    if (const std::string p = TimerSettingsProblem(o, TimerUse::Classic); !p.empty()) return {std::nullopt, p};
    const double top = Scale(o).Top(in.pulses, in.frequency);
    if (top < 2) {
        // The usual slip: the clock in MHz, where it is in Hz.
        return {std::nullopt, "--timer-clock " + NumberText(o.timerClockHz) + " Hz makes a slot of " +
                                  NumberText(Scale(o).ExactTop(in.pulses, in.frequency)) + " counts (" +
                                  SlotFormula(o, in) + "), and a timer needs at least 2: the clock is in Hz "
                                  "(72 MHz is --timer-clock 72e6)"};
    }
    if (o.target != TimerTarget::Generic) {
        if (const std::string p = DeadTimeProblem(o.deadTimeUs, in); !p.empty()) return {std::nullopt, p};
    }
    if (o.target == TimerTarget::Generic) return outcome;
    TargetTimer timer(o.target, o.timerClockHz, o.prescaler, o.centerAligned, top, o.deadTimeUs * 1e-6,
                      loadsPerSlot);
    const std::string period = PeriodRegister(o.target);
    const double periodValue = RegisterValue(timer, period);
    if (periodValue > Largest16Bits) {
        return {std::nullopt, Option(o) + ": " + period + " = " + NumberText(periodValue) +
                                  " does not fit in its 16 bits (0 to 65535)" + (hintShare > 0 ? FittingHint(o, in, hintShare) : std::string())};
    }
    for (double counts : {0.0, top}) {
        if (!timer.Holds(counts)) {
            return {std::nullopt, Option(o) + ": a pulse of " + NumberText(counts) + " counts needs " +
                                      CompareRegister(o.target) + " = " + NumberText(timer.Compare(counts)) +
                                      ", which does not fit in its 16 bits (0 to 65535)" + (hintShare > 0 ? FittingHint(o, in, hintShare) : std::string())};
        }
    }
    outcome.timer.emplace(std::move(timer));
    return outcome;
}

std::optional<double> SmallestFittingPrescaler(const HeaderOptions& options, const TableInputs& in,
                                               double longestShare) {
    HeaderOptions o = options;
    if (o.target == TimerTarget::Generic) {
        o.prescaler = 1;
        return Scale(o).SmallestPrescalerFor(Largest16Bits, in.pulses, in.frequency);
    }
    auto fits = [&](double p) {
        o.prescaler = p;
        const double top = Scale(o).Top(in.pulses, in.frequency);
        // Slower still, the slot is too short: the widths fit from here on.
        if (top < 2) return true;
        const TimerOutcome made = MakeTimer(o, in, 1, 0);
        return made.timer && made.timer->Holds(std::nearbyint(top * longestShare));
    };
    const auto first = FirstFitting(o.target, fits);
    if (!first) return std::nullopt;
    o.prescaler = *first;
    const TimerOutcome made = MakeTimer(o, in, 1, 0);
    if (!made.timer) return std::nullopt;
    return first;
}

}  // namespace tesmora
