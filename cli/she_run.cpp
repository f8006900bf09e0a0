#include "she_run.h"

#include <cstdio>
#include <optional>
#include <string>

#include "console.h"
#include "error_line.h"
#include "header_plan.h"
#include "output_paths.h"
#include "replacing_file.h"
#include "run_error.h"
#include "she_design.h"

namespace tesmora {
namespace {

int Fail(const std::string& message, int status) {
    Print(stderr, ErrorLine(message));
    return status;
}

SheRequest RequestOf(const CommandLine& command) {
    SheRequest request;
    request.texts = command.values;
    request.she = command.she;
    request.header = command.header;
    request.harmonics = command.report.harmonics;
    return request;
}

std::string Report(const CommandLine& command, const SheDesign& design) {
    switch (command.report.format) {
    case ReportOptions::Format::Text: return SheReportText(design.Figures(), command.report.language);
    case ReportOptions::Format::Json: return SheReportJson(design.Figures());
    case ReportOptions::Format::None: break;
    }
    return {};
}

// One table for each Usin, each following the previous one's solution.
int RunSheFamily(const CommandLine& command) {
    std::string out;
    std::optional<SheSolution> previous;
    double previousB1 = 0, previousUsin = 0;
    const bool json = command.report.format == ReportOptions::Format::Json;
    for (std::size_t k = 0; k < command.usinFamily.size(); ++k) {
        SheRequest request = RequestOf(command);
        request.texts[3] = command.usinFamily[k];
        if (previous) {
            request.follow = &*previous;
            request.followB1 = previousB1;
            request.followUsin = previousUsin;
        }
        const SheDesign design(request);
        const std::string report = Report(command, design);
        out += json ? (k == 0 ? "{\"tables\": [\n" : ",\n") + report : report + "\n";
        previous = design.Chosen();
        previousB1 = design.Figures().problem.fundamental;
        previousUsin = design.Figures().usin;
    }
    if (json) out += "]}\n";
    Print(stdout, out);
    return 0;
}

}  // namespace

int RunShe(const CommandLine& command) {
    try {
        if (!command.usinFamily.empty()) return RunSheFamily(command);
        const SheDesign design(RequestOf(command));
        std::optional<ReplacingFile> header, plot;
        if (command.header.Wanted()) {
            header.emplace(PathFromUtf8(command.header.path));
            header->Check();
            const std::u8string name = PathFromUtf8(command.header.path).filename().u8string();
            header->Prepare(design.HeaderText(std::string(name.begin(), name.end())));
        }
        if (!command.report.plotPath.empty()) {
            plot.emplace(PathFromUtf8(command.report.plotPath));
            plot->Check();
            plot->Prepare(ShePlotSvg(design.Figures(), command.report.language));
        }
        Print(stdout, Report(command, design));
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) return Fail("cannot write to standard output", 1);
        if (header) header->Commit();
        if (plot) plot->Commit();
    } catch (const RunError& error) {
        return Fail(error.what(), 1);
    } catch (const SheInputsProblem& error) {
        return Fail(WithHelpPointer(error.what()), 2);
    } catch (const HeaderError& error) {
        return Fail(error.what(), 2);
    }
    return 0;
}

}  // namespace tesmora
