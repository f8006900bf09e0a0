// tesmora-tables: writes the two SPWM table files from the command line,
// with the same core as the window.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "console.h"
#include "generate_tables.h"
#include "header_plan.h"
#include "header_writer.h"
#include "modulation_run.h"
#include "output_paths.h"
#include "pulse_fan_out.h"
#include "report_output.h"
#include "run_error.h"
#include "version.h"

namespace {

// One line on stderr, and the exit status that goes with it.
int Fail(const std::string& message, int status) {
    Print(stderr, "tesmora-tables: " + message + "\n");
    return status;
}

// A help or version text that was lost (a full disk, a closed pipe) must
// not end as a success.
int FinishStdout() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    return Fail("cannot write to standard output", 1);
}

}  // namespace

int Run(const std::vector<std::string>& arguments) {
    const tesmora::CommandLine command = tesmora::ParseCommandLine(arguments);
    switch (command.action) {
    case tesmora::CommandLine::Action::Help:
        Print(stdout, tesmora::UsageText());
        return FinishStdout();
    case tesmora::CommandLine::Action::Version:
        Print(stdout, std::string("tesmora-tables ") + TESMORA_VERSION + "\n");
        return FinishStdout();
    case tesmora::CommandLine::Action::UsageError:
        Print(stderr, "tesmora-tables: " + command.error + "\n" + tesmora::UsageText());
        return 2;
    case tesmora::CommandLine::Action::Generate:
        break;
    }
    if (const std::string clash = tesmora::OutputPathClash(command); !clash.empty()) {
        return Fail(clash, 2);
    }
    if (!command.modulation.Classic()) return tesmora::RunModulation(command);
    // Whatever is made besides the table files sees the pulses of the same run.
    tesmora::PulseFanOut observers;
    tesmora::ReportOutput report(command.report);
    report.Attach(observers);
    // The firmware header: a first pass finds its type and checks every value,
    // so a header that cannot be made stops the run before anything is written.
    std::optional<tesmora::HeaderWriter> header;
    std::string headerRunError;
    if (command.header.Wanted()) {
        try {
            tesmora::HeaderPlan plan = tesmora::PlanHeader(command.header, command.values);
            for (const std::string& warning : plan.warnings) {
                Print(stderr, "tesmora-tables: warning: " + warning + "\n");
            }
            header.emplace(std::move(plan), tesmora::PathFromUtf8(command.header.path));
            observers.Add(*header);
        } catch (const tesmora::HeaderError& error) {
            return Fail(error.what(), 2);
        } catch (const tesmora::RunError& error) {
            // The run below stops the same way and reports it as it always has.
            headerRunError = error.what();
        }
    }
    try {
        const auto& v = command.values;
        if (command.writeFiles) {
            tesmora::GenerateTables(v[0], v[1], v[2], v[3],
                                    tesmora::PathFromUtf8(command.directory),
                                    observers.Empty() ? nullptr : &observers);
        } else {
            tesmora::ComputePulses(v[0], v[1], v[2], v[3], observers);
        }
    } catch (const tesmora::RunError& error) {
        return Fail(error.what(), 1);
    }
    if (command.header.Wanted()) {
        if (!header) {  // only when the two passes disagree, which they never should
            return Fail(headerRunError, 1);
        }
        try {
            header->Commit();
        } catch (const tesmora::RunError& error) {
            return Fail(error.what(), 1);
        }
    }
    // Last, so that a run that failed anywhere writes no plot and prints no report.
    try {
        report.WritePlot(tesmora::PathFromUtf8(command.report.plotPath));
    } catch (const tesmora::RunError& error) {
        return Fail(error.what(), 1);
    }
    // A report that was lost is a failure, with a message.
    Print(stdout, report.Text());
    return FinishStdout();
}
