// The page's way into the same C++ as tesmora-tables: the classic table
// files, and a whole design (report, plot, header) from the command line's
// own arguments. Files are written into Emscripten's in-memory file system
// by the very code that writes them on disk, then handed over as bytes.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "bridge_design.h"
#include "command_line.h"
#include "error_line.h"
#include "generate_tables.h"
#include "header_plan.h"
#include "header_writer.h"
#include "plot_svg.h"
#include "pulse_fan_out.h"
#include "pulse_train_sketch.h"
#include "report_json.h"
#include "report_text.h"
#include "run_error.h"
#include "table_files.h"
#include "flashed_header_values.h"
#include "table_report.h"
#include "version.h"

namespace tesmora {
namespace {

using emscripten::val;

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A copy of the bytes as a Uint8Array: the page keeps it after the call.
val Bytes(const std::string& bytes) {
    const auto view = emscripten::typed_memory_view(
        bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data()));
    return val::global("Uint8Array").new_(view);
}

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A fresh, empty folder for one run's files.
std::filesystem::path EmptyFolder(const char* name) {
    const std::filesystem::path folder = std::filesystem::path("/") / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The two table files of the classic form: {error, files: [{name, bytes}]},
// where a failed run gives its message and no files at all.
val TableFilesFor(std::string frequency, std::string divisions, std::string udc,
                  std::string usin) {
    val result = val::object();
    val files = val::array();
    const std::filesystem::path folder = EmptyFolder("tables");
    try {
        GenerateTables(frequency, divisions, udc, usin, folder);
        for (const auto& name : {TableFiles::HexadecimalFileName(), TableFiles::DecimalFileName()}) {
            val file = val::object();
            file.set("name", Utf8(name));
            file.set("bytes", Bytes(ReadBytes(folder / name)));
            files.call<void>("push", file);
        }
        result.set("error", std::string());
    } catch (const RunError& error) {
        result.set("error", std::string(error.what()));
    }
    result.set("files", files);
    return result;
}

val Strings(const std::vector<std::string>& texts) {
    val list = val::array();
    for (const std::string& text : texts) list.call<void>("push", text);
    return list;
}

// What the arguments ask for, for the page's controls.
val Settings(const CommandLine& c) {
    val s = val::object();
    val values = val::array();
    for (const std::string& v : c.values) values.call<void>("push", v);
    s.set("values", values);
    s.set("directory", c.directory);
    s.set("noFiles", !c.writeFiles);
    s.set("report", std::string(c.report.format == ReportOptions::Format::Text   ? "text"
                                : c.report.format == ReportOptions::Format::Json ? "json"
                                                                                 : ""));
    s.set("harmonics", c.report.harmonics);
    s.set("deadTime", c.report.deadTimeUs);
    s.set("plot", c.report.plotPath);
    const HeaderOptions& h = c.header;
    s.set("header", h.path);
    s.set("name", h.name);
    s.set("type", h.type);
    s.set("perLine", h.perLine);
    s.set("hex", h.hexadecimal);
    s.set("qualifier", h.qualifier);
    s.set("timerClock", h.timerClockHz);
    s.set("prescaler", h.prescaler);
    s.set("centerAligned", h.centerAligned);
    s.set("minPulse", h.minPulseUs);
    s.set("maxDuty", h.maxDuty);
    s.set("target", std::string(Name(h.target)));
    s.set("dmaBurst", h.dmaBurst);
    const ModulationSettings& m = c.modulation;
    s.set("modulation", std::string(Name(m.kind)));
    s.set("reference", std::string(Name(m.reference)));
    s.set("sampling", std::string(Name(m.sampling)));
    s.set("alignment", std::string(Name(m.alignment)));
    s.set("csv", c.csvPath);
    return s;
}

// The name a path given on the command line ends in, for a download.
std::string FileName(const std::string& path, const char* fallback) {
    const std::string name = Utf8(std::filesystem::path(path).filename());
    return name.empty() ? fallback : name;
}

// A bridge other than the classic table, as tesmora-tables makes it.
val BridgeResult(const CommandLine& command, val result) {
    BridgeRequest request;
    request.modulation = command.modulation;
    request.texts = command.values;
    request.header = command.header;
    request.csv = !command.csvPath.empty();
    request.report = true;
    request.plot = true;
    request.harmonics = command.report.harmonics;
    request.deadTimeUs = command.report.deadTimeUs;
    request.deadTimeModel = command.report.deadTimeModel;
    request.limits = command.report.limits;
    request.load = command.report.load;
    std::optional<BridgeDesign> design;
    try {
        design.emplace(request);
    } catch (const RunError& error) {
        result.set("status", std::string("run"));
        result.set("message", ErrorLine(error.what()));
        return result;
    } catch (const BridgeProblem& error) {
        result.set("status", std::string("header"));
        result.set("message", UsageErrorLine(error.what()));
        return result;
    } catch (const HeaderError& error) {
        result.set("status", std::string("header"));
        result.set("message", ErrorLine(error.what()));
        return result;
    }
    result.set("status", std::string("ok"));
    result.set("warnings", Strings(design->HeaderWarnings()));
    result.set("reportJson", ReportJson(design->Figures()));
    result.set("reportText", ReportText(design->Figures()));
    result.set("svg", design->PlotSvg());
    if (command.header.Wanted()) {
        const std::string name = FileName(command.header.path, "header.h");
        result.set("headerName", name);
        result.set("header", design->HeaderText(name));
    }
    if (request.csv) {
        result.set("csvName", FileName(command.csvPath, "table.csv"));
        result.set("csv", design->Csv());
    }
    return result;
}

// One design from tesmora-tables' arguments, as the command would make it:
// status is "ok", "help", "version", "usage" (exit status 2 there), "header"
// (a header that cannot be made, 2; also inputs that give no bridge of the
// kind asked) or "run" (a failed run, 1), and message is what the command
// prints for it. A bridge's CSV comes with --csv. The report and the plot are always
// made, whether the arguments ask for them or not; the table files are not.
val Design(val argumentList) {
    const auto arguments = emscripten::vecFromJSArray<std::string>(argumentList);
    const CommandLine command = ParseCommandLine(arguments);
    val result = val::object();
    result.set("message", std::string());
    result.set("warnings", val::array());
    switch (command.action) {
    case CommandLine::Action::Help:
        result.set("status", std::string("help"));
        result.set("message", UsageText());
        return result;
    case CommandLine::Action::Version:
        result.set("status", std::string("version"));
        result.set("message", std::string("tesmora-tables ") + TESMORA_VERSION + "\n");
        return result;
    case CommandLine::Action::UsageError:
        result.set("status", std::string("usage"));
        result.set("message", UsageErrorLine(command.error));
        return result;
    case CommandLine::Action::Generate:
        break;
    }
    result.set("settings", Settings(command));
    if (!command.modulation.Classic()) return BridgeResult(command, result);

    if (!command.usinFamily.empty()) {
        // One design a page: a family is tesmora-tables' to make.
        result.set("status", std::string("usage"));
        result.set("message", UsageErrorLine("a family of tables (--usin-steps, --usin-list) is made by "
                                             "tesmora-tables, not on this page"));
        return result;
    }
    PulseFanOut observers;
    // As tesmora-tables makes it: the header's values when they differ from
    // the table's, the load, the pulses as delivered drawn.
    FlashedHeaderValues flashed(command.header);
    TableReport report(ReportSettings{command.report.harmonics, command.report.deadTimeUs, command.report.load,
                                      command.report.edgeAligned, nullptr, command.report.limits},
                       FlashedHeaderValues::Asked(command.header) ? &flashed : nullptr);
    PulseTrainSketch sketch(command.report.edgeAligned);
    report.AttachSketch(&sketch);
    observers.Add(report);
    // The header is written where only this page sees it, under the file
    // name the arguments give, which its include guard is made from.
    std::optional<HeaderWriter> header;
    std::filesystem::path headerPath;
    if (command.header.Wanted()) {
        std::filesystem::path name = std::filesystem::path(command.header.path).filename();
        if (name.empty()) name = "header.h";
        headerPath = EmptyFolder("design") / name;
        try {
            HeaderPlan plan = PlanHeader(command.header, command.values);
            result.set("warnings", Strings(plan.warnings));
            header.emplace(std::move(plan), headerPath);
            observers.Add(*header);
        } catch (const HeaderError& error) {
            result.set("status", std::string("header"));
            result.set("message", ErrorLine(error.what()));
            return result;
        } catch (const RunError&) {
            // The run below fails the same way and says so.
        }
    }
    try {
        if (header) header->Check();
        const auto& v = command.values;
        ComputePulses(v[0], v[1], v[2], v[3], observers);
        if (header) {
            header->Prepare();
            header->Commit();
        }
    } catch (const RunError& error) {
        result.set("status", std::string("run"));
        result.set("message", ErrorLine(error.what()));
        return result;
    }
    ReportFigures figures = report.Figures();
    if (command.report.showModulation) {
        // As tesmora-tables reports the classic table given a modulation
        // option: the output of a unipolar bridge.
        ModulationFigures m;
        m.alignment = command.report.edgeAligned ? "edge" : "center";
        m.output = "V_AB";
        m.index = figures.modulationIndex;
        figures.modulation = m;
    }
    result.set("status", std::string("ok"));
    result.set("reportJson", ReportJson(figures));
    result.set("reportText", ReportText(figures));
    result.set("svg", PlotSvg(figures, sketch));
    if (header) {
        result.set("headerName", Utf8(headerPath.filename()));
        result.set("header", ReadBytes(headerPath));
    }
    return result;
}

std::string Version() { return TESMORA_VERSION; }

// Out of memory, the page's calls answer as a failed run does, not with an
// exception the page's script cannot read.
val TableFilesCall(std::string frequency, std::string divisions, std::string udc, std::string usin) {
    try {
        return TableFilesFor(std::move(frequency), std::move(divisions), std::move(udc), std::move(usin));
    } catch (const std::bad_alloc&) {
        val result = val::object();
        result.set("error", std::string(OutOfMemoryText));
        result.set("files", val::array());
        return result;
    }
}

val DesignCall(val argumentList) {
    try {
        return Design(std::move(argumentList));
    } catch (const std::bad_alloc&) {
        val result = val::object();
        result.set("status", std::string("run"));
        result.set("message", std::string(OutOfMemoryLine));
        result.set("warnings", val::array());
        return result;
    }
}

}  // namespace
}  // namespace tesmora

EMSCRIPTEN_BINDINGS(tesmora) {
    emscripten::function("tableFiles", &tesmora::TableFilesCall);
    emscripten::function("design", &tesmora::DesignCall);
    emscripten::function("version", &tesmora::Version);
}
