#pragma once

#include "command_line.h"
#include "design_ask.h"
#include "design_sink.h"

namespace tesmora {

// --usin-steps or --usin-list: one table for each Usin, classic or bridge,
// each exactly as its run alone would make it, made by the ask's workers
// and put through the sink in order as they are done, so that memory holds
// a few tables whatever their number. Raises what stops the run; nothing
// is committed then.
void RunFamilyDesign(const CommandLine& command, const DesignAsk& ask, DesignSink& sink);

}  // namespace tesmora
