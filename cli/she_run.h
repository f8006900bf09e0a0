#pragma once

#include "command_line.h"

namespace tesmora {

// tesmora-tables --modulation she: the solved angles' header, report and
// plot, each file replaced only when it is whole; a family (report and
// header) follows one solution's branch from table to table. Returns the exit
// status and prints what went wrong, one line on stderr.
int RunShe(const CommandLine& command);

}  // namespace tesmora
