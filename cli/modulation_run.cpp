#include "modulation_run.h"

#include <cstdio>
#include <optional>
#include <string>

#include "bridge_design.h"
#include "console.h"
#include "error_line.h"
#include "input_warnings.h"
#include "header_plan.h"
#include "output_paths.h"
#include "parallel_for.h"
#include "replacing_file.h"
#include "report_json.h"
#include "report_text.h"
#include "run_error.h"

namespace tesmora {
namespace {

// One line, whatever the message repeats of the arguments (a path with a
// line end in it).
int Fail(const std::string& message, int status) {
    Print(stderr, ErrorLine(message));
    return status;
}

}  // namespace

int RunModulation(const CommandLine& command) {
    BridgeRequest request;
    request.modulation = command.modulation;
    request.texts = command.values;
    request.header = command.header;
    request.csv = !command.csvPath.empty();
    request.report = command.report.format != ReportOptions::Format::None;
    request.plot = !command.report.plotPath.empty();
    request.harmonics = command.report.harmonics;
    request.deadTimeUs = command.report.deadTimeUs;
    request.deadTimeModel = command.report.deadTimeModel;
    request.runner = &CoreRunner();
    request.limits = command.report.limits;
    request.load = command.report.load;
    request.language = command.report.language;
    std::optional<BridgeDesign> design;
    try {
        design.emplace(request);
    } catch (const RunError& error) {
        return Fail(RunErrorText(error, command.report.language), 1);
    } catch (const BridgeProblem& error) {
        return Fail(WithHelpPointer(error.what()), 2);
    } catch (const HeaderError& error) {
        return Fail(error.what(), 2);
    }
    for (const std::string& warning : design->HeaderWarnings()) {
        Print(stderr, WarningLine(warning));
    }
    // Every file is made whole under a temporary name, then the report goes
    // out, and only then do they take their places, as for the classic table.
    struct Output {
        std::string path;  // as given, UTF-8
        std::optional<ReplacingFile> file;
    };
    Output outputs[3] = {{command.header.path, {}}, {command.csvPath, {}}, {command.report.plotPath, {}}};
    try {
        for (Output& o : outputs) {
            if (o.path.empty()) continue;
            o.file.emplace(PathFromUtf8(o.path));
            o.file->Check();
        }
    } catch (const RunError& error) {
        return Fail(RunErrorText(error, command.report.language), 1);
    }
    try {
        if (outputs[0].file) {
            const std::u8string name = PathFromUtf8(command.header.path).filename().u8string();
            outputs[0].file->Prepare(design->HeaderText(std::string(name.begin(), name.end())));
        }
        if (outputs[1].file) outputs[1].file->Prepare(design->Csv());
        if (outputs[2].file) outputs[2].file->Prepare(design->PlotSvg());
    } catch (const RunError& error) {
        return Fail(RunErrorText(error, command.report.language), 1);
    }
    switch (command.report.format) {
    case ReportOptions::Format::Text: Print(stdout, ReportText(design->Figures(), command.report.language)); break;
    case ReportOptions::Format::Json: Print(stdout, ReportJson(design->Figures())); break;
    case ReportOptions::Format::None: break;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return Fail("cannot write to standard output", 1);
    try {
        for (Output& o : outputs) {
            if (o.file) o.file->Commit();
        }
    } catch (const RunError& error) {
        return Fail(RunErrorText(error, command.report.language), 1);
    }
    return 0;
}

}  // namespace tesmora
