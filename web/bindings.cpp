// The page's way into the same C++ as tesmora-tables: the classic table
// files, and a whole design (report, plot, header) from the command line's
// own arguments. Files are written into Emscripten's in-memory file system
// by the very code that writes them on disk, then handed over as bytes.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "bridge_design.h"
#include "command_line.h"
#include "error_line.h"
#include "family_header.h"
#include "family_plot_svg.h"
#include "family_report.h"
#include "generate_tables.h"
#include "header_plan.h"
#include "header_writer.h"
#include "plot_svg.h"
#include "pulse_fan_out.h"
#include "pulse_train_sketch.h"
#include "report_json.h"
#include "report_text.h"
#include "run_error.h"
#include "she_design.h"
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
    s.set("deadTimeModel", std::string(c.report.deadTimeModel == DeadTimeModel::FirstOrder ? "first-order" : "exact"));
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
    s.set("modulation", c.she.wanted ? std::string("she") : std::string(Name(m.kind)));
    s.set("reference", std::string(Name(m.reference)));
    s.set("clampAngle", m.clampAngleDeg);
    s.set("sampling", std::string(Name(m.sampling)));
    s.set("alignment", std::string(Name(m.alignment)));
    s.set("csv", c.csvPath);
    s.set("language", std::string(c.report.language == ReportLanguage::English ? "en" : "zh"));
    if (c.report.load) {
        val load = val::object();
        load.set("ohms", c.report.load->ohms);
        load.set("henry", c.report.load->henry);
        load.set("farad", c.report.load->farad);
        s.set("load", load);
    } else {
        s.set("load", val::null());
    }
    const auto& limits = c.report.limits;
    s.set("limits", std::string(!limits ? "" : limits->standard == LimitsStandard::Ieee1547 ? "ieee1547" : "iec61000-3-2-a"));
    s.set("ratedCurrent", limits ? limits->ratedCurrentA : 0.0);
    // The family as given: --usin-steps A:B:STEP or --usin-list V1,V2,...
    s.set("family", c.familyArguments.size() == 2 ? val(c.familyArguments[0]) : val(std::string()));
    s.set("familyValue", c.familyArguments.size() == 2 ? c.familyArguments[1] : std::string());
    return s;
}

// The file name of the header the table block shows when none is asked for.
constexpr const char* TableHeaderName = "spwm_table.h";

// The report's warnings in words, for the page's key figures.
val WarningTexts(const ReportFigures& figures, ReportLanguage language) {
    val list = val::array();
    for (ReportWarning w : figures.warnings) list.call<void>("push", WarningText(w, language));
    return list;
}

// The name a path given on the command line ends in, for a download.
std::string FileName(const std::string& path, const char* fallback) {
    const std::string name = Utf8(std::filesystem::path(path).filename());
    return name.empty() ? fallback : name;
}

// The failure being handled, as the result's status and the one line
// tesmora-tables prints for it.
val Failed(val result) {
    try {
        throw;
    } catch (const RunError& error) {
        result.set("status", std::string("run"));
        result.set("message", ErrorLine(error.what()));
    } catch (const BridgeProblem& error) {
        result.set("status", std::string("header"));
        result.set("message", UsageErrorLine(error.what()));
    } catch (const HeaderError& error) {
        result.set("status", std::string("header"));
        result.set("message", ErrorLine(error.what()));
    }
    return result;
}

