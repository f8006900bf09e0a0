#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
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
// For a standard library that lacks floating-point to_chars (libc++ before
// 17, as Emscripten ships it): the shortest text that reads back as the
// value, as std::to_chars without a format writes it. That library's C side
// always runs in the "C" locale, so printf's point is ".".

// Significant digits and the power of ten of the first one.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The nearest decimal of `precision` digits to magnitude (positive).
Decimal Nearest(double magnitude, int precision) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, magnitude);
    Decimal d;
    const char* p = text;
    for (; *p != 'e'; ++p) {
        if (*p != '.') d.digits += *p;
    }
    d.exponent = std::atoi(p + 1);
    return d;
}

double Read(const Decimal& d) {
    const int shift = d.exponent - static_cast<int>(d.digits.size()) + 1;
    return std::strtod((d.digits + "e" + std::to_string(shift)).c_str(), nullptr);
}

// The next decimal of as many digits above (step 1) or below (step -1).
Decimal Next(Decimal d, int step) {
    for (std::size_t k = d.digits.size(); k-- > 0;) {
        char& c = d.digits[k];
        if (c != (step > 0 ? '9' : '0')) {
            c = static_cast<char>(c + step);
            if (d.digits[0] == '0') {  // 1.00e5 - 1 digit: 9.99e4
                d.digits.assign(d.digits.size(), '9');
                --d.exponent;
            }
            return d;
        }
        c = step > 0 ? '0' : '9';
    }
    d.digits[0] = '1';  // 9.99e4 + 1 digit: 1.00e5
    ++d.exponent;
    return d;
}

std::string ShortestText(double value) {
    const double magnitude = std::fabs(value);
    Decimal d;
    // The fewest digits that read back. Where the nearest decimal of some
    // length does not, the one beside it may: just above a power of two the
    // doubles lie twice as far apart as just below.
    for (int precision = 1; precision <= 17; ++precision) {
        d = Nearest(magnitude, precision);
        if (Read(d) == magnitude) break;
        const Decimal up = Next(d, 1);
        const Decimal down = Next(d, -1);
        if (Read(up) == magnitude) {
            d = up;
            break;
        }
        if (Read(down) == magnitude) {
            d = down;
            break;
        }
    }
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    const std::string sign = value < 0 ? "-" : "";
    const int count = static_cast<int>(d.digits.size());
    std::string scientific = sign + d.digits.substr(0, 1);
    if (count > 1) scientific += "." + d.digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+',
                  d.exponent < 0 ? -d.exponent : d.exponent);
    scientific += exponent;
    std::string fixed;
    if (d.exponent < 0) {
        fixed = "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
    } else if (count <= d.exponent + 1) {
        // A whole number: in fixed form every digit of it, exactly, which is
        // no longer than the shortest digits padded with zeros.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", magnitude);
        fixed = whole;
    } else {
        fixed = d.digits.substr(0, static_cast<std::size_t>(d.exponent + 1)) + "." +
                d.digits.substr(static_cast<std::size_t>(d.exponent + 1));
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
    return ShortestNumberText(value);
}

std::string ShortestNumberText(double value) {
    value += 0.0;  // no "-0"
#if defined(__cpp_lib_to_chars)
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
#else
    return ShortestText(value);
#endif
}

}  // namespace tesmora
