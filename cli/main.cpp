// tesmora-tables: writes the two SPWM table files from the command line,
// with the same core as the window.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "command_line.h"
#include "generate_tables.h"
#include "run_error.h"
#include "version.h"

namespace {

std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

int Run(const std::vector<std::string>& arguments) {
    const tesmora::CommandLine command = tesmora::ParseCommandLine(arguments);
    switch (command.action) {
    case tesmora::CommandLine::Action::Help:
        std::fputs(tesmora::UsageText().c_str(), stdout);
        return 0;
    case tesmora::CommandLine::Action::Version:
        std::printf("tesmora-tables %s\n", TESMORA_VERSION);
        return 0;
    case tesmora::CommandLine::Action::UsageError:
        std::fprintf(stderr, "tesmora-tables: %s\n%s", command.error.c_str(),
                     tesmora::UsageText().c_str());
        return 2;
    case tesmora::CommandLine::Action::Generate:
        break;
    }
    try {
        const auto& v = command.values;
        tesmora::GenerateTables(v[0], v[1], v[2], v[3], PathFromUtf8(command.directory));
    } catch (const tesmora::RunError& error) {
        std::fprintf(stderr, "tesmora-tables: %s\n", error.what());
        return 1;
    }
    if (std::fflush(stdout) != 0) return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return Run(arguments);
}
