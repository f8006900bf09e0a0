#include "slot_table_header.h"

#include <algorithm>
#include <cmath>

#include "c_literal.h"
#include "c_qualifier.h"
#include "c_names.h"
#include "count_slack.h"
#include "header_comment.h"
#include "header_plan.h"
#include "number_text.h"
#include "shell_quote.h"
#include "target_header.h"
#include "two_output_bridge.h"
#include "timer_rules.h"
#include "version.h"

namespace tesmora {

SlotTableHeader::SlotTableHeader(SlotTableLayout layout) : layout_(std::move(layout)) {
    // Each value is worked out once; the passes below and the text read it back.
    const int rows = layout_.legs * layout_.slots;
    seconds_.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(layout_.valuesPerSlot));
    for (int s = 0; s < rows; ++s) {
        for (int v = 0; v < layout_.valuesPerSlot; ++v) {
            seconds_[static_cast<std::size_t>(s * layout_.valuesPerSlot + v)] = layout_.seconds(s, v);
        }
    }
    const HeaderOptions& o = layout_.options;
    const int n = layout_.inputs.pulses;
    const double f = layout_.inputs.frequency;
    const bool halves = layout_.valuesPerSlot == 2;
    double span = layout_.slotSeconds * 1e6 / (halves ? 2 : 1);
    warnings_ = TimerWarnings(o, layout_.inputs);
    if (o.TimerCounts()) {
        timer_.emplace(o.timerClockHz, o.prescaler, o.centerAligned);
        exactTop_ = timer_->ExactTop(n, f);
        top_ = timer_->Top(n, f);
        span = top_;
        const std::string topName = o.name + "_TOP";
        if (top_ >= 1e18) {
            throw HeaderError(topName + " = " + NumberText(top_) +
                              " counts is beyond any timer: use a larger prescaler");
        }
        if (top_ < 1) {
            warnings_.push_back("the slot is " + NumberText(exactTop_) +
                                " counts, shorter than one count: use a faster timer clock or a "
                                "smaller prescaler");
        } else if (std::fabs(exactTop_ - top_) > 1e-9 * exactTop_) {
            warnings_.push_back("the slot is " + NumberText(exactTop_) + " counts, not a whole number: with " +
                                topName + " = " + NumberText(top_) + " the switching frequency is " +
                                NumberText(timer_->SwitchingHz(top_)) + " Hz and the output frequency " +
                                NumberText(timer_->OutputHz(top_, n)) + " Hz (asked for " +
                                NumberText(2.0 * n * std::fabs(f)) + " Hz and " +
                                NumberText(std::fabs(f)) + " Hz)");
        }
    }
    if (o.Registers()) {
        TimerOutcome made = MakeTimer(o, layout_.inputs, layout_.valuesPerSlot);
        if (!made.problem.empty()) throw HeaderError(made.problem);
        target_ = std::move(made.timer);
        if (o.target == TimerTarget::Avr || o.target == TimerTarget::Rp2040) CheckTwoOutputTarget();
    }
    if (o.maxDuty > 0) cap_ = std::floor(o.maxDuty * span * (1 + Slack));

