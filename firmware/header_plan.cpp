#include "header_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "header_values.h"
#include "number_text.h"
#include "pulse_fan_out.h"
#include "timer_rules.h"

namespace tesmora {
namespace {

// A value of the array with its place, for the messages.
struct Item {
    int index = -1;  // in the array, from 0; -1: none
    double value = 0;
};

// The first pass: sees every pulse, and keeps their values where it is
// given the record that keeps the pulses.
class HeaderSurvey : public PulseObserver {
public:
    HeaderSurvey(const HeaderOptions& options, const PulseRecord* record)
        : options_(options), type_(FindIntegerType(options.type)), record_(record) {}

    // Whether the record alone follows the pulses: the values are its widths.
    bool LeavesPulsesToRecord() const { return record_ && WidthsAsTheyAre(options_); }

    void Start(const TableInputs& inputs) override { Survey(inputs); }

    bool UsesSeconds() const override { return options_.TimerCounts(); }

    void Pulse(std::int16_t i, double seconds, std::int16_t width) override {
        if (values_->WidthsAsTheyAre()) {
            Range(i - 1, width);
        } else {
            Survey(i, seconds, width);
        }
    }

private:
    void Survey(const TableInputs& inputs) {
        if (inputs.pulses < 1) {
            throw HeaderError("a header needs at least one pulse, and the divisions value gives " +
                              std::to_string(inputs.pulses));
        }
        inputs_ = inputs;
        // f = 0 stops the run at its first pulse: there is no slot to measure.
        if (inputs.frequency != 0) values_.emplace(options_, inputs);
        if (record_ && values_ && !values_->WidthsAsTheyAre()) kept_.reserve(static_cast<std::size_t>(inputs.pulses));
    }

    // Where the values are the widths the record keeps, their range and the
    // first that the type cannot hold are found there after the run. A width
    // always fits the widest types.
    void RangeOfRecordedWidths() {
        const std::vector<std::int16_t>& widths = record_->Widths();
        if (widths.empty()) return;
        std::int16_t lowest = widths[0];
        std::int16_t highest = widths[0];
        for (const std::int16_t width : widths) {
            lowest = std::min(lowest, width);
            highest = std::max(highest, width);
        }
        min_ = lowest;
        max_ = highest;
        if (!type_ || (type_->Holds(min_) && type_->Holds(max_))) return;
        for (std::size_t k = 0; k < widths.size(); ++k) {
            if (!type_->Holds(widths[k])) {
                outsideType_ = Item{static_cast<int>(k), static_cast<double>(widths[k])};
                return;
            }
        }
    }

    // The first value outside a range is a new smallest or largest one, so
    // the ranges are checked only then.
    void Range(int index, double value) {
        if (index == 0 || value < min_ || value > max_) NewExtreme(index, value);
    }

    // Out of line, as is the survey of values that are not the widths, so
    // that the usual pulse costs a few instructions.
    [[gnu::noinline]] void NewExtreme(int index, double value) {
        if (index == 0) {
            min_ = max_ = value;
        } else {
            min_ = std::min(min_, value);
            max_ = std::max(max_, value);
        }
        Remember(outsideType_, type_ && !type_->Holds(value), index, value);
        Remember(outsideUnsigned_, !WidestIntegerType(false).Holds(value) && value > 0, index, value);
        Remember(outsideSigned_, !WidestIntegerType(true).Holds(value), index, value);
    }

