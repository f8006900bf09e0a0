#pragma once

#include "command_line.h"
#include "design_ask.h"
#include "design_sink.h"
#include "run_outcome.h"

namespace tesmora {

// A command that asks for a design (the classic table, a bridge, a family
// of either), its outputs put through the sink; every failure, the sink's
// own included, ends as its outcome. A run that fails leaves nothing
// committed.
RunOutcome RunDesign(const CommandLine& command, const DesignAsk& ask, DesignSink& sink);

// The parts, which raise what stops them.
void RunClassicDesign(const CommandLine& command, const DesignAsk& ask, DesignSink& sink);
void RunBridgeDesign(const CommandLine& command, const DesignAsk& ask, DesignSink& sink);
void RunSheDesign(const CommandLine& command, const DesignAsk& ask, DesignSink& sink);

// The first count of the four values, where they are read otherwise than
// typed (a family's Usin values are its option's).
void SayValueWarnings(const CommandLine& command, std::size_t count, DesignSink& sink);

// The report of one table's figures in the forms asked, then its end.
void PutReport(const ReportFigures& figures, const DesignAsk& ask, ReportLanguage language, DesignSink& sink);

}  // namespace tesmora
