#pragma once

#include "command_line.h"

namespace tesmora {

// tesmora-tables with --usin-steps or --usin-list: one table for each Usin,
// computed in parallel, written in order. Returns the exit status; messages
// go to stderr through fail, and finishStdout says whether the report got out.
int RunFamily(const CommandLine& command, int (*fail)(const std::string& message, int status),
              int (*finishStdout)());

}  // namespace tesmora