    // The first pass: the range, what the limits changed, the first value
    // that does not fit.
    const IntegerType* fixed = FindIntegerType(o.type);
    int outside = -1;
    double outsideValue = 0;
    int unheld = -1;  // the first value the target's compare register cannot hold
    int full = 0;
    for (int s = 0; s < rows; ++s) {
        bool zeroedSlot = false;
        for (int v = 0; v < layout_.valuesPerSlot; ++v) {
            const double unlimited = Unlimited(s, v);
            const double limited = Limited(s, v);
            const double value = Written(s, v);
            if (cap_ > 0 && unlimited > cap_) ++capped_;
            if (limited == 0 && unlimited != 0) zeroedSlot = true;
            const int index = s * layout_.valuesPerSlot + v;
            if (index == 0) {
                min_ = max_ = value;
            } else {
                min_ = std::min(min_, value);
                max_ = std::max(max_, value);
            }
            if (target_ && unheld < 0 && !target_->Holds(value)) unheld = index;
            if (fixed && outside < 0 && !fixed->Holds(value)) {
                outside = index;
                outsideValue = value;
            }
            const bool shortened = compareValues_ && target_->ClipsForDeadTime(limited);
            if (timer_ && top_ >= 1 && limited >= top_ && !shortened) ++full;
        }
        zeroed_ += zeroedSlot;
    }
    auto shown = [&](int index, double value) {
        return o.name + "[" + std::to_string(index) + "] = " + NumberText(value) + " (slot " +
               std::to_string(index / layout_.valuesPerSlot) + ")";
    };
    if (unheld >= 0) {
        throw HeaderError(shown(unheld, Value(unheld / layout_.valuesPerSlot, unheld % layout_.valuesPerSlot)) +
                          " does not fit in --target " + std::string(Name(o.target)) +
                          "'s 16-bit compare register");
    }
    if (fixed) {
        if (outside >= 0) {
            throw HeaderError(shown(outside, outsideValue) + " does not fit in " +
                              std::string(fixed->name) + " (" + NumberText(fixed->min) + " to " +
                              NumberText(fixed->max) + ")");
        }
        type_ = fixed;
    } else {
        type_ = SmallestIntegerType(min_, max_);
        if (!type_) {
            throw HeaderError(o.name + " holds " + NumberText(max_) +
                              ", which does not fit in any type, not even uint32_t");
        }
    }
    if (timer_ && top_ >= 1) {
        if (full > 0) {
            warnings_.push_back(std::to_string(full) + (full == 1 ? " value is " : " values are ") +
                                o.name + "_TOP (" + NumberText(top_) + ") or more: the switch stays on for " +
                                (halves ? "that half of its slot" : "its slot"));
        }
        const double limit = std::min(type_->max, 65535.0);
        if (!target_ && top_ > limit) {
            warnings_.push_back(o.name + "_TOP = " + NumberText(top_) + " does not fit in " +
                                (limit < 65535.0 ? std::string(type_->name) : std::string("a 16-bit timer")) +
                                "; the smallest prescaler with which it fits is " +
                                NumberText(timer_->SmallestPrescalerFor(limit, n, f)));
        }
    }
}

double SlotTableHeader::Unlimited(int slot, int value) const {
    const double seconds = seconds_[static_cast<std::size_t>(slot * layout_.valuesPerSlot + value)];
    if (!timer_) return std::nearbyint(seconds * 1e6) + 0.0;
    // A half of a centred slot is compared tick for tick: twice the seconds
    // through the halving scale.
    return timer_->Count(layout_.valuesPerSlot == 2 ? 2 * seconds : seconds) + 0.0;
}

void SlotTableHeader::CheckTwoOutputTarget() {
    const HeaderOptions& o = layout_.options;
    const std::string option = "--target " + std::string(Name(o.target));
    if (layout_.valuesPerSlot != 1 || layout_.legs != 1) {
        throw HeaderError(option + " loads its compare registers once a slot, for two outputs: take a "
                                   "sampling rule with one value a slot (equal-area, regular or natural)");
    }
    compareValues_ = true;
    for (int s = 0; s < layout_.slots; ++s) deadTimeClipped_ += target_->ClipsForDeadTime(Limited(s, 0));
    if (deadTimeClipped_ > 0) warnings_.push_back(DeadTimeClippedLine(*target_, deadTimeClipped_));
}

double SlotTableHeader::Value(int slot, int value) const {
    const double limited = Limited(slot, value);
    return compareValues_ ? target_->Played(target_->Compare(limited)) : limited;
}

double SlotTableHeader::Written(int slot, int value) const {
    const double limited = Limited(slot, value);
    return compareValues_ ? target_->Compare(limited) : limited;
}

double SlotTableHeader::WrittenLow(int slot) const { return target_->LowCompare(Written(slot, 0)); }

double SlotTableHeader::Limited(int slot, int value) const {
    double result = Unlimited(slot, value);
    if (cap_ > 0 && result > cap_) result = cap_;
    const double minUs = layout_.options.minPulseUs;
    if (minUs > 0 && result != 0) {
        double onSeconds = 0;
        for (int v = 0; v < layout_.valuesPerSlot; ++v) {
            onSeconds += seconds_[static_cast<std::size_t>(slot * layout_.valuesPerSlot + v)];
        }
        if (onSeconds * 1e6 < minUs * (1 - Slack)) result = 0;
    }
    return result;
}

