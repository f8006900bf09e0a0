#pragma once

#include <optional>
#include <string>

#include "command_line.h"
#include "design_sink.h"
#include "replacing_file.h"

namespace tesmora {

// tesmora-tables' side of a design: the table files in the command's
// folder, written from the bytes the design made; the header, the CSV and
// the plot each in a new file that takes its place only on Commit; the
// report on stdout, the warnings on stderr.
class FileSink : public DesignSink {
public:
    explicit FileSink(const CommandLine& command) : command_(command) {}

    void Warning(const std::string& message) override;
    void InputWarning(const std::string& line) override;
    std::string FileName(DesignOutput output) const override;
    void Check(DesignOutput output) override { File(output).Check(); }
    bool TakesTables() const override { return command_.writeFiles; }
    void PutTables(const TableBytes& bytes) override;
    void Begin(DesignOutput output) override { File(output).Begin(); }
    void Append(DesignOutput output, std::string_view bytes) override { File(output).Append(bytes); }
    void Finish(DesignOutput output) override { File(output).Finish(); }
    void Report(ReportForm form, std::string_view piece) override;
    void EndReport() override;
    void Commit() override;

private:
    // The output's file, opened beside its path on first use.
    ReplacingFile& File(DesignOutput output);
    const std::string& PathOf(DesignOutput output) const;

    const CommandLine& command_;
    std::optional<ReplacingFile> files_[3];  // the header, the CSV, the plot
};

}  // namespace tesmora
