#include "family_run.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge_design.h"
#include "console.h"
#include "error_line.h"
#include "input_warnings.h"
#include "family_header.h"
#include "family_plot_svg.h"
#include "family_warnings.h"
#include "family_report.h"
#include "flashed_header_values.h"
#include "generate_tables.h"
#include "output_paths.h"
#include "ordered_stream.h"
#include "parallel_for.h"
#include "pulse_fan_out.h"
#include "replacing_file.h"
#include "report_json.h"
#include "report_output.h"
#include "report_text.h"
#include "run_error.h"
#include "table_report.h"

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

// Raised by a report's piece that stdout did not take: the rest is not made.
struct StdoutLost {};

// Prints the family's reports, report(k) made a few at a time, in order.
template <typename Report>
void PrintReports(const CommandLine& command, Report report) {
    const std::size_t count = command.usinFamily.size();
    const bool json = command.report.format == ReportOptions::Format::Json;
    auto print = [](const std::string& text) {
        Print(stdout, text);
        if (std::ferror(stdout)) throw StdoutLost{};
    };
    if (json) print(FamilyReportJsonHead);
    StreamInOrder<std::string>(
        count, [&](std::size_t k) { return report(k); },
        [&](std::size_t k, std::string text) {
            if (json) {
                print(FamilyReportJsonItem(text, k, count));
            } else {
                print(FamilyReportHeading(k, count, command.usinFamily[k], command.report.language) + text);
            }
        });
    if (json) print(FamilyReportJsonTail);
}

std::string ReportOf(const ReportFigures& figures, const ReportOptions& options) {
    return options.format == ReportOptions::Format::Json ? ReportJson(figures) : ReportText(figures, options.language);
}

// The header and plot checked for a place before any table is made.
void OpenTargets(const CommandLine& command, std::optional<ReplacingFile>& header,
                 std::optional<ReplacingFile>& plot) {
    if (command.header.Wanted()) {
        header.emplace(PathFromUtf8(command.header.path));
        header->Check();
    }
    if (!command.report.plotPath.empty()) {
        plot.emplace(PathFromUtf8(command.report.plotPath));
        plot->Check();
    }
}

std::string FileName(const CommandLine& command) {
    const std::u8string name = PathFromUtf8(command.header.path).filename().u8string();
    return std::string(name.begin(), name.end());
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

// The reports go out once the header and the plot are prepared; these take
// their places only once stdout has taken the reports.
template <typename Report>
int PrintAndCommit(const CommandLine& command, Report report, std::optional<ReplacingFile>& header,
                   std::optional<ReplacingFile>& plot,
                   int (*fail)(const std::string& message, int status), int (*finishStdout)()) {
    try {
        if (command.report.format != ReportOptions::Format::None) PrintReports(command, report);
    } catch (const StdoutLost&) {
        // finishStdout says so.
    } catch (const RunError& error) {
        return fail(RunErrorText(error, command.report.language), 1);
    }
    if (const int status = finishStdout(); status != 0) return status;
    try {
        if (header) header->Commit();
        if (plot) plot->Commit();
    } catch (const RunError& error) {
        return fail(RunErrorText(error, command.report.language), 1);
    }
    return 0;
}

// A family of bridges: each table is the BridgeDesign its run alone makes.
int RunBridgeFamily(const CommandLine& command, int (*fail)(const std::string& message, int status),
                    int (*finishStdout)()) {
    const std::size_t count = command.usinFamily.size();
    const ReportOptions& options = command.report;
    std::optional<ReplacingFile> header;
    std::optional<ReplacingFile> plot;
    // A header or plot without a place stops the run before it starts.
    try {
        OpenTargets(command, header, plot);
    } catch (const RunError& error) {
        return fail(RunErrorText(error, command.report.language), 1);
    }
    auto request = [&](std::size_t k, bool report) {
        BridgeRequest r;
        r.modulation = command.modulation;
        r.texts = Texts(command, k);
        r.header = command.header;
        r.report = report;
        r.harmonics = options.harmonics;
        r.deadTimeUs = options.deadTimeUs;
        r.deadTimeModel = options.deadTimeModel;
        r.limits = options.limits;
        r.load = options.load;
        r.language = options.language;
        return r;
    };
    // Every design once, in order: whether each can be made (its report's
    // problems included, so none stops the reports half printed), the
    // header's type and warnings, the plot's figures.
    const bool figuresWanted = plot || options.format != ReportOptions::Format::None;
    BridgeFamilyHeader family;
    FamilyWarnings warnings(command.usinFamily);
    std::vector<ReportFigures> figures;
    try {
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
    } catch (const RunError& error) {
        return fail(RunErrorText(error, command.report.language), 1);
    } catch (const BridgeProblem& error) {
        return fail(WithHelpPointer(error.what()), 2);
    } catch (const HeaderError& error) {
        return fail(error.what(), 2);
    }
    try {
        if (header) {
            for (const std::string& line : warnings.Lines()) Print(stderr, WarningLine(line));
            const std::string name = FileName(command);
            const std::string head = family.Head(command.familyArguments, name);
            header->Begin();
            header->Append(head);
            StreamInOrder<std::string>(
                count, [&](std::size_t k) { return family.Row(BridgeDesign(request(k, false)), k); },
                [&](std::size_t, std::string row) { header->Append(row); });
            header->Append(family.Tail(name));
            header->Finish();
        }
        if (plot) plot->Prepare(FamilyPlotSvg(figures, options.language));
    } catch (const HeaderError& error) {
        return fail(error.what(), 2);
    } catch (const RunError& error) {
        return fail(RunErrorText(error, command.report.language), 1);
    }
    return PrintAndCommit(
        command,
        [&](std::size_t k) { return ReportOf(BridgeDesign(request(k, true)).Figures(), options); },
        header, plot, fail, finishStdout);
}

}  // namespace

