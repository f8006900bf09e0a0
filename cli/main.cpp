// tesmora-tables: writes the two SPWM table files from the command line,
// with the same core as the window.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "command_line.h"
#include "console.h"
#include "error_line.h"
#include "family_run.h"
#include "generate_tables.h"
#include "header_plan.h"
#include "header_writer.h"
#include "input_warnings.h"
#include "modulation_run.h"
#include "she_run.h"
#include "output_paths.h"
#include "pulse_fan_out.h"
#include "pulse_record.h"
#include "report_output.h"
#include "run_error.h"
#include "version.h"

namespace {

// One line on stderr, and the exit status that goes with it.
int Fail(const std::string& message, int status) {
    Print(stderr, tesmora::ErrorLine(message));
    return status;
}

// A help or version text that was lost (a full disk, a closed pipe) must
// not end as a success.
int FinishStdout() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    return Fail("cannot write to standard output", 1);
}

// Said once per run, whatever becomes of the run: the files were written,
// but nothing kept another run from writing them at the same time.
void WarnIfUnlocked(bool unlocked) {
    if (unlocked) {
        Print(stderr, tesmora::WarningLine(
                          "the file system takes no file locks, so the table files were written "
                          "without them (runs at the same time may mix their tables)"));
    }
}

// The first count values, where they are read otherwise than typed.
void SayValueWarnings(const tesmora::CommandLine& command, std::size_t count) {
    const tesmora::ReportLanguage language = command.report.language;
    for (const std::string& warning : tesmora::ValueTextWarnings(command.values, count, language)) {
        Print(stderr, tesmora::ClassicWarningLine(warning, language));
    }
}

// The classic table's values, once a header that cannot be made has been
// refused (that is said alone).
void SayClassicWarnings(const tesmora::CommandLine& command) {
    SayValueWarnings(command, 4);
    const tesmora::ReportLanguage language = command.report.language;
    try {
        const auto& v = command.values;
        for (const std::string& warning :
             tesmora::ClassicInputWarnings(tesmora::ConvertInputs(v[0], v[1], v[2], v[3]), language)) {
            Print(stderr, tesmora::ClassicWarningLine(warning, language));
        }
    } catch (const tesmora::RunError&) {
        // The run stops with it, as it always has.
    }
}

