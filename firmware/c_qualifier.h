#pragma once

#include <string>
#include <string_view>

namespace tesmora {

// A --qualifier read word by word: what it puts in front of the array's type
// and where it places the table.
struct QualifierParts {
    std::string problem;      // why it makes no valid declaration; empty when it does
    bool isStatic = false;
    bool isConst = false;
    bool isVolatile = false;
    bool progmemMacro = false;  // avr-libc's PROGMEM, which needs <avr/pgmspace.h>
    // In AVR flash, read with pgm_read_*: PROGMEM, __attribute__((progmem))
    // or a section whose name starts with ".progmem".
    bool progmem = false;
    bool progmemSection = false;  // by that section's name
    // In an AVR named address space (__flash, __memx): read as plain C.
    bool flashSpace = false;
    bool code = false;  // SDCC's __code: in 8051 code memory, read as plain C
    bool weak = false;  // __attribute__((weak)): public, so never with static
};

// The qualifier in front of the array's type, read as the compilers do. It
// is a run of words and __attribute__((...)) groups, separated by spaces:
// the storage class static; const and volatile; the placements PROGMEM and
// __flash or __memx (avr-gcc, with const), __code (SDCC); and the attributes
// section("NAME"), aligned or aligned(N), used, unused, weak (without
// static) and progmem (with const, as a ".progmem..." section), also as
// __NAME__. Nothing else: no other word (no
// extern, typedef, register, inline, type or unknown macro), no ";", "#",
// braces or backslashes, no quotes outside a section name, no comment markers
// or "??", no tabs, control or non-ASCII characters, so that it cannot end
// the declaration, start another one, comment it out or reach into the next
// line. One function for every front end and header that asks.
QualifierParts ReadQualifier(std::string_view text);

// Why text cannot stand before the array's type as its qualifier; empty when
// it can (ReadQualifier's problem).
std::string QualifierProblem(std::string_view text);

// Whether the qualifier puts the array in AVR's program memory, where only
// pgm_read_* (from <avr/pgmspace.h>) reads it: the word PROGMEM, the
// attribute progmem or __progmem__, or a section whose name starts with
// ".progmem". A named address space (__flash, __memx) is not: the compiler
// reads it with a plain subscript itself. False for a qualifier that
// ReadQualifier refuses.
bool NamesProgmem(std::string_view qualifier);

}  // namespace tesmora
