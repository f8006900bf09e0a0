#pragma once

#include <array>
#include <string>
#include <string_view>

#include "pulse_fan_out.h"
#include "pulse_record.h"
#include "report_figures.h"
#include "table_bytes.h"

namespace tesmora {

// The outputs of a design besides the report. TableHeader is the header
// --header would write, made for the page's table block when none is asked.
enum class DesignOutput { Header, Csv, Plot, TableHeader };
enum class ReportForm { Text, Json };

// Where a design's outputs go, supplied by the front end: tesmora-tables
// puts them into files and onto stdout, the page into its result. The
// design calls, in this order: Check for each output asked for (before
// anything is made), Tables (the classic table's run), the outputs whole
// or in pieces, the report in pieces, EndReport, and Commit. Whatever a
// call raises ends the run as that failure.
class DesignSink {
public:
    virtual ~DesignSink() = default;

    // A warning about the header: the run goes on.
    virtual void Warning(const std::string& message) = 0;
    // A warning about the values as typed, a whole line in the run's
    // language; the page shows none.
    virtual void InputWarning(const std::string&) {}
    // The name the output's file has (UTF-8), which a header's include
    // guard is made from.
    virtual std::string FileName(DesignOutput output) const = 0;
    // Raises what putting the output would raise for want of a place.
    virtual void Check(DesignOutput) {}
    // The classic table's run over its observers, its two files made in
    // memory for a sink that TakesTables.
    virtual void Tables(const std::array<std::string, 4>& texts, PulseFanOut& observers);
    // The same when the pulses were computed before (with the header's
    // plan): only the files are left to make.
    virtual void RecordedTables(const PulseRecord& record);
    // Whether the sink writes the classic table's two files; the page makes none.
    virtual bool TakesTables() const { return false; }
    // The two files' bytes, to be written now, before the other outputs are
    // made; a run that failed part of the way hands over what it made
    // before the failure, which the files keep, and then fails.
    virtual void PutTables(const TableBytes&) {}
    // An output, whole or in pieces; it takes its place only on Commit.
    virtual void Begin(DesignOutput output) = 0;
    virtual void Append(DesignOutput output, std::string_view bytes) = 0;
    virtual void Finish(DesignOutput) {}
    void Put(DesignOutput output, std::string_view bytes) {
        Begin(output);
        Append(output, bytes);
        Finish(output);
    }
    // An output that could not be made, and its one line (the page's table
    // block says why it is empty).
    virtual void Unmade(DesignOutput, const std::string&) {}
    // One table's figures, before its report.
    virtual void Figures(const ReportFigures&) {}
    // A piece of the report; raises when it was lost, and nothing more is made.
    virtual void Report(ReportForm form, std::string_view piece) = 0;
    // The whole report is out: raises when it was not all taken.
    virtual void EndReport() {}
    // Every output made takes its place.
    virtual void Commit() {}
};

}  // namespace tesmora
