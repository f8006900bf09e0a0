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

// The header and the plot replace what stands at their paths, so a device,
// a FIFO, a socket, a directory or a link to one of those (or to nothing)
// is refused before anything is written. Returns the problem with the
// option that names it ("--header d/null: not a regular file (character
// device)"), empty when there is none.
std::string OutputTargetProblem(const CommandLine& command);

}  // namespace tesmora
