#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "harmonic_elimination.h"

namespace tesmora {

struct CommandLine;

// The option's value read into she ("angles", "eliminate", "she-solution"
// or "she-levels"); an error text, empty when the value is good.
std::string ApplySheOption(std::string_view name, const std::string& value, SheOptions& she);

// What cannot go with --modulation she, or a she option without it; marks
// the run as writing no classic file. Empty when nothing is wrong.
std::string SheArgumentsProblem(CommandLine& c, const std::vector<std::string>& given);

}  // namespace tesmora
