#include "family_run.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bridge_design.h"
#include "design_settings.h"
#include "family_header.h"
#include "family_plot_svg.h"
#include "family_report.h"
#include "family_warnings.h"
#include "design_run.h"
#include "generate_tables.h"
#include "ordered_stream.h"
#include "parallel_for.h"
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

// Prints the family's reports, report(k) made a few at a time, in order.
template <typename Report>
void PutReports(const CommandLine& command, Report report, DesignSink& sink) {
    const std::size_t count = command.usinFamily.size();
    const bool json = command.report.format == ReportOptions::Format::Json;
    const ReportForm form = json ? ReportForm::Json : ReportForm::Text;
    if (json) sink.Report(form, FamilyReportJsonHead);
    StreamInOrder<std::string>(
        count, [&](std::size_t k) { return report(k); },
        [&](std::size_t k, std::string text) {
            if (json) {
                sink.Report(form, FamilyReportJsonItem(text, k, count));
            } else {
                sink.Report(form, FamilyReportHeading(k, count, command.usinFamily[k], command.report.language) +
                                      text);
            }
        });
    if (json) sink.Report(form, FamilyReportJsonTail);
}

std::string ReportOf(const ReportFigures& figures, const ReportOptions& options) {
    return options.format == ReportOptions::Format::Json ? ReportJson(figures) : ReportText(figures, options.language);
}

// The header and plot checked for a place before any table is made.
void CheckTargets(const CommandLine& command, DesignSink& sink) {
    if (command.header.Wanted()) sink.Check(DesignOutput::Header);
    if (!command.report.plotPath.empty()) sink.Check(DesignOutput::Plot);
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
void PutHeader(const CommandLine& command, const std::string& head, Row row, const std::string& tail,
               DesignSink& sink) {
    sink.Begin(DesignOutput::Header);
    sink.Append(DesignOutput::Header, head);
    StreamInOrder<std::string>(
        command.usinFamily.size(), [&](std::size_t k) { return row(k); },
        [&](std::size_t, std::string text) { sink.Append(DesignOutput::Header, text); });
    sink.Append(DesignOutput::Header, tail);
    sink.Finish(DesignOutput::Header);
}

// The reports go out once the header and the plot are prepared; these take
// their places only once stdout has taken the reports.
template <typename Report>
void ReportAndCommit(const CommandLine& command, Report report, DesignSink& sink) {
    if (command.report.format != ReportOptions::Format::None) PutReports(command, report, sink);
    sink.EndReport();
    sink.Commit();
}

// A family of bridges: each table is the BridgeDesign its run alone makes.
void RunBridgeFamily(const CommandLine& command, DesignSink& sink) {
    const std::size_t count = command.usinFamily.size();
    const bool header = command.header.Wanted();
    const bool plot = !command.report.plotPath.empty();
    // A header or plot without a place stops the run before it starts.
    CheckTargets(command, sink);
    auto request = [&](std::size_t k, bool report) {
        BridgeRequest r = BridgeRequestFor(command, Texts(command, k));
        r.report = report;
        return r;
    };
    // Every design once, in order: whether each can be made (its report's
    // problems included, so none stops the reports half printed), the
    // header's type and warnings, the plot's figures.
    const bool figuresWanted = plot || command.report.format != ReportOptions::Format::None;
    BridgeFamilyHeader family;
    FamilyWarnings warnings(command.usinFamily);
    std::vector<ReportFigures> figures;
    StreamInOrder<std::unique_ptr<BridgeDesign>>(
        count, [&](std::size_t k) { return std::make_unique<BridgeDesign>(request(k, figuresWanted)); },
        [&](std::size_t k, std::unique_ptr<BridgeDesign> design) {
            if (header) {
                family.Add(*design);
                warnings.Add(k, design->HeaderWarnings());
            }
            if (plot) {
                figures.push_back(design->Figures());
                KeepForPlot(figures.back());
            }
        });
    if (header) {
        for (const std::string& line : warnings.Lines()) sink.Warning(line);
        const std::string name = sink.FileName(DesignOutput::Header);
        PutHeader(
            command, family.Head(command.familyArguments, name),
            [&](std::size_t k) { return family.Row(BridgeDesign(request(k, false)), k); }, family.Tail(name), sink);
    }
    if (plot) sink.Put(DesignOutput::Plot, FamilyPlotSvg(figures, command.report.language));
    ReportAndCommit(
        command, [&](std::size_t k) { return ReportOf(BridgeDesign(request(k, true)).Figures(), command.report); },
        sink);
}

// A family of classic tables.
void RunClassicFamily(const CommandLine& command, DesignSink& sink) {
    const std::size_t count = command.usinFamily.size();
    const bool header = command.header.Wanted();
    const bool plot = !command.report.plotPath.empty();
    // A header or plot without a place stops the run before it starts.
    CheckTargets(command, sink);
    // Every table once: whether its run goes through, the header's plan
    // (a few numbers), the plot's figures.
    std::vector<HeaderPlan> plans(header ? count : 0);
    std::vector<ReportFigures> figures(plot ? count : 0);
    ParallelFor(count, [&](std::size_t k) {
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
            command, FamilyHeaderHead(plan, name), [&](std::size_t k) { return FamilyHeaderRow(plan, k); },
            FamilyHeaderTail(plan, name), sink);
    }
    if (plot) sink.Put(DesignOutput::Plot, FamilyPlotSvg(figures, command.report.language));
    ReportAndCommit(
        command, [&](std::size_t k) { return ReportOf(ClassicFigures(command, Texts(command, k)), command.report); },
        sink);
}

}  // namespace

void RunFamily(const CommandLine& command, DesignSink& sink) {
    SayValueWarnings(command, 3, sink);  // a family's Usin values are its option's
    if (command.modulation.Classic()) {
        RunClassicFamily(command, sink);
    } else {
        RunBridgeFamily(command, sink);
    }
}

}  // namespace tesmora
