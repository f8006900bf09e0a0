/*
 * Turns the parsed command into what the design code takes: the ask, a bridge request, the classic
 * report's settings. ClassicReport ties the classic pieces together, and ClassicFigures drives one
 * through a whole run: construct, feed it the pulses, then read the figures.
 */
#include "design_settings.h"

#include "design_ask.h"
#include "generate_tables.h"

namespace tesmora {

DesignAsk AskedBy(const CommandLine& command, const ParallelRunner* runner, const FamilyWorkers* workers) {
    DesignAsk ask;
    ask.reportText = command.report.format == ReportOptions::Format::Text;
    ask.reportJson = command.report.format == ReportOptions::Format::Json;
    ask.plot = !command.report.plotPath.empty();
    ask.runner = runner;
    ask.workers = workers;
    return ask;
}

// The texts come apart from command.values because a family puts its own Usin in the fourth place,
// once for each table. request.report keeps its default here.
BridgeRequest BridgeRequestFor(const CommandLine& command, const std::array<std::string, 4>& texts) {
    const ReportOptions& options = command.report;
    BridgeRequest request;
    request.modulation = command.modulation;
    request.texts = texts;
    request.header = command.header;
    request.harmonics = options.harmonics;
    request.deadTimeUs = options.deadTimeUs;
    request.deadTimeModel = options.deadTimeModel;
    request.limits = options.limits;
    request.load = options.load;
    request.language = options.language;
    request.compensateDeadTime = command.compensateDeadTime;
    return request;
}

ReportSettings ClassicReportSettings(const ReportOptions& options, const ParallelRunner* runner) {
    return ReportSettings{options.harmonics, options.deadTimeUs, options.load, options.edgeAligned, runner,
                          options.limits};
}

ReportFigures NamedModulation(ReportFigures figures, const ReportOptions& options) {
    if (options.showModulation) {
        ModulationFigures m;
        m.alignment = options.edgeAligned ? "edge" : "center";
        m.output = "V_AB";
        m.index = figures.modulationIndex;
        figures.modulation = m;
    }
    return figures;
}

// report_ is given the address of flashed_, so flashed_ has to be declared, and thus built, before
// it. That address points into this object, which is why copying is deleted. Without header
// options that change the values, report_ gets null instead.
ClassicReport::ClassicReport(const CommandLine& command, const ParallelRunner* runner)
    : options_(command.report),
      flashed_(command.header),
      report_(ClassicReportSettings(command.report, runner),
              FlashedHeaderValues::Asked(command.header) ? &flashed_ : nullptr),
      sketch_(command.report.edgeAligned) {}

ReportFigures ClassicFigures(const CommandLine& command, const std::array<std::string, 4>& texts) {
    ClassicReport report(command, nullptr);
    // The report observes the pulses as they are computed, so Figures() is read only after this
    // call. No sketch is attached, so none is drawn.
    ComputePulses(texts[0], texts[1], texts[2], texts[3], report.Table());
    return report.Figures();
}

}  // namespace tesmora
