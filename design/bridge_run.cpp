// A bridge other than the classic table: its whole design made at once
// (bridge/), then its outputs put through the sink.
#include <exception>
#include <optional>

#include "bridge_design.h"
#include "design_run.h"
#include "design_settings.h"
#include "error_line.h"
#include "header_plan.h"

namespace tesmora {
namespace {

// The page's table block shows the header --header would write. A header
// changes a bridge's figures only through the limits and the timer it
// plays back, which are judged only for a header or a CSV with timer
// counts: without those the design is made once, with that header (and
// once more without, should no header hold the table).
bool TableAlong(const BridgeRequest& request, const DesignAsk& ask) {
    const HeaderOptions& o = request.header;
    return ask.tableHeader && !o.Wanted() && o.minPulseUs <= 0 && o.maxDuty <= 0 &&
           (!o.TimerCounts() || request.csv);
}

// The table the header would hold, from a design of its own.
void SeparateTableHeader(BridgeRequest table, DesignSink& sink) {
    const std::string name = sink.FileName(DesignOutput::TableHeader);
    table.header.path = name;
    table.csv = table.report = table.plot = false;
    // A compensated table is moved for the load's current.
    if (!table.compensateDeadTime) table.load.reset();
    try {
        const std::string text = BridgeDesign(table).HeaderText(name);
        sink.Put(DesignOutput::TableHeader, text);
    } catch (const std::exception& error) {
        sink.Unmade(DesignOutput::TableHeader, ErrorLine(error.what()));
    }
}

}  // namespace

void RunBridgeDesign(const CommandLine& command, const DesignAsk& ask, DesignSink& sink) {
    SayValueWarnings(command, 4, sink);
    BridgeRequest request = BridgeRequestFor(command, command.values);
    request.csv = !command.csvPath.empty();
    request.report = ask.Report();
    request.plot = ask.plot;
    request.runner = ask.runner;
    const bool wanted = command.header.Wanted();
    const bool tableAlong = TableAlong(request, ask);
    if (tableAlong) request.header.path = sink.FileName(DesignOutput::TableHeader);
    std::optional<BridgeDesign> design;
    try {
        design.emplace(request);
    } catch (const HeaderError& error) {
        if (!tableAlong) throw;
        sink.Unmade(DesignOutput::TableHeader, ErrorLine(error.what()));
        request.header.path.clear();
        design.emplace(request);
    }
    for (const std::string& warning : design->CompensationWarnings()) sink.Warning(warning);
    if (wanted) {
        for (const std::string& warning : design->HeaderWarnings()) sink.Warning(warning);
    }
    // Every output is made whole, then the report goes out, and only then
    // do they take their places, as for the classic table.
    if (wanted) sink.Check(DesignOutput::Header);
    if (request.csv) sink.Check(DesignOutput::Csv);
    if (ask.plot) sink.Check(DesignOutput::Plot);
    if (wanted) {
        sink.Put(DesignOutput::Header, design->HeaderText(sink.FileName(DesignOutput::Header)));
    } else if (request.header.Wanted()) {
        sink.Put(DesignOutput::TableHeader, design->HeaderText(request.header.path));
    }
    if (request.csv) sink.Put(DesignOutput::Csv, design->Csv());
    if (ask.plot) sink.Put(DesignOutput::Plot, design->PlotSvg());
    if (ask.tableHeader && !wanted && !tableAlong) SeparateTableHeader(request, sink);
    if (ask.Report()) {
        PutReport(design->Figures(), ask, command.report.language, sink);
    } else {
        sink.EndReport();
    }
    sink.Commit();
}

}  // namespace tesmora
