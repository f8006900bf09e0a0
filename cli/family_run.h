#pragma once

#include "command_line.h"
#include "design_sink.h"

namespace tesmora {

// tesmora-tables with --usin-steps or --usin-list: one table for each Usin,
// classic or bridge, each exactly as its run alone would make it, made on
// the cores the process may use and put through the sink in order as they
// are done, so that memory holds a few tables whatever their number. Raises
// what stops the run; nothing is committed then.
void RunFamily(const CommandLine& command, DesignSink& sink);

}  // namespace tesmora
