#include "report_output.h"

#include "parallel_for.h"
#include "replacing_file.h"
#include "report_json.h"
#include "report_text.h"

namespace tesmora {

ReportOutput::ReportOutput(const ReportOptions& options, const HeaderOptions& header)
    : options_(options),
      flashed_(header),
      report_(ReportSettings{options.harmonics, options.deadTimeUs, options.load, options.edgeAligned, &CoreRunner(),
                             options.limits},
              FlashedHeaderValues::Asked(header) ? &flashed_ : nullptr),
      sketch_(options.edgeAligned) {}

ReportFigures ReportOutput::Figures() const { return NamedModulation(report_.Figures(), options_); }

ReportFigures NamedModulation(ReportFigures figures, const ReportOptions& options_) {
    if (options_.showModulation) {
        ModulationFigures m;
        m.alignment = options_.edgeAligned ? "edge" : "center";
        m.output = "V_AB";  // the classic model is a unipolar bridge's output
        m.index = figures.modulationIndex;
        figures.modulation = m;
    }
    return figures;
}

void ReportOutput::Attach(PulseFanOut& observers) {
    if (options_.format != ReportOptions::Format::None || !options_.plotPath.empty()) {
        observers.Add(report_);
    }
    if (!options_.plotPath.empty()) report_.AttachSketch(&sketch_);
}

void ReportOutput::CheckPlot(const std::filesystem::path& path) const {
    if (!options_.plotPath.empty()) ReplacingFile(path).Check();
}

void ReportOutput::PreparePlot(const std::filesystem::path& path) {
    if (options_.plotPath.empty()) return;
    // Whoever has the plot open sees the old one or the whole new one.
    plot_.emplace(path);
    plot_->Prepare(PlotSvg(Figures(), sketch_));
}

void ReportOutput::CommitPlot() {
    if (plot_) plot_->Commit();
}

std::string ReportOutput::Text() const {
    switch (options_.format) {
    case ReportOptions::Format::None: return {};
    case ReportOptions::Format::Text: return ReportText(Figures());
    case ReportOptions::Format::Json: return ReportJson(Figures());
    }
    return {};
}

}  // namespace tesmora
