#pragma once

#include <string>
#include <vector>

#include "command_line.h"

namespace tesmora {

// The rules for options that only mean something together with another,
// and the timer's rules asked of the design. given holds the long names of
// the options seen, in order. Resolves what depends on them in c (the
// alignment, --prescaler auto, the classic files of a bridge); returns the
// first problem as the user reads it, empty when the line holds together.
std::string CheckCombinations(CommandLine& c, const std::vector<std::string>& given);

}  // namespace tesmora
