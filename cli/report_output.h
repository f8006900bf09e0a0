#pragma once

#include <filesystem>
#include <string>

#include "command_line.h"
#include "plot_svg.h"
#include "pulse_fan_out.h"
#include "pulse_train_sketch.h"
#include "table_report.h"

namespace tesmora {

// --report and --plot for one run of tesmora-tables.
class ReportOutput {
public:
    explicit ReportOutput(const ReportOptions& options);

    // Lets the report see the run's pulses, if a report or plot was asked for.
    void Attach(PulseFanOut& observers);
    // After a successful run: writes the plot file, if asked for, and puts
    // it in place of an earlier one (a file error is a RunError, as for the
    // table files).
    void WritePlot(const std::filesystem::path& path) const;
    // The report for stdout, or nothing.
    std::string Text() const;

private:
    // The report's figures, naming the modulation when one was asked for.
    ReportFigures Figures() const;

    ReportOptions options_;
    TableReport report_;
    PulseTrainSketch sketch_;
};

}  // namespace tesmora