// --modulation she, as tesmora-tables makes it: the report, the plot and the header.
val SheResult(const CommandLine& command, val result) {
    SheRequest request;
    request.texts = command.values;
    request.she = command.she;
    request.header = command.header;
    request.harmonics = command.report.harmonics;
    if (!command.usinFamily.empty()) {
        result.set("status", std::string("usage"));
        result.set("message", UsageErrorLine("a family of --modulation she tables is left to tesmora-tables"));
        return result;
    }
    try {
        const SheDesign design(request);
        result.set("status", std::string("ok"));
        result.set("reportJson", SheReportJson(design.Figures()));
        result.set("reportText", SheReportText(design.Figures(), command.report.language));
        result.set("svg", ShePlotSvg(design.Figures(), command.report.language));
        if (command.header.Wanted()) {
            const std::string name = FileName(command.header.path, "header.h");
            result.set("headerName", name);
            result.set("header", design.HeaderText(name));
        }
    } catch (const SheInputsProblem& error) {
        result.set("status", std::string("header"));
        result.set("message", UsageErrorLine(error.what()));
    } catch (...) {
        return Failed(std::move(result));
    }
    return result;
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
    request.language = command.report.language;
    // Without --header, the table block shows the header --header would
    // write. A header changes a bridge's figures only through the limits
    // and the timer it plays back, which tesmora-tables judges only for a
    // header or a CSV with timer counts: without those the design is made
    // once, with that header (and once more without, should no header hold
    // the table).
    const HeaderOptions& o = command.header;
    const bool tableAlong = !o.Wanted() && o.minPulseUs <= 0 && o.maxDuty <= 0 && (!o.TimerCounts() || request.csv);
    if (tableAlong) request.header.path = TableHeaderName;
    std::optional<BridgeDesign> design;
    try {
        try {
            design.emplace(request);
        } catch (const HeaderError& error) {
            if (!tableAlong) throw;
            result.set("tableError", ErrorLine(error.what()));
            request.header.path.clear();
            design.emplace(request);
        }
    } catch (...) {
        return Failed(std::move(result));
    }
    result.set("status", std::string("ok"));
    if (o.Wanted()) result.set("warnings", Strings(design->HeaderWarnings()));
    result.set("reportJson", ReportJson(design->Figures()));
    result.set("reportText", ReportText(design->Figures(), command.report.language));
    result.set("reportWarnings", WarningTexts(design->Figures(), command.report.language));
    result.set("svg", design->PlotSvg());
    if (o.Wanted()) {
        const std::string name = FileName(o.path, "header.h");
        result.set("headerName", name);
        result.set("header", design->HeaderText(name));
    } else if (request.header.Wanted()) {
        result.set("tableHeader", design->HeaderText(TableHeaderName));
    }
    if (request.csv) {
        result.set("csvName", FileName(command.csvPath, "table.csv"));
        // As bytes: the page only hands it to a download, and a megabyte text
        // would be decoded into a JavaScript string for nothing.
        result.set("csv", Bytes(design->Csv()));
    }
    if (!o.Wanted() && !tableAlong) {
        // The table the header would hold, from a design of its own.
        BridgeRequest table = request;
        table.header.path = TableHeaderName;
        table.csv = table.report = table.plot = false;
        table.load.reset();
        try {
            result.set("tableHeader", BridgeDesign(table).HeaderText(TableHeaderName));
        } catch (const std::exception& error) {
            result.set("tableError", ErrorLine(error.what()));
        }
    }
    return result;
}

// The report as tesmora-tables names a classic table's modulation.
ReportFigures Named(ReportFigures figures, const ReportOptions& options) {
    if (options.showModulation) {
        // The output of a unipolar bridge.
        ModulationFigures m;
        m.alignment = options.edgeAligned ? "edge" : "center";
        m.output = "V_AB";
        m.index = figures.modulationIndex;
        figures.modulation = m;
    }
    return figures;
}

