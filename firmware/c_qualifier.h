#pragma once

#include <string>
#include <string_view>

namespace tesmora {

// Why text cannot stand before the array's type as its qualifier; empty when
// it can. A qualifier is a run of words (static, const, volatile, PROGMEM,
// __code, __flash ...) and __attribute__((...)) groups with balanced
// parentheses, separated by spaces. Nothing else: no ";", "#", braces or
// backslashes, no quotes outside an attribute, no comment markers or "??",
// no tabs, control or non-ASCII characters, so that it cannot end the declaration,
// start another one, comment it out or reach into the next line.
std::string QualifierProblem(std::string_view text);

}  // namespace tesmora
