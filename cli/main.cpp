// tesmora-tables: writes the two SPWM table files from the command line,
// with the same core as the window.
#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "console.h"
#include "design_run.h"
#include "error_line.h"
#include "core_workers.h"
#include "file_sink.h"
#include "output_paths.h"
#include "parallel_for.h"
#include "run_outcome.h"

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

// A failure's one line on stderr; out of memory written without making a
// string, which could fail again.
int Told(const tesmora::RunOutcome& outcome) {
    if (outcome.outOfMemory) {
        std::fputs(outcome.Line(), stderr);
    } else if (outcome.Failed()) {
        Print(stderr, outcome.line);
    }
    return outcome.exitCode;
}

int RunCommand(const std::vector<std::string>& arguments) {
    const tesmora::CommandLine command = tesmora::ParseCommandLine(arguments);
    if (command.action != tesmora::CommandLine::Action::Generate) {
        const tesmora::RunOutcome outcome = tesmora::ActionOutcome(command);
        if (outcome.Failed()) return Told(outcome);
        Print(stdout, outcome.line);
        return FinishStdout();
    }
    if (const std::string clash = tesmora::OutputPathClash(command); !clash.empty()) {
        return Fail(clash, 2);
    }
    if (const std::string problem = tesmora::OutputTargetProblem(command); !problem.empty()) {
        return Fail(problem, 2);
    }
    tesmora::RunOutcome outcome;
    {
        // Gone before the line is written, with the temporary files of what
        // was not committed.
        tesmora::FileSink sink(command);
        outcome = tesmora::RunDesign(
            command, tesmora::AskedBy(command, &tesmora::CoreRunner(), &tesmora::CoreWorkers()), sink);
    }
    return Told(outcome);
}

}  // namespace

// Whatever stops a run on the way, out of memory included, ends it with one
// line and exit status 1; the stack is unwound first, so the temporary files
// of the header and the plot are gone before the message is written.
int Run(const std::vector<std::string>& arguments) {
    try {
        return RunCommand(arguments);
    } catch (...) {
        return Told(tesmora::CurrentFailure());
    }
}