std::string SlotTableHeader::Comment(const std::string& fileName) const {
    const HeaderOptions& o = layout_.options;
    const TableInputs& in = layout_.inputs;
    HeaderPlan plan;
    plan.options = o;
    plan.texts = layout_.texts;
    plan.inputs = in;
    std::vector<std::string> command = ReproducingArguments(plan);
    command.insert(command.begin() + 4, layout_.arguments.begin(), layout_.arguments.end());
    const std::string top = o.name + "_TOP";
    const double slotUs = layout_.slotSeconds * 1e6;
    std::string c;
    auto line = [&c](const std::string& text) { c += text.empty() ? " *\n" : " * " + text + "\n"; };
    c += "/*\n";
    line(ShellQuote(fileName) + ": SPWM on-times of " +
         (layout_.legs > 1 ? std::to_string(layout_.legs) + " legs" : std::string("one leg")) +
         " over one period, " + std::to_string(layout_.slots) + " slots.");
    line("Made by tesmora-tables " TESMORA_VERSION "; do not edit, make it again with");
    line("  " + ShellCommand(command));
    line("");
    line("Inputs:   output frequency " + InputText(in.frequency, layout_.texts[0], " Hz") + ", " +
         InputText(in.pulses, layout_.texts[1], "") + " pulses in the half period,");
    line("          Udc " + InputText(in.udc, layout_.texts[2], " V") + ", Usin " +
         InputText(in.usin, layout_.texts[3], " V"));
    for (const std::string& d : layout_.description) line(d);
    const bool halves = layout_.valuesPerSlot == 2;
    if (timer_) {
        line("Values:   timer counts at " + NumberText(o.timerClockHz) + " Hz, prescaler " +
             NumberText(o.prescaler) + (o.prescalerAuto ? " (picked by --prescaler auto)" : "") + ", " +
             (o.centerAligned ? "centre-aligned (up-down) counting" : "edge-aligned (up) counting") +
             ", ties to even:");
        line(halves ? "          round(on-time of the half in seconds * " + NumberText(o.timerClockHz) +
                          " / " + NumberText(o.prescaler) + ")"
                    : "          round(on-time in seconds * " + NumberText(o.timerClockHz) + " / " +
                          NumberText(o.prescaler) + (o.centerAligned ? " / 2)" : ")"));
        line("Slot:     " + NumberText(slotUs) + " us = " + (o.centerAligned ? "2 * " : "") + top +
             " counts, " + top + " = " + NumberText(top_) + " (" + NumberText(exactTop_) +
             " before rounding)");
        if (top_ >= 1) {
            line("Achieved: switching frequency " + NumberText(timer_->SwitchingHz(top_)) +
                 " Hz, output frequency " + NumberText(timer_->OutputHz(top_, in.pulses)) + " Hz");
        }
    } else {
        line(halves ? "Values:   on-time of each half of the slot in microseconds, rounded, ties to even"
                    : "Values:   on-time in microseconds, rounded to the nearest, ties to even");
        line("Slot:     " + NumberText(slotUs) + " us");
    }
    if (o.maxDuty > 0) {
        line("Limit:    --max-duty " + NumberText(o.maxDuty) + ": at most " + NumberText(cap_) + ", " +
             Plural(capped_, "value", "values") + " cut down");
    }
    if (o.minPulseUs > 0) {
        line("Limit:    --min-pulse " + NumberText(o.minPulseUs) + " us: " +
             Plural(zeroed_, "slot", "slots") + " made 0");
    }
    line("Array:    " + std::string(type_->name) +
         (o.type == "auto" ? " (auto: the smallest type that holds every value)" : "") +
         ", values " + NumberText(min_) + " to " + NumberText(max_));
    c += " */\n";
    return c;
}

std::string SlotTableHeader::BurstArray(std::size_t width) const {
    // Legs B and C unfolded from leg A by the phase offset, or their own
    // rows: each item's three values side by side.
    const HeaderOptions& o = layout_.options;
    const int per = layout_.valuesPerSlot;
    const int slots = layout_.slots;
    int offset = 0;
    for (const auto& [suffix, value] : layout_.defines) {
        if (suffix == "PHASE_OFFSET") offset = value;
    }
    const int length = slots * per;
    std::string text = std::string(type_->name) + " " + o.name + "[" + o.name + "_LENGTH][3] = {\n";
    for (int index = 0; index < length; ++index) {
        const int slot = index / per;
        text += "    {";
        for (int leg = 0; leg < 3; ++leg) {
            const int row = layout_.legs > 1 ? leg * slots + slot : (slot + slots - (leg * offset) % slots) % slots;
            const std::string literal = IntegerLiteral(Written(row, index % per), *type_, o.hexadecimal);
            text += std::string(leg == 0 ? " " : ", ") + std::string(width - std::min(width, literal.size()), ' ') +
                    literal;
        }
        text += index + 1 == length ? " }\n" : " },\n";
    }
    return text + "};\n";
}

