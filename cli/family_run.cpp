#include "family_run.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge_design.h"
#include "console.h"
#include "error_line.h"
#include "family_header.h"
#include "family_plot_svg.h"
#include "flashed_header_values.h"
#include "output_paths.h"
#include "parallel_for.h"
#include "replacing_file.h"
#include "report_json.h"
#include "report_output.h"
#include "report_text.h"
#include "run_error.h"
#include "table_report.h"

namespace tesmora {
namespace {

// What one table of the family gives: its report as printed, and the
// figures the family's plot needs (a table's figures are O(H)).
struct TableResult {
    std::string report;
    ReportFigures figures;
    std::optional<HeaderPlan> plan;
};

std::array<std::string, 4> Texts(const CommandLine& c, std::size_t k) {
    return {c.values[0], c.values[1], c.values[2], c.usinFamily[k]};
}

// One JSON report nested two levels down: each of its lines indented by four more.
std::string Nested(const std::string& report) {
    std::string out = "    ";
    for (std::size_t k = 0; k + 1 < report.size(); ++k) {
        out += report[k];
        if (report[k] == '\n') out += "    ";
    }
    return out;
}

void PrintReports(const CommandLine& command, const std::vector<std::string>& reports) {
    const std::size_t count = reports.size();
    if (command.report.format == ReportOptions::Format::Json) {
        std::string out = "{\n  \"tables\": [\n";
        for (std::size_t k = 0; k < count; ++k) {
            out += Nested(reports[k]) + (k + 1 < count ? ",\n" : "\n");
        }
        out += "  ]\n}\n";
        Print(stdout, out);
    } else if (command.report.format == ReportOptions::Format::Text) {
        for (std::size_t k = 0; k < count; ++k) {
            Print(stdout, "=== 表 " + std::to_string(k + 1) + " / " + std::to_string(count) + "：Usin " +
                              command.usinFamily[k] + " ===\n" + reports[k]);
        }
    }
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

// The reports go out first; the prepared header and plot take their places
// only once stdout has taken them.
int PrintAndCommit(const CommandLine& command, const std::vector<std::string>& reports,
                   std::optional<ReplacingFile>& header, std::optional<ReplacingFile>& plot,
                   int (*fail)(const std::string& message, int status), int (*finishStdout)()) {
    PrintReports(command, reports);
    if (const int status = finishStdout(); status != 0) return status;
    try {
        if (header) header->Commit();
        if (plot) plot->Commit();
    } catch (const RunError& error) {
        return fail(error.what(), 1);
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
        return fail(error.what(), 1);
    }
    std::vector<std::unique_ptr<BridgeDesign>> designs(count);
    std::vector<std::string> reports(count);
    std::vector<ReportFigures> figures(plot ? count : 0);
    try {
        ParallelFor(count, [&](std::size_t k) {
            BridgeRequest request;
            request.modulation = command.modulation;
            request.texts = Texts(command, k);
            request.header = command.header;
            request.report = options.format != ReportOptions::Format::None || plot;
            request.harmonics = options.harmonics;
            request.deadTimeUs = options.deadTimeUs;
            request.load = options.load;
            auto design = std::make_unique<BridgeDesign>(request);
            if (options.format == ReportOptions::Format::Text) reports[k] = ReportText(design->Figures());
            if (options.format == ReportOptions::Format::Json) reports[k] = ReportJson(design->Figures());
            if (plot) {
                figures[k] = design->Figures();
                KeepForPlot(figures[k]);
            }
            if (header) designs[k] = std::move(design);
        });
    } catch (const RunError& error) {
        return fail(error.what(), 1);
    } catch (const BridgeProblem& error) {
        return fail(WithHelpPointer(error.what()), 2);
    } catch (const HeaderError& error) {
        return fail(error.what(), 2);
    }
    try {
        if (header) {
            std::vector<std::string> warnings;
            std::vector<const BridgeDesign*> rows;
            for (const auto& d : designs) {
                rows.push_back(d.get());
                for (const std::string& w : d->HeaderWarnings()) {
                    if (std::find(warnings.begin(), warnings.end(), w) == warnings.end()) warnings.push_back(w);
                }
            }
            for (const std::string& warning : warnings) {
                Print(stderr, "tesmora-tables: warning: " + warning + "\n");
            }
            const std::u8string name = PathFromUtf8(command.header.path).filename().u8string();
            header->Prepare(BridgeFamilyHeaderText(rows, command.familyArguments, std::string(name.begin(), name.end())));
        }
        if (plot) plot->Prepare(FamilyPlotSvg(figures));
    } catch (const HeaderError& error) {
        return fail(error.what(), 2);
    } catch (const RunError& error) {
        return fail(error.what(), 1);
    }
    return PrintAndCommit(command, reports, header, plot, fail, finishStdout);
}

}  // namespace

int RunFamily(const CommandLine& command, int (*fail)(const std::string& message, int status),
              int (*finishStdout)()) {
    if (!command.modulation.Classic()) return RunBridgeFamily(command, fail, finishStdout);
    const std::size_t count = command.usinFamily.size();
    const ReportOptions& options = command.report;
    const bool wantReport = options.Wanted();
    std::optional<ReplacingFile> header;
    std::optional<ReplacingFile> plot;
    // A header or plot without a place stops the run before it starts.
    try {
        OpenTargets(command, header, plot);
    } catch (const RunError& error) {
        return fail(error.what(), 1);
    }
    std::vector<TableResult> results(count);
    try {
        ParallelFor(count, [&](std::size_t k) {
            const auto texts = Texts(command, k);
            TableResult& result = results[k];
            if (command.header.Wanted()) result.plan = PlanHeader(command.header, texts);
            if (!wantReport) return;
            FlashedHeaderValues flashed(command.header);
            // Made as the run of one table makes its report, so each is that run's.
            TableReport report(
                ReportSettings{options.harmonics, options.deadTimeUs, options.load, options.edgeAligned},
                FlashedHeaderValues::Asked(command.header) ? &flashed : nullptr);
            ComputePulses(texts[0], texts[1], texts[2], texts[3], report);
            result.figures = NamedModulation(report.Figures(), options);
            if (options.format == ReportOptions::Format::Text) {
                result.report = ReportText(result.figures);
            } else if (options.format == ReportOptions::Format::Json) {
                result.report = ReportJson(result.figures);
            }
            KeepForPlot(result.figures);
        });
    } catch (const HeaderError& error) {
        return fail(error.what(), 2);
    } catch (const RunError& error) {
        return fail(error.what(), 1);
    }

    // The header and the plot are written whole under temporary names, then
    // the report goes out, and only then do they take their places, as for
    // one table.
    try {
        if (header) {
            std::vector<HeaderPlan> plans;
            for (TableResult& r : results) plans.push_back(std::move(*r.plan));
            const FamilyHeaderPlan plan = PlanFamilyHeader(std::move(plans), command.familyArguments);
            for (const std::string& warning : plan.warnings) {
                Print(stderr, "tesmora-tables: warning: " + warning + "\n");
            }
            std::vector<std::string> rows(count);
            ParallelFor(count, [&](std::size_t k) { rows[k] = FamilyHeaderRow(plan, k); });
            const std::u8string name = PathFromUtf8(command.header.path).filename().u8string();
            const std::string fileName(name.begin(), name.end());
            std::string text = FamilyHeaderHead(plan, fileName);
            for (std::string& row : rows) {
                text += row;
                std::string().swap(row);
            }
            text += FamilyHeaderTail(plan, fileName);
            header->Prepare(text);
        }
        if (plot) {
            std::vector<ReportFigures> figures;
            for (const TableResult& r : results) figures.push_back(r.figures);
            plot->Prepare(FamilyPlotSvg(figures));
        }
    } catch (const HeaderError& error) {
        return fail(error.what(), 2);
    } catch (const RunError& error) {
        return fail(error.what(), 1);
    }
    std::vector<std::string> reports(count);
    for (std::size_t k = 0; k < count; ++k) reports[k] = std::move(results[k].report);
    return PrintAndCommit(command, reports, header, plot, fail, finishStdout);
}

}  // namespace tesmora