    [[gnu::noinline]] void Survey(std::int16_t i, double seconds, std::int16_t width) {
        // Only timer counts are made from the unrounded width.
        const HeaderValue v = values_->Of(options_.TimerCounts() ? seconds : std::numeric_limits<double>::quiet_NaN(), width);
        const int index = i - 1;
        if (record_) kept_.push_back(v.value);
        capped_ += v.capped;
        zeroed_ += v.zeroed;
        deadTimeClipped_ += v.deadTimeClipped;
        Range(index, v.value);
        if (const auto& target = values_->Target()) {
            // The table's own value: the register's is inverted on some targets.
            Remember(negative_, v.counts < 0, index, v.counts);
            Remember(unheld_, !target->Holds(v.counts), index, v.value);
            if (!target->Exact(v.counts)) ++inexact_;
        }
        // A pulse the dead time shortened does not fill its slot.
        if (values_->Timer() && std::fabs(v.counts) >= values_->Top() && !v.deadTimeClipped) {
            Remember(firstFull_, true, index, v.value);
            ++full_;
        }
    }

public:
    HeaderPlan Finish(const std::array<std::string, 4>& texts) {
        if (LeavesPulsesToRecord()) RangeOfRecordedWidths();
        HeaderPlan plan;
        plan.values = std::move(kept_);
        plan.options = options_;
        plan.texts = texts;
        plan.inputs = inputs_;
        plan.min = min_;
        plan.max = max_;
        plan.capped = capped_;
        plan.zeroed = zeroed_;
        plan.deadTimeClipped = deadTimeClipped_;
        if (type_) {
            if (outsideType_.index >= 0) {
                throw HeaderError(Shown(outsideType_) + " does not fit in " +
                                  std::string(type_->name) + " (" + NumberText(type_->min) +
                                  " to " + NumberText(type_->max) + ")");
            }
            plan.type = type_;
        } else {
            plan.type = SmallestIntegerType(min_, max_);
            if (!plan.type) {
                const bool negative = min_ < 0;
                throw HeaderError(Shown(negative ? outsideSigned_ : outsideUnsigned_) +
                                  " does not fit in any type, not even " +
                                  std::string(WidestIntegerType(negative).name));
            }
        }
        if (negative_.index >= 0) {
            throw HeaderError(Shown(negative_) + " is negative, and --target " +
                              std::string(Name(options_.target)) +
                              "'s compare register holds no negative count");
        }
        if (unheld_.index >= 0) {
            // Only a pulse longer than its slot gets here (Usin above Udc).
            const auto fitting = SmallestFittingPrescaler(options_, inputs_, ClassicLongestShare(inputs_));
            throw HeaderError(Shown(unheld_) + " does not fit in --target " + std::string(Name(options_.target)) +
                              "'s 16-bit compare register" +
                              (fitting ? "; the smallest prescaler with which it fits is " + NumberText(*fitting) +
                                             " (--prescaler " + ExactNumberText(*fitting) + ", or --prescaler auto)"
                                       : std::string("; no prescaler of the target makes it fit")));
        }
        plan.warnings = tesmora::TimerWarnings(options_, inputs_);
        if (values_->Timer()) TimerWarnings(plan, !values_->Target());
        if (values_->Target()) TargetWarnings(plan);
        return plan;
    }

private:
    static void Remember(Item& item, bool when, int index, double value) {
        if (when && item.index < 0) item = Item{index, value};
    }

    std::string Shown(const Item& item) const {
        return options_.name + "[" + std::to_string(item.index) + "] = " + NumberText(item.value) +
               " (pulse " + std::to_string(item.index + 1) + ")";
    }

    // generic: no target's registers were checked, so TOP's fit is a warning.
    void TimerWarnings(HeaderPlan& plan, bool generic) const {
        const TimerScale& timer = *values_->Timer();
        const double top = values_->Top();
        const double exact = values_->ExactTop();
        const std::string topName = options_.name + "_TOP";
        const int n = inputs_.pulses;
        if (top >= 1e18) {
            throw HeaderError(topName + " = " + NumberText(top) +
                              " counts is beyond any timer: use a larger prescaler");
        }
        if (top < 1) {
            plan.warnings.push_back("the slot is " + NumberText(exact) +
                                    " counts, shorter than one count: use a faster timer clock "
                                    "or a smaller prescaler");
            return;
        }
        if (std::fabs(exact - top) > 1e-9 * exact) {
            plan.warnings.push_back(
                "the slot is " + NumberText(exact) + " counts, not a whole number: with " +
                topName + " = " + NumberText(top) + " the switching frequency is " +
                NumberText(timer.SwitchingHz(top)) + " Hz and the output frequency " +
                NumberText(timer.OutputHz(top, n)) + " Hz (asked for " +
                NumberText(2.0 * n * std::abs(inputs_.frequency)) + " Hz and " +
                NumberText(std::abs(inputs_.frequency)) + " Hz)");
        }
        if (full_ > 0) {
            plan.warnings.push_back(std::to_string(full_) + (full_ == 1 ? " pulse is " : " pulses are ") +
                                    topName + " (" + NumberText(top) +
                                    ") or more and fill" + (full_ == 1 ? "s" : "") +
                                    " the slot; the first is " + Shown(firstFull_));
        }
        const double limit = std::min(plan.type->max, 65535.0);
        if (generic && top > limit) {
            const std::string where = limit < 65535.0 ? std::string(plan.type->name)
                                                      : std::string("a 16-bit timer");
            plan.warnings.push_back(topName + " = " + NumberText(top) + " does not fit in " +
                                    where + "; the smallest prescaler with which it fits is " +
                                    NumberText(timer.SmallestPrescalerFor(limit, n,
                                                                          inputs_.frequency)));
        }
    }

