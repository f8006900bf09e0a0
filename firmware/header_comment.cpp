#include "header_comment.h"

#include <cmath>
#include <cstdlib>

#include "header_values.h"
#include "number_text.h"
#include "shell_quote.h"
#include "version.h"

namespace tesmora {
namespace {

const HeaderOptions Defaults;

}  // namespace

std::string InputText(int value, const std::string& text, const char* unit) {
    std::string shown = std::to_string(value) + unit;
    if (text != std::to_string(value)) shown += " (from " + ShellQuote(text) + ")";
    return shown;
}

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::vector<std::string> ReproducingArguments(const HeaderPlan& plan) {
    const HeaderOptions& o = plan.options;
    std::vector<std::string> a{"tesmora-tables", "--no-files", "--header", o.path};
    if (o.name != Defaults.name) a.insert(a.end(), {"--name", o.name});
    if (o.type != Defaults.type) a.insert(a.end(), {"--type", o.type});
    if (o.perLine != Defaults.perLine) a.insert(a.end(), {"--per-line", std::to_string(o.perLine)});
    if (!o.hexadecimal) a.push_back("--dec");
    if (o.qualifier != Defaults.qualifier) a.insert(a.end(), {"--qualifier", o.qualifier});
    if (o.TimerCounts()) {
        a.insert(a.end(), {"--timer-clock", ExactNumberText(o.timerClockHz)});
        if (o.prescaler != 1) a.insert(a.end(), {"--prescaler", ExactNumberText(o.prescaler)});
        if (o.centerAligned) a.push_back("--center-aligned");
    }
    if (o.Registers()) {
        a.insert(a.end(), {"--target", std::string(Name(o.target))});
        if (o.deadTimeUs > 0) a.insert(a.end(), {"--dead-time", ExactNumberText(o.deadTimeUs)});
        if (o.dmaBurst) a.push_back("--dma-burst");
    }
    if (o.minPulseUs > 0) a.insert(a.end(), {"--min-pulse", ExactNumberText(o.minPulseUs)});
    if (o.maxDuty > 0) a.insert(a.end(), {"--max-duty", ExactNumberText(o.maxDuty)});
    // The texts as given, so the comment comes out the same too; after "--"
    // when one starts with a minus sign and might pass for an option.
    for (const std::string& text : plan.texts) {
        if (!text.empty() && text[0] == '-') {
            a.push_back("--");
            break;
        }
    }
    a.insert(a.end(), plan.texts.begin(), plan.texts.end());
    return a;
}

std::string HeaderComment(const HeaderPlan& plan, const std::string& fileName) {
    const HeaderOptions& o = plan.options;
    const TableInputs& in = plan.inputs;
    const HeaderValues values(o, in);
    const std::string top = o.name + "_TOP";
    const double slotUs = 1e6 / (2.0 * in.pulses * std::abs(in.frequency));
    std::string c;
    auto line = [&c](const std::string& text) { c += text.empty() ? " *\n" : " * " + text + "\n"; };

    c += "/*\n";
    line(ShellQuote(fileName) + ": SPWM pulse widths of one half period (0-180 degrees),");
    line("by the equal-area rule. Made by tesmora-tables " TESMORA_VERSION
         "; do not edit, make it again with");
    line("  " + ShellCommand(ReproducingArguments(plan)));
    line("");
    line("Inputs:   output frequency " + InputText(in.frequency, plan.texts[0], " Hz") + ", " +
         InputText(in.pulses, plan.texts[1], "") + " pulses in the half period,");
    line("          Udc " + InputText(in.udc, plan.texts[2], " V") + ", Usin " +
         InputText(in.usin, plan.texts[3], " V"));
    if (values.Timer()) {
        const std::string scale = NumberText(o.timerClockHz) + " / " + NumberText(o.prescaler) +
                                  (o.centerAligned ? " / 2" : "");
        line("Values:   timer counts at " + NumberText(o.timerClockHz) + " Hz, prescaler " +
             NumberText(o.prescaler) + (o.prescalerAuto ? " (picked by --prescaler auto)" : "") + ", " +
             (o.centerAligned ? "centre-aligned (up-down) counting:"
                              : "edge-aligned (up) counting:"));
        line("          round(width in seconds * " + scale + "), ties to even");
        line("Slot:     " + NumberText(slotUs) + " us = " +
             (o.centerAligned ? "2 * " + top + " counts, " + top + " = "
                              : top + " counts, " + top + " = ") +
             NumberText(values.Top()) + " (" + NumberText(values.ExactTop()) + " before rounding)");
        if (values.Top() >= 1) {
            line("Achieved: switching frequency " +
                 NumberText(values.Timer()->SwitchingHz(values.Top())) + " Hz, output frequency " +
                 NumberText(values.Timer()->OutputHz(values.Top(), in.pulses)) + " Hz");
        } else {
            // A TOP of 0 switches at no frequency at all.
            line("Achieved: nothing, the slot is shorter than one count");
        }
    } else {
        line("Values:   pulse widths in microseconds, rounded to the nearest, ties to even");
        line("Slot:     " + NumberText(slotUs) + " us");
    }
    if (o.maxDuty > 0) {
        line("Limit:    --max-duty " + NumberText(o.maxDuty) + ": at most " +
             NumberText(values.Cap()) + ", " + Plural(plan.capped, "pulse", "pulses") + " cut down");
    }
    if (o.minPulseUs > 0) {
        line("Limit:    --min-pulse " + NumberText(o.minPulseUs) + " us: " +
             Plural(plan.zeroed, "pulse", "pulses") + " made 0");
    }
    line("Array:    " + std::string(plan.type->name) +
         (o.type == "auto" ? " (auto: the smallest type that holds every value)" : "") +
         ", values " + NumberText(plan.min) + " to " + NumberText(plan.max));
    c += " */\n";
    return c;
}

}  // namespace tesmora
