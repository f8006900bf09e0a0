#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "command_line.h"
#include "plot_svg.h"
#include "pulse_fan_out.h"
#include "pulse_train_sketch.h"
#include "replacing_file.h"
#include "table_report.h"

namespace tesmora {

// --report and --plot for one run of tesmora-tables.
class ReportOutput {
public:
    explicit ReportOutput(const ReportOptions& options);

    // Lets the report see the run's pulses, if a report or plot was asked for.
    void Attach(PulseFanOut& observers);
    // Before the run: raises what PreparePlot would raise for want of a
    // place for the plot (see ReplacingFile::Check).
    void CheckPlot(const std::filesystem::path& path) const;
    // After a successful run: writes the plot, if asked for, under a
    // temporary name beside path (a file error is a RunError, as for the
    // table files) ...
    void PreparePlot(const std::filesystem::path& path);
    // ... and puts it in place of an earlier one.
    void CommitPlot();
    // The report for stdout, or nothing.
    std::string Text() const;

private:
    // The report's figures, naming the modulation when one was asked for.
    ReportFigures Figures() const;

    ReportOptions options_;
    TableReport report_;
    PulseTrainSketch sketch_;
    std::optional<ReplacingFile> plot_;
};

}  // namespace tesmora
