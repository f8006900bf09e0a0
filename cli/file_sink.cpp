#include "file_sink.h"

#include <cstdio>
#include <stdexcept>

#include "console.h"
#include "error_line.h"
#include "generate_tables.h"
#include "output_paths.h"
#include "run_error.h"

namespace tesmora {
namespace {

constexpr const char* StdoutLost = "cannot write to standard output";

// Said once per run, whatever becomes of the run: the files were written,
// but nothing kept another run from writing them at the same time.
void WarnIfUnlocked(bool unlocked) {
    if (unlocked) {
        Print(stderr, WarningLine("the file system takes no file locks, so the table files were written "
                                  "without them (runs at the same time may mix their tables)"));
    }
}

}  // namespace

void FileSink::Warning(const std::string& message) { Print(stderr, WarningLine(message)); }

void FileSink::InputWarning(const std::string& line) { Print(stderr, line); }

const std::string& FileSink::PathOf(DesignOutput output) const {
    switch (output) {
    case DesignOutput::Header: return command_.header.path;
    case DesignOutput::Csv: return command_.csvPath;
    case DesignOutput::Plot: break;
    case DesignOutput::TableHeader: throw std::logic_error("tesmora-tables shows no table block");
    }
    return command_.report.plotPath;
}

std::string FileSink::FileName(DesignOutput output) const {
    const std::u8string name = PathFromUtf8(PathOf(output)).filename().u8string();
    return std::string(name.begin(), name.end());
}

ReplacingFile& FileSink::File(DesignOutput output) {
    std::optional<ReplacingFile>& file = files_[static_cast<int>(output)];
    if (!file) file.emplace(PathFromUtf8(PathOf(output)));
    return *file;
}

void FileSink::PutTables(const TableBytes& bytes) {
    bool unlocked = false;
    try {
        WriteTableBytes(bytes, PathFromUtf8(command_.directory), &unlocked);
    } catch (const RunError&) {
        WarnIfUnlocked(unlocked);
        throw;
    }
    WarnIfUnlocked(unlocked);
}

void FileSink::Report(ReportForm, std::string_view piece) {
    Print(stdout, piece);
    if (std::ferror(stdout)) throw std::runtime_error(StdoutLost);
}

// A report, help or version text that was lost (a full disk, a closed
// pipe) must not end as a success.
void FileSink::EndReport() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) throw std::runtime_error(StdoutLost);
}

void FileSink::Commit() {
    for (std::optional<ReplacingFile>& file : files_) {
        if (file) file->Commit();
    }
}

}  // namespace tesmora
