#include "she_run.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "error_line.h"
#include "input_warnings.h"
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
std::vector<SheDesign> FamilyDesigns(const CommandLine& command) {
    std::vector<SheDesign> designs;
    designs.reserve(command.usinFamily.size());
    for (const std::string& usin : command.usinFamily) {
        SheRequest request = RequestOf(command);
        request.texts[3] = usin;
        if (!designs.empty()) {
            request.follow = &designs.back().Chosen();
            request.followB1 = designs.back().Figures().b1;
            request.followUsin = designs.back().Figures().usin;
        }
        designs.emplace_back(request);
    }
    return designs;
}

std::string FamilyReport(const CommandLine& command, const std::vector<SheDesign>& designs) {
    const bool json = command.report.format == ReportOptions::Format::Json;
    std::string out;
    for (std::size_t k = 0; k < designs.size(); ++k) {
        const std::string report = Report(command, designs[k]);
        out += json ? (k == 0 ? "{\"tables\": [\n" : ",\n") + report : report + "\n";
    }
    return json && !out.empty() ? out + "]}\n" : out;
}

}  // namespace

int RunShe(const CommandLine& command) {
    try {
        const bool family = !command.usinFamily.empty();
        const std::vector<SheDesign> designs = family ? FamilyDesigns(command)
                                                      : std::vector<SheDesign>{SheDesign(RequestOf(command))};
        const SheDesign& design = designs.front();
        std::optional<ReplacingFile> header, plot;
        if (command.header.Wanted()) {
            header.emplace(PathFromUtf8(command.header.path));
            header->Check();
            const std::u8string u8name = PathFromUtf8(command.header.path).filename().u8string();
            const std::string name(u8name.begin(), u8name.end());
            std::vector<const SheDesign*> rows;
            for (const SheDesign& d : designs) rows.push_back(&d);
            header->Prepare(family ? SheFamilyHeaderText(rows, name) : design.HeaderText(name));
        }
        if (!command.report.plotPath.empty()) {
            plot.emplace(PathFromUtf8(command.report.plotPath));
            plot->Check();
            plot->Prepare(ShePlotSvg(design.Figures(), command.report.language));
        }
        Print(stdout, family ? FamilyReport(command, designs) : Report(command, design));
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) return Fail("cannot write to standard output", 1);
        if (header) header->Commit();
        if (plot) plot->Commit();
    } catch (const RunError& error) {
        return Fail(RunErrorText(error, command.report.language), 1);
    } catch (const SheInputsProblem& error) {
        return Fail(WithHelpPointer(error.what()), 2);
    } catch (const HeaderError& error) {
        return Fail(error.what(), 2);
    }
    return 0;
}

}  // namespace tesmora
