#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <version>

#if !defined(__cpp_lib_to_chars)
#include <fmt/compile.h>
#endif

namespace tesmora {
namespace {

bool IsWhole(double value) { return value == std::floor(value) && std::fabs(value) < 1e18; }

std::string Whole(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value + 0.0);  // + 0.0: no "-0"
    return text;
}

#if !defined(__cpp_lib_to_chars)
// For a standard library that lacks floating-point to_chars (libc++ before
// 17, as Emscripten ships it): the shortest text that reads back as the
// value, as std::to_chars without a format writes it. fmt finds the
// shortest digits (and the nearest of them, as to_chars does); only the
// choice between the fixed and the scientific form is made here. Written
// into a buffer, with no string made on the way: a CSV holds a million.

// Writes the text of value (finite) at out, which has room for 400
// characters, and returns its end.
char* ShortestText(double value, char* out) {
    const double magnitude = std::fabs(value);
    // Significant digits and the power of ten of the first one, from fmt's
    // text ("123.45", "0.001", "1e+20", "1.5e-07").
    char text[40];
    char* const textEnd = fmt::format_to_n(text, sizeof text - 1, FMT_COMPILE("{}"), magnitude).out;
    *textEnd = '\0';
    char digits[40];
    int count = 0;
    int point = -1;  // digits before the point, in the text as written
    const char* p = text;
    for (; p != textEnd && *p != 'e'; ++p) {
        if (*p == '.') {
            point = count;
        } else {
            digits[count++] = *p;
        }
    }
    if (point < 0) point = count;
    const int power = p != textEnd ? std::atoi(p + 1) : 0;
    // Leading zeros ("0.001") are not significant, nor are trailing ones ("1000").
    int lead = 0;
    while (lead + 1 < count && digits[lead] == '0') ++lead;
    const int exponent = point - 1 - lead + power;
    const char* first = digits + lead;
    count -= lead;
    while (count > 1 && first[count - 1] == '0') --count;

    char* o = out;
    if (value < 0) *o++ = '-';
    const int absExponent = exponent < 0 ? -exponent : exponent;
    const int scientificSize = count + (count > 1 ? 1 : 0) + 2 + (absExponent >= 100 ? 3 : 2);
    int fixedSize;
    if (exponent < 0) {
        fixedSize = 1 - exponent + count;  // 0.00ddd
    } else if (count <= exponent + 1) {
        fixedSize = exponent + 1;
    } else {
        fixedSize = count + 1;
    }
    // The shorter of the two; a tie goes to the fixed form.
    if (fixedSize <= scientificSize) {
        if (exponent < 0) {
            *o++ = '0';
            *o++ = '.';
            for (int k = 1; k < -exponent; ++k) *o++ = '0';
            for (int k = 0; k < count; ++k) *o++ = first[k];
        } else if (count <= exponent + 1) {
            // A whole number: in fixed form every digit of it, exactly, which
            // is no longer than the shortest digits padded with zeros.
            o += std::snprintf(o, 400, "%.0f", magnitude);
        } else {
            for (int k = 0; k < count; ++k) {
                if (k == exponent + 1) *o++ = '.';
                *o++ = first[k];
            }
        }
        return o;
    }
    *o++ = first[0];
    if (count > 1) {
        *o++ = '.';
        for (int k = 1; k < count; ++k) *o++ = first[k];
    }
    *o++ = 'e';
    *o++ = exponent < 0 ? '-' : '+';
    if (absExponent >= 100) *o++ = static_cast<char>('0' + absExponent / 100);
    *o++ = static_cast<char>('0' + absExponent / 10 % 10);
    *o++ = static_cast<char>('0' + absExponent % 10);
    return o;
}
#endif

// The text of ShortestNumberText at out (room for 400), and its end.
char* WriteShortest(double value, char* out) {
    value += 0.0;  // no "-0"
#if defined(__cpp_lib_to_chars)
    return std::to_chars(out, out + 400, value).ptr;
#else
    return ShortestText(value, out);
#endif
}

}  // namespace

std::string NumberText(double value) {
    if (IsWhole(value)) return Whole(value);
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string ExactNumberText(double value) {
    if (IsWhole(value)) return Whole(value);
    return ShortestNumberText(value);
}

std::string ShortestNumberText(double value) {
    char text[400];
    return std::string(text, WriteShortest(value, text));
}

void AppendShortestNumberText(std::string& out, double value) {
    char text[400];
    out.append(text, WriteShortest(value, text));
}

}  // namespace tesmora
