#pragma once

#include <array>
#include <string>

#include "bridge_design.h"
#include "command_line.h"
#include "flashed_header_values.h"
#include "pulse_train_sketch.h"
#include "table_report.h"

namespace tesmora {

// A bridge of the command's kind for these four texts, with the header,
// the harmonics, the dead time, the load and the limits the command asks;
// what to make besides the header (CSV, figures, plot) is the caller's.
BridgeRequest BridgeRequestFor(const CommandLine& command, const std::array<std::string, 4>& texts);

// The classic report's settings from the command's options.
ReportSettings ClassicReportSettings(const ReportOptions& options, const ParallelRunner* runner);

// The classic report's figures, with the modulation named when an option
// of it was given: the classic model is a unipolar bridge's output.
ReportFigures NamedModulation(ReportFigures figures, const ReportOptions& options);

// The classic table's report as tesmora-tables makes it: on the header's
// values when the header's options change them (a timer clock, the pulse
// limits), and the pulses drawn for the plot when a sketch is attached.
class ClassicReport {
public:
    ClassicReport(const CommandLine& command, const ParallelRunner* runner);
    ClassicReport(const ClassicReport&) = delete;
    ClassicReport& operator=(const ClassicReport&) = delete;

    TableReport& Table() { return report_; }
    void AttachSketch() { report_.AttachSketch(&sketch_); }
    const PulseTrainSketch& Sketch() const { return sketch_; }
    ReportFigures Figures() const { return NamedModulation(report_.Figures(), options_); }

private:
    ReportOptions options_;
    FlashedHeaderValues flashed_;
    TableReport report_;
    PulseTrainSketch sketch_;
};

// The figures of one table of four texts, as its run alone reports them.
ReportFigures ClassicFigures(const CommandLine& command, const std::array<std::string, 4>& texts);

}  // namespace tesmora
