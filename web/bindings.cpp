// The page's way into the same C++ as tesmora-tables: the classic table
// files, and a whole design (report, plot, header) from the command line's
// own arguments. The table files are made in memory by the very code whose
// bytes tesmora-tables writes on disk, and handed over as bytes.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "design_run.h"
#include "error_line.h"
#include "generate_tables.h"
#include "report_text.h"
#include "run_error.h"
#include "run_outcome.h"
#include "table_bytes.h"
#include "table_files.h"
#include "version.h"

namespace tesmora {
namespace {

using emscripten::val;

// A copy of the bytes as a Uint8Array: the page keeps it after the call.
val Bytes(std::string_view bytes) {
    const auto view = emscripten::typed_memory_view(
        bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data()));
    return val::global("Uint8Array").new_(view);
}

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The two table files of the classic form: {error, files: [{name, bytes}]},
// where a failed run gives its message and no files at all.
val TableFilesFor(std::string frequency, std::string divisions, std::string udc,
                  std::string usin) {
    val result = val::object();
    val files = val::array();
    try {
        TableBytes bytes;
        MakeTableBytes(frequency, divisions, udc, usin, bytes);
        const std::pair<std::filesystem::path, std::string_view> made[] = {
            {TableFiles::HexadecimalFileName(), bytes.hexadecimal},
            {TableFiles::DecimalFileName(), bytes.decimal}};
        for (const auto& [name, text] : made) {
            val file = val::object();
            file.set("name", Utf8(name));
            file.set("bytes", Bytes(text));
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
    s.set("compensateDeadTime", c.compensateDeadTime);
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

// The page's side of a design: every output kept as text for the result.
class PageSink : public DesignSink {
public:
    explicit PageSink(const CommandLine& command) : command_(command) {}

    void Warning(const std::string& message) override { warnings.push_back(message); }
    std::string FileName(DesignOutput output) const override {
        switch (output) {
        case DesignOutput::Header: return tesmora::FileName(command_.header.path, "header.h");
        case DesignOutput::Csv: return tesmora::FileName(command_.csvPath, "table.csv");
        case DesignOutput::Plot: break;
        case DesignOutput::TableHeader: return TableHeaderName;
        }
        return {};
    }
    void Begin(DesignOutput output) override { Text(output).clear(), made[Index(output)] = true; }
    void Append(DesignOutput output, std::string_view bytes) override { Text(output).append(bytes); }
    void Unmade(DesignOutput, const std::string& line) override { tableError = line; }
    void Figures(const ReportFigures& figures) override {
        reportWarnings = WarningTexts(figures, command_.report.language);
    }
    void Report(ReportForm form, std::string_view piece) override {
        (form == ReportForm::Json ? reportJson : reportText).append(piece);
    }

    bool Made(DesignOutput output) const { return made[Index(output)]; }
    std::string& Text(DesignOutput output) { return texts[Index(output)]; }

    std::vector<std::string> warnings;
    std::string reportText, reportJson;
    val reportWarnings = val::undefined();  // none for --modulation she
    std::optional<std::string> tableError;

private:
    static int Index(DesignOutput output) { return static_cast<int>(output); }
    const CommandLine& command_;
    std::string texts[4];
    bool made[4] = {};
};

// The page always makes both reports and the plot, whatever the arguments ask.
DesignAsk PageAsk() {
    DesignAsk ask;
    ask.reportText = ask.reportJson = ask.plot = true;
    return ask;
}

// The outcome as the result's status and the one line tesmora-tables
// prints for it.
val Told(const RunOutcome& outcome, val result) {
    result.set("status", std::string(StatusName(outcome.status)));
    if (outcome.Failed()) result.set("message", std::string(outcome.Line()));
    return result;
}

// What one table and a family both give: the reports, the plot, the header.
void SetOutputs(PageSink& sink, val& result) {
    result.set("reportJson", sink.reportJson);
    result.set("reportText", sink.reportText);
    result.set("svg", sink.Text(DesignOutput::Plot));
    if (sink.Made(DesignOutput::Header)) {
        result.set("headerName", sink.FileName(DesignOutput::Header));
        result.set("header", sink.Text(DesignOutput::Header));
    }
}

// A single table, classic or bridge, as tesmora-tables makes it, with the
// table block's header.
val DesignResult(const CommandLine& command, val result) {
    PageSink sink(command);
    DesignAsk ask = PageAsk();
    ask.tableHeader = true;
    const RunOutcome outcome = RunDesign(command, ask, sink);
    if (sink.tableError) result.set("tableError", *sink.tableError);
    result.set("warnings", Strings(sink.warnings));
    if (outcome.Failed()) return Told(outcome, std::move(result));
    Told(outcome, result);
    SetOutputs(sink, result);
    if (!sink.reportWarnings.isUndefined()) result.set("reportWarnings", sink.reportWarnings);
    if (sink.Made(DesignOutput::TableHeader)) result.set("tableHeader", sink.Text(DesignOutput::TableHeader));
    if (sink.Made(DesignOutput::Csv)) {
        result.set("csvName", sink.FileName(DesignOutput::Csv));
        // As bytes: the page only hands it to a download, and a megabyte text
        // would be decoded into a JavaScript string for nothing.
        result.set("csv", Bytes(sink.Text(DesignOutput::Csv)));
    }
    return result;
}

// A family of tables, one for each Usin, as tesmora-tables makes it: the
// reports of every table, the family's plot and, with --header, its header.
val FamilyResult(const CommandLine& command, val result) {
    PageSink sink(command);
    const RunOutcome outcome = RunDesign(command, PageAsk(), sink);
    if (outcome.Failed()) return Told(outcome, std::move(result));
    Told(outcome, result);
    result.set("family", true);
    result.set("warnings", Strings(sink.warnings));
    SetOutputs(sink, result);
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
    if (command.action != CommandLine::Action::Generate) {
        const RunOutcome outcome = ActionOutcome(command);
        result.set("status", std::string(StatusName(outcome.status)));
        result.set("message", outcome.line);
        return result;
    }
    result.set("settings", Settings(command));
    if (command.she.wanted && !command.usinFamily.empty()) {
        result.set("status", std::string("usage"));
        result.set("message", UsageErrorLine("a family of --modulation she tables is left to tesmora-tables"));
        return result;
    }
    if (!command.usinFamily.empty()) return FamilyResult(command, result);
    return DesignResult(command, result);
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
