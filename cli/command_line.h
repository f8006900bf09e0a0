#pragma once

#include <array>
#include <string>
#include <vector>

namespace tesmora {

// What tesmora-tables was asked to do, read from its arguments (UTF-8).
struct CommandLine {
    enum class Action { Generate, Help, Version, UsageError };

    Action action = Action::Generate;
    std::string directory;           // empty: the current directory
    std::array<std::string, 4> values{"50", "200", "300", "220"};  // the window's defaults
    std::string error;               // for UsageError
};

// arguments excludes the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace tesmora
