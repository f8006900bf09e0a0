#include "leading_number.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>
#include <version>

namespace tesmora {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipDigits(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    return pos;
}

// The decimal number in [first, last), checked above, correctly rounded.
// False when it is beyond the range of a double, either way.
bool ReadDecimal(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) return false;
    if (ec != std::errc() || ptr != last) value = 0.0;  // cannot happen for these shapes
    return true;
#else
    // No floating-point from_chars in this standard library (libc++ before
    // 17, as Emscripten ships it): strtod rounds as exactly, once the point
    // is the one of the C library's current locale.
    const char* point = std::localeconv()->decimal_point;
    std::string text;
    for (const char* p = first; p != last; ++p) {
        if (*p == '.') {
            text += point;
        } else {
            text += *p;
        }
    }
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    if (errno == ERANGE) return false;
    if (end != text.c_str() + text.size()) value = 0.0;  // cannot happen for these shapes
    return true;
#endif
}

}  // namespace

double LeadingNumber(std::string_view text, std::size_t* used) {
    std::size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;

    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // from_chars takes no '+', so the digits are parsed without the sign.
    const std::size_t mantissa = pos;

    std::size_t end = SkipDigits(text, pos);
    std::size_t digits = end - pos;
    // Where the first significant digit stands relative to the point, to tell
    // a too-large number from a too-small one if the conversion gives up.
    long long magnitude = 0;
    std::size_t firstNonZero = pos;
    while (firstNonZero < end && text[firstNonZero] == '0') ++firstNonZero;
    if (firstNonZero < end) magnitude = static_cast<long long>(end - firstNonZero);

    if (end < text.size() && text[end] == '.') {
        std::size_t fractionEnd = SkipDigits(text, end + 1);
        if (firstNonZero == end) {
            std::size_t p = end + 1;
            while (p < fractionEnd && text[p] == '0') ++p;
            if (p < fractionEnd) magnitude = -static_cast<long long>(p - (end + 1));
        }
        digits += fractionEnd - (end + 1);
        end = fractionEnd;
    }
    if (digits == 0) {  // "", "-", ".", "abc"
        if (used) *used = 0;
        return 0.0;
    }

    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t p = end + 1;
        bool negativeExponent = false;
        if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
            negativeExponent = text[p] == '-';
            ++p;
        }
        std::size_t exponentEnd = SkipDigits(text, p);
        if (exponentEnd > p) {  // "1e" or "1e+" keeps just the 1
            long long exponent = 0;
            for (std::size_t q = p; q < exponentEnd; ++q) {
                // Saturate far beyond any text's digit count, so the digits
                // can never outweigh it; 1e18 still fits in a long long.
                if (exponent < 100'000'000'000'000'000) {
                    exponent = exponent * 10 + (text[q] - '0');
                }
            }
            magnitude += negativeExponent ? -exponent : exponent;
            end = exponentEnd;
        }
    }

    if (used) *used = end;
    double value = 0.0;
    const char* first = text.data() + mantissa;
    const char* last = text.data() + end;
    if (!ReadDecimal(first, last, value)) {
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

}  // namespace tesmora
