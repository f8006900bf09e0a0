// --modulation she: every solution solved (bridge/she_design.h), one table
// or a family that follows its solution along a branch, its outputs put
// through the sink.
#include <vector>

#include "design_run.h"
#include "she_design.h"

namespace tesmora {
namespace {

// The request for a table on its own. FamilyDesigns replaces the fourth text and sets the follow
// fields.
SheRequest RequestOf(const CommandLine& command) {
    SheRequest request;
    request.texts = command.values;
    request.she = command.she;
    request.header = command.header;
    request.harmonics = command.report.harmonics;
    return request;
}

std::string ReportOf(const SheDesign& design, ReportForm form, ReportLanguage language) {
    return form == ReportForm::Json ? SheReportJson(design.Figures()) : SheReportText(design.Figures(), language);
}

// One table for each Usin, each following the previous one's solution.
std::vector<SheDesign> FamilyDesigns(const CommandLine& command) {
    std::vector<SheDesign> designs;
    // Room for every table up front means emplace_back never reallocates, so the earlier designs
    // stay put while request.follow points at what the last one's Chosen() returned.
    designs.reserve(command.usinFamily.size());
    for (const std::string& usin : command.usinFamily) {
        SheRequest request = RequestOf(command);
        request.texts[3] = usin;
        // The first table has nothing to follow. With Usin 300, 310, 320, the table for 320
        // follows the one for 310, not the first, so the tables have to be made one after another
        // in the order given.
        if (!designs.empty()) {
            request.follow = &designs.back().Chosen();
            request.followB1 = designs.back().Figures().b1;
            request.followUsin = designs.back().Figures().usin;
        }
        designs.emplace_back(request);
    }
    return designs;
}

std::string FamilyReport(const std::vector<SheDesign>& designs, ReportForm form, ReportLanguage language) {
    const bool json = form == ReportForm::Json;
    std::string out;
    for (std::size_t k = 0; k < designs.size(); ++k) {
        const std::string report = ReportOf(designs[k], form, language);
        // For JSON, the first report opens the array and each later one is preceded by a comma:
        // two tables A and B give {"tables": [, A, a comma, B, and the return below adds the
        // closing ]}. For text, a newline follows each report.
        out += json ? (k == 0 ? "{\"tables\": [\n" : ",\n") + report : report + "\n";
    }
    return json && !out.empty() ? out + "]}\n" : out;
}

}  // namespace

void RunSheDesign(const CommandLine& command, const DesignAsk& ask, DesignSink& sink) {
    const bool family = !command.usinFamily.empty();
    SayValueWarnings(command, family ? 3 : 4, sink);
    const std::vector<SheDesign> designs =
        family ? FamilyDesigns(command) : std::vector<SheDesign>{SheDesign(RequestOf(command))};
    // There is always a first design: a family is only taken when usinFamily has entries, and
    // otherwise one is built. For a family, the plot below draws this first table.
    const SheDesign& design = designs.front();
    const ReportLanguage language = command.report.language;
    if (command.header.Wanted()) {
        sink.Check(DesignOutput::Header);
        const std::string name = sink.FileName(DesignOutput::Header);
        std::vector<const SheDesign*> rows;
        // The rows point into designs, which is const and outlives them.
        for (const SheDesign& d : designs) rows.push_back(&d);
        sink.Put(DesignOutput::Header, family ? SheFamilyHeaderText(rows, name) : design.HeaderText(name));
    }
    if (ask.plot) {
        sink.Check(DesignOutput::Plot);
        sink.Put(DesignOutput::Plot, ShePlotSvg(design.Figures(), language));
    }
    for (const ReportForm form : {ReportForm::Json, ReportForm::Text}) {
        if (form == ReportForm::Json ? !ask.reportJson : !ask.reportText) continue;
        sink.Report(form, family ? FamilyReport(designs, form, language) : ReportOf(design, form, language));
    }
    // EndReport comes before Commit because it raises when the report was not all taken, and the
    // header and plot then do not take their places.
    sink.EndReport();
    sink.Commit();
}

}  // namespace tesmora
