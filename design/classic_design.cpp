// The classic table's design: its run, with the report, the plot and the
// header seeing the same pulses, and the outputs put through the sink.
#include <exception>
#include <filesystem>
#include <optional>

#include "design_run.h"
#include "design_settings.h"
#include "error_line.h"
#include "header_plan.h"
#include "header_writer.h"
#include "input_warnings.h"
#include "plot_svg.h"
#include "pulse_fan_out.h"
#include "pulse_record.h"
#include "run_error.h"

namespace tesmora {
namespace {

std::filesystem::path PathOfName(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// The classic table's values, once a header that cannot be made has been
// refused (that is said alone).
void SayClassicWarnings(const CommandLine& command, DesignSink& sink) {
    SayValueWarnings(command, 4, sink);
    const ReportLanguage language = command.report.language;
    try {
        const auto& v = command.values;
        for (const std::string& warning : ClassicInputWarnings(ConvertInputs(v[0], v[1], v[2], v[3]), language)) {
            sink.InputWarning(ClassicWarningLine(warning, language));
        }
    } catch (const RunError&) {
        // The run stops with it, as it always has.
    }
}

// The header the command asks for. Its type comes from every value, so the
// pulses go to it once the whole table is known: the plan is the one pass
// that computes them, for the observers too, keeping them in the record
// and their values in the plan (a header that cannot be made stops the run
// there, before anything is written); the header is then made from those
// values and the two files from the record. A
// table the plan cannot make, the run below cannot make either and says so
// as it always has: that failure is kept for the case where the two disagree.
void PlanAskedHeader(const CommandLine& command, DesignSink& sink, PulseFanOut& observers,
                     std::optional<HeaderWriter>& header, std::optional<PulseRecord>& record,
                     std::exception_ptr& runError) {
    // The plan keeps the header's values: the record needs no seconds.
    record.emplace(false);
    try {
        HeaderPlan plan = PlanHeader(command.header, command.values, &observers, &*record);
        SayClassicWarnings(command, sink);
        for (const std::string& warning : plan.warnings) sink.Warning(warning);
        header.emplace(std::move(plan), PathOfName(sink.FileName(DesignOutput::Header)));
    } catch (const RunError&) {
        runError = std::current_exception();
        record.reset();
        SayClassicWarnings(command, sink);
    }
}

// Without --header, the table the header would hold; a table that no
// header can hold says why instead.
void PlanTableHeader(const CommandLine& command, DesignSink& sink, PulseFanOut& observers,
                     std::optional<HeaderWriter>& table) {
    HeaderOptions options = command.header;
    options.path = sink.FileName(DesignOutput::TableHeader);
    try {
        table.emplace(PlanHeader(options, command.values), PathOfName(options.path));
        observers.Add(*table);
    } catch (const HeaderError& error) {
        sink.Unmade(DesignOutput::TableHeader, ErrorLine(error.what()));
    } catch (const RunError&) {
        // The run fails and says so.
    }
}

}  // namespace

void RunClassicDesign(const CommandLine& command, const DesignAsk& ask, DesignSink& sink) {
    // Whatever is made besides the table files sees the pulses of the same run.
    PulseFanOut observers;
    ZeroWidthWatch zeroWidths(command.report.language);
    observers.Add(zeroWidths);
    ClassicReport report(command, ask.runner);
    const bool figures = ask.Report() || ask.plot;
    if (figures) observers.Add(report.Table());
    if (ask.plot) report.AttachSketch();
    std::exception_ptr headerRunError;
    std::optional<HeaderWriter> header;
    std::optional<PulseRecord> record;
    if (command.header.Wanted()) {
        PlanAskedHeader(command, sink, observers, header, record, headerRunError);
    } else {
        SayClassicWarnings(command, sink);
    }
    std::optional<HeaderWriter> table;
    if (ask.tableHeader && !command.header.Wanted()) PlanTableHeader(command, sink, observers, table);
    // A header or plot without a place stops the run before it starts.
    if (header) sink.Check(DesignOutput::Header);
    if (ask.plot) sink.Check(DesignOutput::Plot);
    if (header) {
        header->Recorded(*record);
        sink.RecordedTables(*record);
    } else {
        sink.Tables(command.values, observers);
    }
    if (const std::string warning = zeroWidths.Warning(); !warning.empty()) {
        sink.InputWarning(ClassicWarningLine(warning, command.report.language));
    }
    if (command.header.Wanted() && !header) std::rethrow_exception(headerRunError);
    // The outputs are made whole, then the report goes out, and only then
    // do they take their places: a run that failed anywhere, stdout
    // included, changes none of them.
    const ReportFigures made = figures ? report.Figures() : ReportFigures{};
    if (header) {
        sink.Begin(DesignOutput::Header);
        header->Finish([&](std::string_view piece) { sink.Append(DesignOutput::Header, piece); });
        sink.Finish(DesignOutput::Header);
    }
    if (ask.plot) sink.Put(DesignOutput::Plot, PlotSvg(made, report.Sketch(), command.report.language));
    if (table) sink.Put(DesignOutput::TableHeader, table->Finish());
    if (figures) {
        PutReport(made, ask, command.report.language, sink);
    } else {
        sink.EndReport();
    }
    sink.Commit();
}

}  // namespace tesmora
