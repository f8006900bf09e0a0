#pragma once

#include <string>

#include "integer_type.h"

namespace tesmora {

// The C constant for a whole value that type holds, correct on compilers
// whose int has 16 bits: decimal, or "0x" and upper-case hexadecimal digits
// padded to the type's width, a minus sign before a negative one. 32-bit
// types get the suffix L or UL, and a type's minimum is written (-MAX - 1),
// so no constant ever needs a conversion that changes its value.
std::string IntegerLiteral(double value, const IntegerType& type, bool hexadecimal);

// The same literal written at out, without a string; returns its end. No
// literal is longer than this (the longest 64-bit one has 29 characters).
constexpr int LongestIntegerLiteral = 32;
char* PutIntegerLiteral(char* out, double value, const IntegerType& type, bool hexadecimal);

// A whole number from 0 to below 10^18 in decimal, with the suffix (none,
// UL or ULL) that gives it a type wide enough on every compiler.
std::string UnsignedLiteral(double value);

}  // namespace tesmora
