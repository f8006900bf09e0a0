#pragma once

#include <filesystem>
#include <string>

#include "command_line.h"

namespace tesmora {

// A path given on the command line (UTF-8) as the file system takes it.
std::filesystem::path PathFromUtf8(const std::string& text);

// The files a command writes besides the two tables (the header, the plot)
// must not be the tables or each other: one would silently replace the
// other. Returns what clashes, naming the options, empty when nothing does. Paths are compared
// after resolving "." "..", and links of the parts that exist.
std::string OutputPathClash(const CommandLine& command);

}  // namespace tesmora