    void TargetWarnings(HeaderPlan& plan) const {
        const TargetTimer& target = *values_->Target();
        if (target.Target() == TimerTarget::Avr && inexact_ > 0) {
            plan.warnings.push_back(std::to_string(inexact_) +
                                    (inexact_ == 1 ? " pulse is" : " pulses are") +
                                    " 0 counts, which fast PWM cannot make: OCR1A = 0 is a pulse "
                                    "of one tick (--center-aligned makes 0 exact)");
        }
        if (target.Target() == TimerTarget::Rp2040 && std::fmod(options_.prescaler, 1.0) != 0) {
            const std::string pulses =
                inexact_ == 0 ? "the pulses keep their lengths"
                              : std::to_string(inexact_) + (inexact_ == 1 ? " pulse is" : " pulses are") +
                                    " a clock off now and then";
            plan.warnings.push_back("the divider " + NumberText(options_.prescaler) +
                                    " is fractional: its ticks are whole system clocks, some one "
                                    "longer than others, so " + pulses +
                                    " and the edges move by up to a clock (a whole divider makes "
                                    "them exact)");
        }
        if (deadTimeClipped_ > 0) plan.warnings.push_back(DeadTimeClippedLine(target, deadTimeClipped_));
    }

    HeaderOptions options_;
    const IntegerType* type_;  // nullptr: auto
    const PulseRecord* record_;
    std::vector<double> kept_;  // the values, with a record and where they are not its widths
    TableInputs inputs_;
    std::optional<HeaderValues> values_;
    double min_ = 0;
    double max_ = 0;
    int capped_ = 0;
    int zeroed_ = 0;
    int deadTimeClipped_ = 0;
    Item outsideType_;
    Item outsideUnsigned_;
    Item outsideSigned_;
    Item firstFull_;
    int full_ = 0;
    Item negative_;
    Item unheld_;         // the first value its compare register cannot hold
    int inexact_ = 0;  // pulses the target cannot make as asked
};

}  // namespace

std::string DeadTimeClippedLine(const TargetTimer& target, int slots) {
    return std::to_string(slots) + (slots == 1 ? " slot asks" : " slots ask") +
           " for a pulse too long to leave the low side the dead time of " +
           NumberText(target.DeadTimeSeconds() * 1e6) + " us on both sides: " +
           (slots == 1 ? "its pulse is" : "their pulses are") +
           " shortened (dropped where the slot is shorter), never the gap";
}

HeaderPlan PlanHeader(const HeaderOptions& options, const std::array<std::string, 4>& texts,
                      const PulseFanOut* alongside, PulseRecord* record) {
    HeaderSurvey survey(options, record);
    // One flat list, so that each pulse costs one call per observer.
    PulseFanOut pass;
    if (survey.LeavesPulsesToRecord()) {
        // It sees the inputs, before the others: a header without pulses is
        // refused first.
        survey.Start(ConvertInputs(texts[0], texts[1], texts[2], texts[3]));
    } else {
        pass.Add(survey);
    }
    if (alongside) pass.AddEach(*alongside);
    ComputePulses(texts[0], texts[1], texts[2], texts[3], pass, record);
    return survey.Finish(texts);
}

}  // namespace tesmora
