#include "timer_target.h"

#include <algorithm>
#include <cmath>

#include "count_slack.h"

namespace tesmora {
namespace {


}  // namespace

std::optional<TimerTarget> ParseTimerTarget(std::string_view text) {
    for (TimerTarget t : {TimerTarget::Generic, TimerTarget::Stm32, TimerTarget::Avr, TimerTarget::Rp2040}) {
        if (text == Name(t)) return t;
    }
    return std::nullopt;
}

std::string_view Name(TimerTarget target) {
    switch (target) {
    case TimerTarget::Generic: return "generic";
    case TimerTarget::Stm32: return "stm32";
    case TimerTarget::Avr: return "avr";
    case TimerTarget::Rp2040: return "rp2040";
    }
    return "generic";
}

double Stm32DeadTimeTicks(int dtg, int ckd) {
    const double dts = static_cast<double>(1 << ckd);
    if ((dtg & 0x80) == 0) return dtg * dts;
    if ((dtg & 0xC0) == 0x80) return (64 + (dtg & 0x3F)) * 2 * dts;
    if ((dtg & 0xE0) == 0xC0) return (32 + (dtg & 0x1F)) * 8 * dts;
    return (32 + (dtg & 0x1F)) * 16 * dts;
}

std::optional<Stm32DeadTime> EncodeStm32DeadTime(double ticks) {
    // Within one CKD the codes grow, so its first long enough code is its
    // shortest; a coarser tDTS can still land closer, so every CKD is asked.
    std::optional<Stm32DeadTime> best;
    for (int ckd = 0; ckd <= 2; ++ckd) {
        for (int dtg = 0; dtg <= 0xFF; ++dtg) {
            const double made = Stm32DeadTimeTicks(dtg, ckd);
            if (made < ticks * (1 - Slack)) continue;
            if (!best || made < best->clockTicks) best = Stm32DeadTime{dtg, ckd, made};
            break;
        }
    }
    return best;
}

std::optional<int> AvrClockSelect(double prescaler) {
    for (int k = 0; k < 5; ++k) {
        if (prescaler == AvrPrescalers[k]) return k + 1;
    }
    return std::nullopt;
}

std::optional<Rp2040Divider> Rp2040DividerOf(double prescaler) {
    const double sixteenths = prescaler * 16;
    const double whole = std::nearbyint(sixteenths);
    if (std::fabs(sixteenths - whole) > Slack * whole || whole < 16 || whole >= 256 * 16) {
        return std::nullopt;
    }
    const int value = static_cast<int>(whole);
    return Rp2040Divider{value / 16, value % 16};
}

TargetTimer::TargetTimer(TimerTarget target, double clockHz, double prescaler, bool centerAligned,
                         double top, double deadTimeSeconds, int loadsPerSlot)
    : target_(target), centre_(centerAligned) {
    const double tick = prescaler / clockHz;
    const double ticksPerCount = centre_ ? 2.0 : 1.0;
    countSeconds_ = tick * ticksPerCount;
    // The dead time of the low side's own table, in whole counter ticks, and
    // the shortest time that many ticks last.
    double deadTicks = std::ceil(deadTimeSeconds / tick * (1 - Slack));
    double deadSeconds = deadTicks * tick;
    auto add = [this](std::string name, double value, std::string meaning) {
        registers_.push_back({std::move(name), value, std::move(meaning)});
    };
    if (target_ != TimerTarget::Generic && top < 1) {
        // No period register counts a slot of no counts: nothing to play back.
        return;
    }
    switch (target_) {
    case TimerTarget::Generic:
        period_ = top;
        slotSeconds_ = top * countSeconds_;
        return;
    case TimerTarget::Stm32: {
        add("PSC", prescaler - 1, "TIMx_PSC: the prescaler - 1");
        if (centre_) {
            // 0 -> ARR -> 0: 2 * ARR ticks.
            period_ = top;
            add("ARR", period_, "TIMx_ARR: the counter runs 0 -> ARR -> 0, 2 * ARR ticks a slot");
            add("CMS", 1, "TIMx_CR1.CMS: centre-aligned mode 1");
            if (loadsPerSlot == 2) {
                add("RCR", 0, "TIMx_RCR: an update at every over- and underflow, once a half slot");
            } else {
                add("RCR", 1, "TIMx_RCR: an update every second over- or underflow, once a slot");
            }
            slotSeconds_ = 2 * period_ * tick;
        } else {
            period_ = top - 1;
            add("ARR", period_, "TIMx_ARR: the counter runs 0 ... ARR, ARR + 1 ticks a slot");
            add("CMS", 0, "TIMx_CR1.CMS: edge-aligned");
            add("RCR", 0, "TIMx_RCR: an update at every overflow, once a slot");
            slotSeconds_ = (period_ + 1) * tick;
        }
        if (deadTimeSeconds > 0) {
            // The arguments refuse a dead time beyond the longest code.
            const auto code = EncodeStm32DeadTime(deadTimeSeconds * clockHz);
            const Stm32DeadTime d = code.value_or(Stm32DeadTime{0xFF, 2, Stm32LongestDeadTimeTicks});
            deadTimeSeconds_ = d.clockTicks / clockHz;
            add("DTG", d.dtg, "TIMx_BDTR.DTG[7:0]: the dead-time code");
            add("CKD", d.ckd, "TIMx_CR1.CKD: tDTS = " + std::to_string(1 << d.ckd) + " * tCK_INT");
            add("DEAD_TIME_NS", std::nearbyint(deadTimeSeconds_ * 1e9), "the dead time it makes, in ns");
        }
        return;
    }
    case TimerTarget::Avr: {
        add("CS", AvrClockSelect(prescaler).value_or(1), "TCCR1B.CS1[2:0]: the prescaler");
        if (centre_) {
            period_ = top;
            add("WGM", 8, "WGM1[3:0]: phase and frequency correct PWM, TOP = ICR1");
            add("ICR1", period_, "ICR1: the counter runs 0 -> ICR1 -> 0, 2 * ICR1 ticks a slot");
            slotSeconds_ = 2 * period_ * tick;
        } else {
            period_ = top - 1;
            add("WGM", 14, "WGM1[3:0]: fast PWM, TOP = ICR1");
            add("ICR1", period_, "ICR1: the counter runs 0 ... ICR1, ICR1 + 1 ticks a slot");
            slotSeconds_ = (period_ + 1) * tick;
        }
        break;
    }
    case TimerTarget::Rp2040: {
        const Rp2040Divider div = Rp2040DividerOf(prescaler).value_or(Rp2040Divider{});
        divFraction_ = div.fraction;
        period_ = top - 1;
        add("WRAP", period_, "TOP: the counter wraps after it");
        add("DIV_INT", div.integer, "DIV.INT");
        add("DIV_FRAC", div.fraction, "DIV.FRAC: sixteenths");
        add("PH_CORRECT", centre_ ? 1 : 0, "CSR.PH_CORRECT: counts up and down");
        slotSeconds_ = (period_ + 1) * ticksPerCount * tick;
        if (div.fraction != 0 && deadTicks > 0) {
            // A fractional divider's ticks are DIV_INT or DIV_INT + 1 clocks:
            // d ticks in a row last at least floor(d * divider) clocks.
            const double clocks = std::ceil(deadTimeSeconds * clockHz * (1 - Slack));
            const double sixteenths = 16.0 * div.integer + div.fraction;
            deadTicks = std::ceil(clocks * 16 / sixteenths);
            while (std::floor(deadTicks * sixteenths / 16) < clocks) ++deadTicks;
            deadSeconds = std::floor(deadTicks * sixteenths / 16) / clockHz;
        }
        break;
    }
    }
    // Timer1 and a PWM slice have no dead-time generator: the low side is
    // the second channel, not inverted, around BOTTOM (0), its compare the
    // dead time short of the inverted high side's.
    if (centre_ && deadTicks > 0) {
        lowOffset_ = deadTicks;
        deadTimeSeconds_ = deadSeconds;
        add("DEAD_TIME_NS", std::nearbyint(deadTimeSeconds_ * 1e9), "the dead time the low table makes, in ns");
    }
}

double TargetTimer::Compare(double counts) const {
    const double compare = RawCompare(counts);
    return ClipsForDeadTime(counts) ? LeastHighCompare() : compare;
}

bool TargetTimer::ClipsForDeadTime(double counts) const {
    return lowOffset_ > 0 && RawCompare(counts) < LeastHighCompare();
}

double TargetTimer::LeastHighCompare() const {
    // The high side's compare is where the low side's ends plus the dead
    // time; below it the low side could not end before the high side starts,
    // here or across the slot's boundary. At the top: the high side never on.
    const double never = target_ == TimerTarget::Avr ? period_ : period_ + 1;
    return std::min(lowOffset_, never);
}

double TargetTimer::RawCompare(double counts) const {
    switch (target_) {
    case TimerTarget::Generic:
    case TimerTarget::Stm32: return counts;
    case TimerTarget::Avr:
        // Fast PWM's pin is high for OCR1x + 1 ticks. Up and down, the
        // pulse is the inverting output's, around TOP, so that it does not
        // straddle the update of OCR1x at BOTTOM.
        return centre_ ? std::max(period_ - counts, 0.0) : std::max(counts - 1, 0.0);
    case TimerTarget::Rp2040:
        // The same for phase-correct counting: CC is latched at 0.
        return centre_ ? std::max(period_ + 1 - counts, 0.0) : counts;
    }
    return counts;
}

bool TargetTimer::Holds(double counts) const {
    if (target_ == TimerTarget::Generic) return true;
    const double compare = Compare(counts);
    const double low = HasLowTable() ? LowCompare(compare) : 0;
    return compare <= Largest16Bits && low <= Largest16Bits;
}

double TargetTimer::Played(double compare) const {
    // A 16-bit register keeps the low 16 bits of what is written to it.
    if (target_ != TimerTarget::Generic && compare > Largest16Bits) compare = std::fmod(compare, 65536.0);
    switch (target_) {
    case TimerTarget::Generic: return compare;
    case TimerTarget::Stm32:
        // Edge: high while CNT < CCR, all of it once CCR > ARR; centre: the
        // same counting up, and while CNT <= CCR counting down (ARR and up: all).
        return centre_ ? std::min(compare, period_) : std::min(compare, period_ + 1);
    case TimerTarget::Avr:
        // Inverting, up and down: high from the match counting up to the
        // match counting down.
        return centre_ ? period_ - std::min(compare, period_) : std::min(compare + 1, period_ + 1);
    case TimerTarget::Rp2040:
        // Inverted, phase-correct: high while the counter is not below CC.
        return centre_ ? period_ + 1 - std::min(compare, period_ + 1) : std::min(compare, period_ + 1);
    }
    return compare;
}

bool TargetTimer::Exact(double counts) const {
    if (!Holds(counts)) return false;
    const double full = centre_ && target_ != TimerTarget::Rp2040 ? period_ : period_ + 1;
    if (target_ == TimerTarget::Avr && !centre_) return counts != 0;
    if (target_ == TimerTarget::Rp2040 && divFraction_ != 0 && counts > 0 && counts < full) {
        // The divider's ticks are whole system clocks, some one longer: a
        // pulse is exact only when its ticks make whole clocks.
        const double ticks = counts * (centre_ ? 2 : 1);
        return std::fmod(ticks * divFraction_, 16.0) == 0;
    }
    return true;
}

double TargetTimer::LowCompare(double compare) const {
    // The low side is the other channel, not inverted: high around BOTTOM
    // (AVR) or 0 (RP2040) while the counter is below its compare.
    return std::max(compare - lowOffset_, 0.0);
}

}  // namespace tesmora