int RunFamily(const CommandLine& command, int (*fail)(const std::string& message, int status),
              int (*finishStdout)()) {
    if (!command.modulation.Classic()) return RunBridgeFamily(command, fail, finishStdout);
    const std::size_t count = command.usinFamily.size();
    const ReportOptions& options = command.report;
    std::optional<ReplacingFile> header;
    std::optional<ReplacingFile> plot;
    // A header or plot without a place stops the run before it starts.
    try {
        OpenTargets(command, header, plot);
    } catch (const RunError& error) {
        return fail(RunErrorText(error, command.report.language), 1);
    }
    // Made as the run of one table makes its report, so each is that run's.
    auto figuresOf = [&](const std::array<std::string, 4>& texts) {
        FlashedHeaderValues flashed(command.header);
        TableReport report(
            ReportSettings{options.harmonics, options.deadTimeUs, options.load, options.edgeAligned, nullptr,
                           options.limits},
            FlashedHeaderValues::Asked(command.header) ? &flashed : nullptr);
        ComputePulses(texts[0], texts[1], texts[2], texts[3], report);
        return NamedModulation(report.Figures(), options);
    };
    // Every table once: whether its run goes through, the header's plan
    // (a few numbers), the plot's figures.
    std::vector<HeaderPlan> plans(header ? count : 0);
    std::vector<ReportFigures> figures(plot ? count : 0);
    try {
        ParallelFor(count, [&](std::size_t k) {
            const auto texts = Texts(command, k);
            if (header) {
                plans[k] = PlanHeader(command.header, texts);
                plans[k].warnings.shrink_to_fit();
            }
            if (plot) {
                figures[k] = figuresOf(texts);
                KeepForPlot(figures[k]);
            } else if (!header) {
                PulseFanOut none;
                ComputePulses(texts[0], texts[1], texts[2], texts[3], none);
            }
        });
    } catch (const HeaderError& error) {
        return fail(error.what(), 2);
    } catch (const RunError& error) {
        return fail(RunErrorText(error, command.report.language), 1);
    }

    // The header and the plot are written whole under temporary names, then
    // the reports go out, and only then do they take their places, as for
    // one table.
    try {
        if (header) {
            FamilyWarnings warnings(command.usinFamily);
            for (std::size_t k = 0; k < plans.size(); ++k) warnings.Add(k, plans[k].warnings);
            const FamilyHeaderPlan plan = PlanFamilyHeader(std::move(plans), command.familyArguments);
            for (const std::string& line : warnings.Lines()) Print(stderr, WarningLine(line));
            const std::string fileName = FileName(command);
            const std::string head = FamilyHeaderHead(plan, fileName);
            header->Begin();
            header->Append(head);
            StreamInOrder<std::string>(
                count, [&](std::size_t k) { return FamilyHeaderRow(plan, k); },
                [&](std::size_t, std::string row) { header->Append(row); });
            header->Append(FamilyHeaderTail(plan, fileName));
            header->Finish();
        }
        if (plot) plot->Prepare(FamilyPlotSvg(figures, options.language));
    } catch (const HeaderError& error) {
        return fail(error.what(), 2);
    } catch (const RunError& error) {
        return fail(RunErrorText(error, command.report.language), 1);
    }
    return PrintAndCommit(
        command, [&](std::size_t k) { return ReportOf(figuresOf(Texts(command, k)), options); }, header,
        plot, fail, finishStdout);
}

}  // namespace tesmora
