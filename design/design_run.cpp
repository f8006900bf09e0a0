/*
 * Sends a command to the one design run that fits it and turns a failure raised there into a
 * RunOutcome. The two helpers put warnings about the typed values and one table's report through
 * the same sink the runs write to.
 */
#include "design_run.h"

#include "family_design.h"
#include "input_warnings.h"
#include "report_json.h"
#include "report_text.h"

namespace tesmora {

void PutReport(const ReportFigures& figures, const DesignAsk& ask, ReportLanguage language, DesignSink& sink) {
    sink.Figures(figures);
    if (ask.reportJson) sink.Report(ReportForm::Json, ReportJson(figures));
    if (ask.reportText) sink.Report(ReportForm::Text, ReportText(figures, language));
    sink.EndReport();
}

void SayValueWarnings(const CommandLine& command, std::size_t count, DesignSink& sink) {
    const ReportLanguage language = command.report.language;
    for (const std::string& warning : ValueTextWarnings(command.values, count, language)) {
        sink.InputWarning(ClassicWarningLine(warning, language));
    }
}

RunOutcome RunDesign(const CommandLine& command, const DesignAsk& ask, DesignSink& sink) {
    try {
        // The order of the tests matters: RunSheDesign makes its own families, and RunFamilyDesign
        // takes classic and bridge alike, so a she command with several Usin values has to be
        // caught first.
        if (command.she.wanted) {
            RunSheDesign(command, ask, sink);
        } else if (!command.usinFamily.empty()) {
            RunFamilyDesign(command, ask, sink);
        } else if (command.modulation.Classic()) {
            RunClassicDesign(command, ask, sink);
        } else {
            RunBridgeDesign(command, ask, sink);
        }
    } catch (...) {
        return CurrentFailure(command.report.language);
    }
    return {};
}

}  // namespace tesmora