int RunCommand(const std::vector<std::string>& arguments) {
    const tesmora::CommandLine command = tesmora::ParseCommandLine(arguments);
    switch (command.action) {
    case tesmora::CommandLine::Action::Help:
        Print(stdout, tesmora::UsageText());
        return FinishStdout();
    case tesmora::CommandLine::Action::Version:
        Print(stdout, std::string("tesmora-tables ") + TESMORA_VERSION + "\n");
        return FinishStdout();
    case tesmora::CommandLine::Action::UsageError:
        Print(stderr, tesmora::UsageErrorLine(command.error));
        return 2;
    case tesmora::CommandLine::Action::Generate:
        break;
    }
    if (const std::string clash = tesmora::OutputPathClash(command); !clash.empty()) {
        return Fail(clash, 2);
    }
    if (const std::string problem = tesmora::OutputTargetProblem(command); !problem.empty()) {
        return Fail(problem, 2);
    }
    const tesmora::ReportLanguage language = command.report.language;
    if (command.she.wanted) {
        SayValueWarnings(command, command.usinFamily.empty() ? 4 : 3);
        return tesmora::RunShe(command);
    }
    if (!command.usinFamily.empty()) {
        SayValueWarnings(command, 3);  // a family's Usin values are its option's
        return tesmora::RunFamily(command, Fail, FinishStdout);
    }
    if (!command.modulation.Classic()) {
        SayValueWarnings(command, 4);
        return tesmora::RunModulation(command);
    }
    // Whatever is made besides the table files sees the pulses of the same run.
    tesmora::PulseFanOut observers;
    tesmora::ZeroWidthWatch zeroWidths(language);
    observers.Add(zeroWidths);
    tesmora::ReportOutput report(command.report, command.header);
    report.Attach(observers);
    // The firmware header: its type comes from every value, so the pulses go
    // to it once the whole table is known. One pass computes them for
    // everything, keeping them in a record (a header that cannot be made
    // stops the run there, before anything is written); the header and the
    // two files are then made from the record.
    std::optional<tesmora::HeaderWriter> header;
    std::optional<tesmora::PulseRecord> record;
    std::string headerRunError;
    if (command.header.Wanted()) {
        record.emplace(command.header.TimerCounts());
        tesmora::PulseFanOut both;
        both.Add(*record);
        both.Add(observers);
        try {
            tesmora::HeaderPlan plan = tesmora::PlanHeader(command.header, command.values,
                                                           observers.Empty() ? static_cast<tesmora::PulseObserver*>(&*record) : &both);
            SayClassicWarnings(command);
            for (const std::string& warning : plan.warnings) {
                Print(stderr, tesmora::WarningLine(warning));
            }
            header.emplace(std::move(plan), tesmora::PathFromUtf8(command.header.path));
        } catch (const tesmora::HeaderError& error) {
            return Fail(error.what(), 2);
        } catch (const tesmora::RunError& error) {
            // The run below stops the same way and reports it as it always has.
            headerRunError = tesmora::RunErrorText(error, command.report.language);
            record.reset();
            SayClassicWarnings(command);
        }
    } else {
        SayClassicWarnings(command);
    }
    // A header or plot without a place stops the run before it starts.
    try {
        if (header) header->Check();
        report.CheckPlot(tesmora::PathFromUtf8(command.report.plotPath));
    } catch (const tesmora::RunError& error) {
        return Fail(tesmora::RunErrorText(error, command.report.language), 1);
    }
    bool unlocked = false;
    try {
        const auto& v = command.values;
        const std::filesystem::path directory = tesmora::PathFromUtf8(command.directory);
        if (header) {
            record->Replay(*header);
            if (command.writeFiles) tesmora::WriteTables(record->Inputs(), record->Widths(), directory, &unlocked);
        } else if (command.writeFiles) {
            tesmora::GenerateTables(v[0], v[1], v[2], v[3], directory, observers.Empty() ? nullptr : &observers,
                                    &unlocked);
        } else {
            tesmora::ComputePulses(v[0], v[1], v[2], v[3], observers);
        }
    } catch (const tesmora::RunError& error) {
        WarnIfUnlocked(unlocked);
        return Fail(tesmora::RunErrorText(error, command.report.language), 1);
    }
    WarnIfUnlocked(unlocked);
    if (const std::string warning = zeroWidths.Warning(); !warning.empty()) {
        Print(stderr, tesmora::ClassicWarningLine(warning, language));
    }
    if (command.header.Wanted() && !header) {
        // Only when the two passes disagree, which they never should.
        return Fail(headerRunError, 1);
    }
    // The header and the plot are written whole under temporary names, then
    // the report goes out, and only then do they take their places: a run
    // that failed anywhere, stdout included, changes neither, and one whose
    // header or plot cannot be written prints no report.
    try {
        if (header) header->Prepare();
        report.PreparePlot(tesmora::PathFromUtf8(command.report.plotPath));
    } catch (const tesmora::RunError& error) {
        return Fail(tesmora::RunErrorText(error, command.report.language), 1);
    }
    Print(stdout, report.Text());
    if (const int status = FinishStdout(); status != 0) return status;
    try {
        if (header) header->Commit();
        report.CommitPlot();
    } catch (const tesmora::RunError& error) {
        return Fail(tesmora::RunErrorText(error, command.report.language), 1);
    }
    return 0;
}

}  // namespace

// Whatever stops a run on the way, out of memory included, ends it with one
// line and exit status 1; the stack is unwound first, so the temporary files
// of the header and the plot are gone before the message is written.
int Run(const std::vector<std::string>& arguments) {
    try {
        return RunCommand(arguments);
    } catch (const std::bad_alloc&) {
        // Written without making a string, which could fail again.
        std::fputs(tesmora::OutOfMemoryLine, stderr);
        return 1;
    } catch (const std::system_error& error) {
        return Fail(std::string("cannot go on: ") + error.what(), 1);
    } catch (const std::exception& error) {
        return Fail(error.what(), 1);
    }
}
