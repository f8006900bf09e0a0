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

// Whether the qualifier puts the array in AVR's program memory, where only
// pgm_read_* (from <avr/pgmspace.h>) reads it: the word PROGMEM, the
// attribute progmem or __progmem__, or a section whose name starts with
// ".progmem". A named address space (__flash, __memx) is not: the compiler
// reads it with a plain subscript itself.
bool NamesProgmem(std::string_view qualifier);

}  // namespace tesmora
