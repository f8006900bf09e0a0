#include "family_design.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge_design.h"
#include "design_settings.h"
#include "family_header.h"
#include "family_plot_svg.h"
#include "family_report.h"
#include "family_warnings.h"
#include "family_workers.h"
#include "design_run.h"
#include "generate_tables.h"
#include "header_plan.h"
#include "pulse_fan_out.h"
#include "report_json.h"
#include "report_text.h"

namespace tesmora {
namespace {

// A family is written as it is made, in order: the header's rows into its
// temporary file and the reports to stdout, a few tables at a time (see
// StreamInOrder), so that its memory is a few tables' output whatever the
// number of tables. What must be known before the first row (the type, the
// warnings, the plot's figures, whether every table can be made at all) is
// found by a first pass that keeps a few numbers a table; the rows and the
// reports then make their tables again.

std::array<std::string, 4> Texts(const CommandLine& c, std::size_t k) {
    return {c.values[0], c.values[1], c.values[2], c.usinFamily[k]};
}

// One table's report in the forms asked: the text, the JSON.
using Reports = std::array<std::string, 2>;

Reports ReportsOf(const ReportFigures& figures, const DesignAsk& ask, ReportLanguage language) {
    return {ask.reportText ? ReportText(figures, language) : std::string(),
            ask.reportJson ? ReportJson(figures) : std::string()};
}

// Puts the family's reports, report(k) made a few at a time, in order. Each
// is put in its place in the family by the worker that made it, so the
// calling thread only writes them out: it would otherwise be the one slow
// part, with the reports of every other worker waiting for it.
template <typename Report>
void PutReports(const CommandLine& command, const DesignAsk& ask, const FamilyWorkers& workers, Report report,
                DesignSink& sink) {
    const std::size_t count = command.usinFamily.size();
    if (ask.reportJson) sink.Report(ReportForm::Json, FamilyReportJsonHead);
    MadeInOrder<Reports>(
        workers, count,
        [&](std::size_t k) {
            Reports reports = report(k);
            if (ask.reportText) {
                reports[0].insert(0, FamilyReportHeading(k, count, command.usinFamily[k], command.report.language));
            }
            if (ask.reportJson) reports[1] = FamilyReportJsonItem(std::move(reports[1]), k, count);
            return reports;
        },
        [&](std::size_t, Reports reports) {
            if (ask.reportText) sink.Report(ReportForm::Text, reports[0]);
            if (ask.reportJson) sink.Report(ReportForm::Json, reports[1]);
        });
    if (ask.reportJson) sink.Report(ReportForm::Json, FamilyReportJsonTail);
}

// The header and plot checked for a place before any table is made.
void CheckTargets(const CommandLine& command, const DesignAsk& ask, DesignSink& sink) {
    if (command.header.Wanted()) sink.Check(DesignOutput::Header);
    if (ask.plot) sink.Check(DesignOutput::Plot);
}

// Only the figures the family's plot draws are kept: a table's are O(H).
void KeepForPlot(ReportFigures& figures) {
    figures.harmonics.clear();
    figures.harmonics.shrink_to_fit();
    if (figures.current) {
        figures.current->harmonics.clear();
        figures.current->low.clear();
        figures.current->high.clear();
    }
}

// The header's head, its rows row(k) made a few at a time in order, and its tail.
template <typename Row>
void PutHeader(const CommandLine& command, const FamilyWorkers& workers, const std::string& head, Row row,
               const std::string& tail, DesignSink& sink) {
    sink.Begin(DesignOutput::Header);
    sink.Append(DesignOutput::Header, head);
    MadeInOrder<std::string>(
        workers, command.usinFamily.size(), [&](std::size_t k) { return row(k); },
        [&](std::size_t, std::string text) { sink.Append(DesignOutput::Header, text); });
    sink.Append(DesignOutput::Header, tail);
    sink.Finish(DesignOutput::Header);
}

// The reports go out once the header and the plot are prepared; these take
// their places only once stdout has taken the reports.
template <typename Report>
void ReportAndCommit(const CommandLine& command, const DesignAsk& ask, const FamilyWorkers& workers, Report report,
                     DesignSink& sink) {
    if (ask.Report()) PutReports(command, ask, workers, report, sink);
    sink.EndReport();
    sink.Commit();
}

// A family of bridges: each table is the BridgeDesign its run alone makes.
void RunBridgeFamily(const CommandLine& command, const DesignAsk& ask, const FamilyWorkers& workers,
                     DesignSink& sink) {
    const std::size_t count = command.usinFamily.size();
    const bool header = command.header.Wanted();
    const bool plot = ask.plot;
    // A header or plot without a place stops the run before it starts.
    CheckTargets(command, ask, sink);
    auto request = [&](std::size_t k, bool report) {
        BridgeRequest r = BridgeRequestFor(command, Texts(command, k));
        r.report = report;
        return r;
    };
    // Every design once, in order: whether each can be made (its report's
    // problems included, so none stops the reports half printed), the
    // header's type and warnings, the plot's figures.
    const bool figuresWanted = plot || ask.Report();
    BridgeFamilyHeader family;
    FamilyWarnings warnings(command.usinFamily);
    std::vector<ReportFigures> figures;
    MadeInOrder<std::unique_ptr<BridgeDesign>>(
        workers, count, [&](std::size_t k) { return std::make_unique<BridgeDesign>(request(k, figuresWanted)); },
        [&](std::size_t k, std::unique_ptr<BridgeDesign> design) {
            if (header) {
                family.Add(*design);
                warnings.Add(k, design->HeaderWarnings());
            }
            warnings.Add(k, design->CompensationWarnings());
            if (plot) {
                figures.push_back(design->Figures());
                KeepForPlot(figures.back());
            }
        });
    for (const std::string& line : warnings.Lines()) sink.Warning(line);
    if (header) {
        const std::string name = sink.FileName(DesignOutput::Header);
        PutHeader(
            command, workers, family.Head(command.familyArguments, name),
            [&](std::size_t k) { return family.Row(BridgeDesign(request(k, false)), k); }, family.Tail(name), sink);
    }
    if (plot) sink.Put(DesignOutput::Plot, FamilyPlotSvg(figures, command.report.language));
    ReportAndCommit(
        command, ask, workers,
        [&](std::size_t k) { return ReportsOf(BridgeDesign(request(k, true)).Figures(), ask, command.report.language); },
        sink);
}

// A family of classic tables.
void RunClassicFamily(const CommandLine& command, const DesignAsk& ask, const FamilyWorkers& workers,
                      DesignSink& sink) {
    const std::size_t count = command.usinFamily.size();
    const bool header = command.header.Wanted();
    const bool plot = ask.plot;
    // A header or plot without a place stops the run before it starts.
    CheckTargets(command, ask, sink);
    // Every table once: whether its run goes through, the header's plan
    // (a few numbers), the plot's figures.
    std::vector<HeaderPlan> plans(header ? count : 0);
    std::vector<ReportFigures> figures(plot ? count : 0);
    workers.ForEach(count, [&](std::size_t k) {
        const auto texts = Texts(command, k);
        if (header) {
            plans[k] = PlanHeader(command.header, texts);
            plans[k].warnings.shrink_to_fit();
        }
        if (plot) {
            figures[k] = ClassicFigures(command, texts);
            KeepForPlot(figures[k]);
        } else if (!header) {
            PulseFanOut none;
            ComputePulses(texts[0], texts[1], texts[2], texts[3], none);
        }
    });
    // The header and the plot are written whole under temporary names, then
    // the reports go out, and only then do they take their places, as for
    // one table.
    if (header) {
        FamilyWarnings warnings(command.usinFamily);
        for (std::size_t k = 0; k < plans.size(); ++k) warnings.Add(k, plans[k].warnings);
        const FamilyHeaderPlan plan = PlanFamilyHeader(std::move(plans), command.familyArguments);
        for (const std::string& line : warnings.Lines()) sink.Warning(line);
        const std::string name = sink.FileName(DesignOutput::Header);
        PutHeader(
            command, workers, FamilyHeaderHead(plan, name), [&](std::size_t k) { return FamilyHeaderRow(plan, k); },
            FamilyHeaderTail(plan, name), sink);
    }
    if (plot) sink.Put(DesignOutput::Plot, FamilyPlotSvg(figures, command.report.language));
    ReportAndCommit(
        command, ask, workers,
        [&](std::size_t k) { return ReportsOf(ClassicFigures(command, Texts(command, k)), ask, command.report.language); },
        sink);
}

}  // namespace

void RunFamilyDesign(const CommandLine& command, const DesignAsk& ask, DesignSink& sink) {
    SayValueWarnings(command, 3, sink);  // a family's Usin values are its option's
    static const SerialWorkers serial;
    const FamilyWorkers& workers = ask.workers ? *ask.workers : serial;
    if (command.modulation.Classic()) {
        RunClassicFamily(command, ask, workers, sink);
    } else {
        RunBridgeFamily(command, ask, workers, sink);
    }
}

}  // namespace tesmora
