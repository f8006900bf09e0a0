#pragma once

#include <string>

#include "command_line.h"

namespace tesmora {

// The files a command writes besides the two tables (the header, the plot)
// must not be the tables or each other: one would silently replace the
// other. Returns what clashes, empty when nothing does. Paths are compared
// after resolving "." "..", and links of the parts that exist.
std::string OutputPathClash(const CommandLine& command);

}  // namespace tesmora
