// tesmora-tables: writes the two SPWM table files from the command line,
// with the same core as the window.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "command_line.h"
#include "console.h"
#include "generate_tables.h"
#include "pulse_fan_out.h"
#include "run_error.h"
#include "version.h"

namespace {

std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A help or version text that was lost (a full disk, a closed pipe) must
// not end as a success.
int FinishStdout() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    Print(stderr, "tesmora-tables: cannot write to standard output\n");
    return 1;
}

}  // namespace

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
    // Whatever is made besides the table files sees the pulses of the same run.
    tesmora::PulseFanOut observers;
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
    if (std::fflush(stdout) != 0) return 1;
    return 0;
}
