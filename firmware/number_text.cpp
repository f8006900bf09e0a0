#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <version>

namespace tesmora {
namespace {

bool IsWhole(double value) { return value == std::floor(value) && std::fabs(value) < 1e18; }

std::string Whole(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value + 0.0);  // + 0.0: no "-0"
    return text;
}

#if !defined(__cpp_lib_to_chars)
// The shortest text that reads back as value, as std::to_chars without a
// format writes it, for a standard library that lacks floating-point
// to_chars (libc++ before 17, as Emscripten ships it). That library's C
// side always runs in the "C" locale, so printf's point is ".".
std::string ShortestText(double value) {
    char text[40];
    int precision = 1;
    for (; precision < 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
    // text is [-]d[.ddd]e(+|-)XX: the significant digits and the exponent.
    const std::string scientific = text;
    std::string sign;
    std::string digits;
    std::size_t p = 0;
    if (scientific[p] == '-') {
        sign = "-";
        ++p;
    }
    for (; scientific[p] != 'e'; ++p) {
        if (scientific[p] != '.') digits += scientific[p];
    }
    const int exponent = std::atoi(scientific.c_str() + p + 1);
    std::string fixed;
    const int count = static_cast<int>(digits.size());
    if (exponent < 0) {
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (count <= exponent + 1) {
        fixed = digits + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
        fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    fixed = sign + fixed;
    // The shorter of the two; a tie goes to the fixed form.
    return fixed.size() <= scientific.size() ? fixed : scientific;
}
#endif

}  // namespace

std::string NumberText(double value) {
    if (IsWhole(value)) return Whole(value);
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string ExactNumberText(double value) {
    if (IsWhole(value)) return Whole(value);
#if defined(__cpp_lib_to_chars)
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
#else
    return ShortestText(value);
#endif
}

}  // namespace tesmora