// A family of tables, one for each Usin, as tesmora-tables makes it: the
// reports of every table, the family's plot and, with --header, its header.
// The page always makes the reports and the plot.
val FamilyResult(const CommandLine& command, val result) {
    const std::size_t count = command.usinFamily.size();
    const ReportOptions& options = command.report;
    std::vector<std::string> texts(count);
    std::vector<std::string> jsons(count);
    std::vector<ReportFigures> figures(count);
    const std::string headerName = FileName(command.header.path, "header.h");
    std::string header;
    std::vector<std::string> warnings;
    const auto inputs = [&](std::size_t k) {
        return std::array<std::string, 4>{command.values[0], command.values[1], command.values[2],
                                          command.usinFamily[k]};
    };
    try {
        if (command.modulation.Classic()) {
            std::vector<HeaderPlan> plans;
            for (std::size_t k = 0; k < count; ++k) {
                const auto v = inputs(k);
                if (command.header.Wanted()) plans.push_back(PlanHeader(command.header, v));
                FlashedHeaderValues flashed(command.header);
                TableReport report(
                    ReportSettings{options.harmonics, options.deadTimeUs, options.load, options.edgeAligned, nullptr,
                                   options.limits},
                    FlashedHeaderValues::Asked(command.header) ? &flashed : nullptr);
                ComputePulses(v[0], v[1], v[2], v[3], report);
                figures[k] = Named(report.Figures(), options);
            }
            if (command.header.Wanted()) {
                const FamilyHeaderPlan plan = PlanFamilyHeader(std::move(plans), command.familyArguments);
                warnings = plan.warnings;
                header = FamilyHeaderHead(plan, headerName);
                for (std::size_t k = 0; k < count; ++k) header += FamilyHeaderRow(plan, k);
                header += FamilyHeaderTail(plan, headerName);
            }
        } else {
            std::vector<std::unique_ptr<BridgeDesign>> designs(count);
            for (std::size_t k = 0; k < count; ++k) {
                BridgeRequest request;
                request.modulation = command.modulation;
                request.texts = inputs(k);
                request.header = command.header;
                request.report = true;
                request.harmonics = options.harmonics;
                request.deadTimeUs = options.deadTimeUs;
                request.deadTimeModel = options.deadTimeModel;
                request.load = options.load;
                request.limits = options.limits;
                request.language = options.language;
                designs[k] = std::make_unique<BridgeDesign>(request);
                figures[k] = designs[k]->Figures();
                for (const std::string& w : designs[k]->HeaderWarnings()) {
                    if (std::find(warnings.begin(), warnings.end(), w) == warnings.end()) warnings.push_back(w);
                }
            }
            if (command.header.Wanted()) {
                std::vector<const BridgeDesign*> rows;
                for (const auto& d : designs) rows.push_back(d.get());
                header = BridgeFamilyHeaderText(rows, command.familyArguments, headerName);
            }
        }
        for (std::size_t k = 0; k < count; ++k) {
            texts[k] = ReportText(figures[k], options.language);
            jsons[k] = ReportJson(figures[k]);
        }
        result.set("svg", FamilyPlotSvg(figures, options.language));
    } catch (...) {
        return Failed(std::move(result));
    }
    result.set("status", std::string("ok"));
    result.set("family", true);
    result.set("warnings", Strings(warnings));
    result.set("reportText", FamilyReportText(texts, command.usinFamily, options.language));
    result.set("reportJson", FamilyReportJson(jsons));
    if (command.header.Wanted()) {
        result.set("headerName", headerName);
        result.set("header", header);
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
    if (command.she.wanted) return SheResult(command, result);
    if (!command.usinFamily.empty()) return FamilyResult(command, result);
    if (!command.modulation.Classic()) return BridgeResult(command, result);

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
    // Without --header, the table the header would hold, for the page's
    // table block; a table that no header can hold says why instead.
    std::optional<HeaderWriter> table;
    const std::filesystem::path tablePath = EmptyFolder("table") / TableHeaderName;
    if (!command.header.Wanted()) {
        HeaderOptions options = command.header;
        options.path = TableHeaderName;
        try {
            table.emplace(PlanHeader(options, command.values), tablePath);
            observers.Add(*table);
        } catch (const HeaderError& error) {
            result.set("tableError", ErrorLine(error.what()));
        } catch (const RunError&) {
            // The run below fails and says so.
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
    result.set("reportText", ReportText(figures, command.report.language));
    result.set("reportWarnings", WarningTexts(figures, command.report.language));
    result.set("svg", PlotSvg(figures, sketch, command.report.language));
    if (header) {
        result.set("headerName", Utf8(headerPath.filename()));
        result.set("header", ReadBytes(headerPath));
    }
    if (table) {
        try {
            table->Prepare();
            table->Commit();
            result.set("tableHeader", ReadBytes(tablePath));
        } catch (const RunError& error) {
            result.set("tableError", ErrorLine(error.what()));
        }
    }
    return result;
}

std::string Version() { return TESMORA_VERSION; }

// The options the parser knows, for the page to keep those it has no control for.
val Options() {
    val list = val::array();
    for (const OptionName& o : OptionNames()) {
        val option = val::object();
        option.set("name", o.longName);
        option.set("short", o.shortName ? std::string(1, o.shortName) : std::string());
        option.set("value", o.takesValue);
        list.call<void>("push", option);
    }
    return list;
}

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
    emscripten::function("options", &tesmora::Options);
}