std::string SlotTableHeader::Text(const std::string& fileName) const {
    const HeaderOptions& o = layout_.options;
    std::vector<std::string> taken{o.name, o.name + "_LENGTH", o.name + "_TOP", o.name + "_SLOTS",
                                   o.name + "_VALUES_PER_SLOT"};
    if (layout_.legs > 1) taken.push_back(o.name + "_LEGS");
    for (const auto& [suffix, value] : layout_.defines) taken.push_back(o.name + "_" + suffix);
    const std::string guard = IncludeGuard(fileName, o.name, taken);
    const std::size_t width = std::max(IntegerLiteral(min_, *type_, o.hexadecimal).size(),
                                       IntegerLiteral(max_, *type_, o.hexadecimal).size());
    const int length = layout_.slots * layout_.valuesPerSlot;

    std::string text = Comment(fileName);
    text += "#ifndef " + guard + "\n#define " + guard + "\n\n#include <stdint.h>\n";
    if (NamesProgmem(o.qualifier)) text += "#include <avr/pgmspace.h>\n";
    text += "\n#define " + o.name + "_LENGTH " + std::to_string(length) + "\n";
    if (timer_) text += "#define " + o.name + "_TOP " + UnsignedLiteral(top_) + "\n";
    text += "#define " + o.name + "_SLOTS " + std::to_string(layout_.slots) + "\n";
    text += "#define " + o.name + "_VALUES_PER_SLOT " + std::to_string(layout_.valuesPerSlot) + "\n";
    if (layout_.legs > 1) text += "#define " + o.name + "_LEGS " + std::to_string(layout_.legs) + "\n";
    for (const auto& [suffix, value] : layout_.defines) {
        text += "#define " + o.name + "_" + suffix + " " + std::to_string(value) + "\n";
    }
    if (target_) {
        text += compareValues_ ? TwoOutputBridgeDefines(layout_, *target_, deadTimeClipped_) : SlotTargetDefines(layout_, *target_);
    }
    text += "\n";
    if (!o.qualifier.empty()) text += o.qualifier + " ";
    if (o.dmaBurst) {
        text += BurstArray(width);
        if (target_) text += SlotTargetInit(layout_, *target_);
        text += "\n#endif /* " + guard + " */\n";
        return text;
    }
    const bool rows = layout_.legs > 1;
    text += std::string(type_->name) + " " + o.name + (rows ? "[" + o.name + "_LEGS]" : std::string()) + "[" +
            o.name + "_LENGTH] = {\n";

    std::string item;
    const std::string indent = rows ? "        " : "    ";
    for (int leg = 0; leg < layout_.legs; ++leg) {
        if (rows) text += "    {  /* leg " + std::string(1, static_cast<char>('A' + leg)) + " */\n";
        for (int index = 0; index < length; ++index) {
            const int slot = leg * layout_.slots + index / layout_.valuesPerSlot;
            const std::string literal =
                IntegerLiteral(Written(slot, index % layout_.valuesPerSlot), *type_, o.hexadecimal);
            const bool first = index % o.perLine == 0;
            const bool last = (index + 1) % o.perLine == 0 || index + 1 == length;
            item.assign(first ? indent : " ");
            item.append(width - std::min(width, literal.size()), ' ');
            item += literal;
            if (index + 1 != length) item += ',';
            if (last) item += '\n';
            text += item;
        }
        if (rows) text += std::string("    }") + (leg + 1 < layout_.legs ? ",\n" : "\n");
    }
    text += "};\n";
    if (target_ && target_->HasLowTable()) text += LowArray(width);
    if (compareValues_) {
        text += TwoOutputBridgeInit(layout_, *target_, *type_);
    } else if (target_) {
        text += SlotTargetInit(layout_, *target_);
    }
    text += "\n#endif /* " + guard + " */\n";
    return text;
}

std::string SlotTableHeader::LowArray(std::size_t width) const {
    const HeaderOptions& o = layout_.options;
    std::string text = "\n";
    if (!o.qualifier.empty()) text += o.qualifier + " ";
    text += std::string(type_->name) + " " + o.name + "_LOW[" + o.name + "_LENGTH] = {\n";
    for (int slot = 0; slot < layout_.slots; ++slot) {
        const std::string literal = IntegerLiteral(WrittenLow(slot), *type_, o.hexadecimal);
        text += std::string(slot % o.perLine == 0 ? "    " : " ") + std::string(width - std::min(width, literal.size()), ' ') +
                literal + (slot + 1 != layout_.slots ? "," : "") +
                ((slot + 1) % o.perLine == 0 || slot + 1 == layout_.slots ? "\n" : "");
    }
    return text + "};\n";
}

}  // namespace tesmora
