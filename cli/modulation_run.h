#pragma once

#include "command_line.h"

namespace tesmora {

// tesmora-tables for a bridge other than the classic table: the header, the
// CSV, the report and the plot of one switching pattern (modulation/), in
// that order, each replaced only when it is whole. Returns the exit status
// and prints what went wrong, one line on stderr.
int RunModulation(const CommandLine& command);

}  // namespace tesmora
