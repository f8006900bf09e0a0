#pragma once

#include <string>

#include "command_line.h"
#include "report_language.h"

namespace tesmora {

// How a run ended, as every front end tells it: the page's status word,
// tesmora-tables' exit status, and the one line it writes (stderr for a
// failure, stdout for the help and the version).
struct RunOutcome {
    enum class Status { Ok, Help, Version, Usage, Header, Run };
    Status status = Status::Ok;
    int exitCode = 0;
    std::string line;
    // Out of memory: the line is the constant one, so that telling it
    // needs no more memory.
    bool outOfMemory = false;

    bool Failed() const { return exitCode != 0; }
    const char* Line() const;
};

// The page's word for a status: "ok", "help", "version", "usage", "header"
// (a header that cannot be made, or inputs that give no bridge of the kind)
// or "run".
const char* StatusName(RunOutcome::Status status);

// The outcome of a command that asks for no design (help, version, a usage
// error); Ok for one that does.
RunOutcome ActionOutcome(const CommandLine& command);

// Inside a catch block: the outcome of the failure being handled. A table
// that cannot be made is a failed run (1), told in the run's language; a
// header that cannot be made or inputs that give no bridge a refusal (2);
// anything else stops the run (1).
RunOutcome CurrentFailure(ReportLanguage language = ReportLanguage::Chinese);

}  // namespace tesmora
