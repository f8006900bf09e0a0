// tesmora-tables: writes the two SPWM table files from the command line,
// with the same core as the window.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "generate_tables.h"
#include "header_plan.h"
#include "header_writer.h"
#include "output_paths.h"
#include "pulse_fan_out.h"
#include "report_output.h"
#include "run_error.h"
#include "version.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

#ifdef _WIN32
std::wstring WideFromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string Utf8FromWide(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    narrow.pop_back();  // the terminating null
    return narrow;
}
#endif

// Writes UTF-8 text to stdout or stderr. A Windows console gets it as UTF-16
// through WriteConsoleW, which shows Chinese whatever the console's code page
// is and leaves that code page alone; a pipe or a file gets the UTF-8 bytes.
void Print(std::FILE* stream, const std::string& text) {
#ifdef _WIN32
    HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        std::fflush(stream);
        const std::wstring wide = WideFromUtf8(text);
        std::size_t done = 0;
        while (done < wide.size()) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
            if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0) {
                break;
            }
            done += written;
        }
        return;
    }
#endif
    std::fwrite(text.data(), 1, text.size(), stream);
}

// A help or version text that was lost (a full disk, a closed pipe) must
// not end as a success.
int FinishStdout() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    Print(stderr, "tesmora-tables: cannot write to standard output\n");
    return 1;
}

int Run(const std::vector<std::string>& arguments) {
    const tesmora::CommandLine command = tesmora::ParseCommandLine(arguments);
    switch (command.action) {
    case tesmora::CommandLine::Action::Help:
        Print(stdout, tesmora::UsageText());
        return FinishStdout();
    case tesmora::CommandLine::Action::Version:
        Print(stdout, std::string("tesmora-tables ") + TESMORA_VERSION + "\n");
        return FinishStdout();
    case tesmora::CommandLine::Action::UsageError:
        Print(stderr, "tesmora-tables: " + command.error + "\n" + tesmora::UsageText());
        return 2;
    case tesmora::CommandLine::Action::Generate:
        break;
    }
    if (const std::string clash = tesmora::OutputPathClash(command); !clash.empty()) {
        Print(stderr, "tesmora-tables: " + clash + "\n");
        return 2;
    }
    // Whatever is made besides the table files sees the pulses of the same run.
    tesmora::PulseFanOut observers;
    tesmora::ReportOutput report(command.report);
    report.Attach(observers);
    // The firmware header: a first pass finds its type and checks every value,
    // so a header that cannot be made stops the run before anything is written.
    std::optional<tesmora::HeaderWriter> header;
    std::string headerRunError;
    if (command.header.Wanted()) {
        try {
            tesmora::HeaderPlan plan = tesmora::PlanHeader(command.header, command.values);
            for (const std::string& warning : plan.warnings) {
                Print(stderr, "tesmora-tables: warning: " + warning + "\n");
            }
            header.emplace(std::move(plan), PathFromUtf8(command.header.path));
            observers.Add(*header);
        } catch (const tesmora::HeaderError& error) {
            Print(stderr, std::string("tesmora-tables: ") + error.what() + "\n");
            return 2;
        } catch (const tesmora::RunError& error) {
            // The run below stops the same way and reports it as it always has.
            headerRunError = error.what();
        }
    }
    try {
        const auto& v = command.values;
        if (command.writeFiles) {
            tesmora::GenerateTables(v[0], v[1], v[2], v[3], PathFromUtf8(command.directory),
                                    observers.Empty() ? nullptr : &observers);
        } else {
            tesmora::ComputePulses(v[0], v[1], v[2], v[3], observers);
        }
    } catch (const tesmora::RunError& error) {
        Print(stderr, std::string("tesmora-tables: ") + error.what() + "\n");
        return 1;
    }
    if (command.header.Wanted()) {
        if (!header) {  // only when the two passes disagree, which they never should
            Print(stderr, "tesmora-tables: " + headerRunError + "\n");
            return 1;
        }
        try {
            header->Commit();
        } catch (const tesmora::RunError& error) {
            Print(stderr, std::string("tesmora-tables: ") + error.what() + "\n");
            return 1;
        }
    }
    // Last, so that a run that failed anywhere writes no plot and prints no report.
    try {
        report.WritePlot(PathFromUtf8(command.report.plotPath));
    } catch (const tesmora::RunError& error) {
        Print(stderr, std::string("tesmora-tables: ") + error.what() + "\n");
        return 1;
    }
    // A report that was lost is a failure, with a message.
    Print(stdout, report.Text());
    return FinishStdout();
}

}  // namespace

#ifdef _WIN32
// The wide entry point: the arguments arrive as UTF-16 whatever the ANSI code
// page is, so a Chinese directory name given to -C survives.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int k = 1; k < argc; ++k) arguments.push_back(Utf8FromWide(argv[k]));
    return Run(arguments);
}
#else
int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return Run(arguments);
}
#endif
