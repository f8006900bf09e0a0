#include "modulation_run.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "console.h"
#include "header_plan.h"
#include "legs_model.h"
#include "modulated_leg.h"
#include "modulation_csv.h"
#include "output_paths.h"
#include "plot_svg.h"
#include "replacing_file.h"
#include "report_json.h"
#include "report_text.h"
#include "run_error.h"
#include "slot_table_header.h"

namespace tesmora {
namespace {

int Fail(const std::string& message, int status) {
    Print(stderr, "tesmora-tables: " + message + "\n");
    return status;
}

// What the inputs must give for a pattern; empty when they do.
std::string InputsProblem(const ModulationSettings& settings, const TableInputs& in) {
    const std::string kind = "--modulation " + std::string(Name(settings.kind));
    if (in.pulses < 1) {
        return kind + " needs at least one pulse, and the divisions value gives " +
               std::to_string(in.pulses);
    }
    if (settings.kind == ModulationKind::ThreePhase && in.pulses % 3 != 0) {
        const int nearest = in.pulses % 3 == 1 ? in.pulses - 1 : in.pulses + 1;
        return kind + " shares 2N slots among three phases, so N must be a multiple of 3: N = " +
               std::to_string(in.pulses) + " does not work, N = " +
               std::to_string(nearest > 0 ? nearest : 3) + " does";
    }
    return {};
}

// The arguments that made this pattern, for the header's command.
std::vector<std::string> PatternArguments(const CommandLine& c) {
    const ModulationSettings& m = c.modulation;
    std::vector<std::string> a{"--modulation", std::string(Name(m.kind))};
    if (m.reference != ReferenceKind::Sine) a.insert(a.end(), {"--reference", std::string(Name(m.reference))});
    if (m.sampling != SamplingRule::EqualArea) a.insert(a.end(), {"--sampling", std::string(Name(m.sampling))});
    // Only where the timer does not decide it already.
    if (c.header.timerClockHz == 0 && m.alignment != PulseAlignment::Center) {
        a.insert(a.end(), {"--alignment", std::string(Name(m.alignment))});
    }
    return a;
}

std::vector<std::string> PatternDescription(const ModulatedLeg& leg, const std::string& name) {
    const ModulationSettings& m = leg.Settings();
    char index[64];
    std::snprintf(index, sizeof index, "%.6g", leg.Index());
    std::vector<std::string> d;
    d.push_back("Pattern:  " + std::string(Name(m.kind)) + ", reference " + std::string(Name(m.reference)) +
                ", sampling " + std::string(Name(m.sampling)) + ", alignment " +
                std::string(Name(m.alignment)) + ", m = " + index +
                (m.kind == ModulationKind::ThreePhase ? " (2 Usin / Udc)" : " (Usin / Udc)"));
    d.push_back("Slots:    " + name + "_SLOTS = 2N slots a period, " + name +
                "_VALUES_PER_SLOT values each: leg A's upper switch");
    if (leg.ValuesPerSlot() == 2) {
        d.push_back("          on-time in slot k is " + name + "[2k] in its first half (counting");
        d.push_back("          down from the carrier's peak) plus " + name + "[2k + 1] in its second");
    } else {
        d.push_back(std::string("          on-time in slot k is ") + name + "[k], " +
                    (m.alignment == PulseAlignment::Center ? "centred in the slot"
                                                           : "from the slot's start"));
    }
    switch (m.kind) {
    case ModulationKind::Bipolar:
        d.push_back("Legs:     leg B is the complement of leg A (on while A is off)");
        break;
    case ModulationKind::Unipolar:
        d.push_back("Legs:     leg B in slot k = leg A in slot (k + " + name + "_SLOTS - " + name +
                    "_LEG_B_OFFSET) % " + name + "_SLOTS");
        break;
    case ModulationKind::ThreePhase:
        d.push_back("Legs:     leg B in slot k = leg A in slot (k + " + name + "_SLOTS - " + name +
                    "_PHASE_OFFSET) % " + name + "_SLOTS,");
        d.push_back("          leg C the same with 2 * " + name + "_PHASE_OFFSET");
        break;
    case ModulationKind::UnipolarHalf: break;
    }
    return d;
}

}  // namespace

int RunModulation(const CommandLine& command) {
    TableInputs inputs;
    try {
        const auto& v = command.values;
        inputs = ConvertInputs(v[0], v[1], v[2], v[3]);
    } catch (const RunError& error) {
        return Fail(error.what(), 1);
    }
    if (const std::string problem = InputsProblem(command.modulation, inputs); !problem.empty()) {
        return Fail(problem, 2);
    }
    // As for the classic table: no slot without a frequency, no duty without Udc.
    if (inputs.frequency == 0 || inputs.udc == 0) return Fail(RunError::ArithmeticFault().what(), 1);
    const ModulatedLeg leg(command.modulation, inputs);

    // Whatever has timer counts (the header, the CSV) takes them from one plan.
    std::optional<SlotTableHeader> table;
    if (command.header.Wanted() || (!command.csvPath.empty() && command.header.TimerCounts())) {
        SlotTableSpec spec;
        spec.options = command.header;
        spec.texts = command.values;
        spec.inputs = inputs;
        spec.slots = leg.Slots();
        spec.valuesPerSlot = leg.ValuesPerSlot();
        spec.slotSeconds = leg.SlotSeconds();
        spec.arguments = PatternArguments(command);
        spec.description = PatternDescription(leg, command.header.name);
        if (command.modulation.kind == ModulationKind::Unipolar) {
            spec.defines.emplace_back("LEG_B_OFFSET", inputs.pulses);
        } else if (command.modulation.kind == ModulationKind::ThreePhase) {
            spec.defines.emplace_back("PHASE_OFFSET", leg.Slots() / 3);
        }
        const double slotSeconds = leg.SlotSeconds();
        spec.seconds = [&leg, slotSeconds](int k, int v) { return leg.Slot(k).values[v] * slotSeconds; };
        try {
            table.emplace(std::move(spec));
        } catch (const HeaderError& error) {
            return Fail(error.what(), 2);
        }
        if (command.header.Wanted()) {
            for (const std::string& warning : table->Warnings()) {
                Print(stderr, "tesmora-tables: warning: " + warning + "\n");
            }
        }
    }
    // Every file is made whole under a temporary name, then the report goes
    // out, and only then do they take their places, as for the classic table.
    struct Output {
        std::string path;  // as given, UTF-8
        std::optional<ReplacingFile> file;
    };
    Output outputs[3] = {{command.header.path, {}}, {command.csvPath, {}}, {command.report.plotPath, {}}};
    try {
        for (Output& o : outputs) {
            if (o.path.empty()) continue;
            o.file.emplace(PathFromUtf8(o.path));
            o.file->Check();
        }
    } catch (const RunError& error) {
        return Fail(error.what(), 1);
    }
    std::optional<ReportFigures> figures;
    LegsSketch sketch;
    if (command.report.Wanted()) {
        figures = LegsReport(ModelOfLeg(leg), ReportedLeg(leg), command.report.harmonics,
                             command.report.deadTimeUs,
                             command.report.plotPath.empty() ? nullptr : &sketch);
    }
    try {
        if (outputs[0].file) {
            const std::u8string name = PathFromUtf8(command.header.path).filename().u8string();
            outputs[0].file->Prepare(table->Text(std::string(name.begin(), name.end())));
        }
        if (outputs[1].file) {
            outputs[1].file->Prepare(ModulationCsv(leg, table && table->TimerCounts() ? &*table : nullptr));
        }
        if (outputs[2].file) outputs[2].file->Prepare(PlotLegsSvg(*figures, sketch));
    } catch (const RunError& error) {
        return Fail(error.what(), 1);
    }
    switch (command.report.format) {
    case ReportOptions::Format::Text: Print(stdout, ReportText(*figures)); break;
    case ReportOptions::Format::Json: Print(stdout, ReportJson(*figures)); break;
    case ReportOptions::Format::None: break;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return Fail("cannot write to standard output", 1);
    try {
        for (Output& o : outputs) {
            if (o.file) o.file->Commit();
        }
    } catch (const RunError& error) {
        return Fail(error.what(), 1);
    }
    return 0;
}

}  // namespace tesmora
