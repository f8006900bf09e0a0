// Feeds any bytes to LeadingNumber and checks the value against strtod applied
// to the leading number found by a separate, plain scanner.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "leading_number.h"

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The leading number of text, blanks skipped, as a text strtod reads the same
// way: [sign] digits [. digits] [e|E [sign] digits], with a digit somewhere
// before the exponent. Empty when the text does not start with a number.
std::string ReferencePrefix(std::string_view text) {
    std::size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    const std::size_t start = p;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    std::size_t digits = 0;
    while (p < text.size() && Digit(text[p])) ++p, ++digits;
    if (p < text.size() && text[p] == '.') {
        ++p;
        while (p < text.size() && Digit(text[p])) ++p, ++digits;
    }
    if (digits == 0) return {};
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        std::size_t q = p + 1;
        if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
        if (q < text.size() && Digit(text[q])) {
            while (q < text.size() && Digit(text[q])) ++q;
            p = q;
        }
    }
    return std::string(text.substr(start, p - start));
}

[[noreturn]] void Mismatch(std::string_view text, double got, double expected) {
    std::fprintf(stderr, "LeadingNumber(\"%.*s\") = %.17g, expected %.17g\n",
                 static_cast<int>(std::min<std::size_t>(text.size(), 200)), text.data(), got,
                 expected);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exactly sized heap copy, so ASan catches a read one byte too far.
    std::unique_ptr<char[]> bytes(new char[size]);
    if (size != 0) std::memcpy(bytes.get(), data, size);
    const std::string_view text(bytes.get(), size);

    const double got = tesmora::LeadingNumber(text);
    if (std::isnan(got)) Mismatch(text, got, 0.0);

    const std::string prefix = ReferencePrefix(text);
    if (prefix.empty()) {
        if (got != 0.0) Mismatch(text, got, 0.0);
        return 0;
    }
    // strtod rounds correctly and gives +-HUGE_VAL past the double range; the
    // fuzzer never sets a locale, so it reads "." as the point.
    const double expected = std::strtod(prefix.c_str(), nullptr);
    if (got == expected) return 0;
    // Below the normal range a value may be given as 0 instead of as a
    // subnormal: both end as a width of 0.
    if (std::fabs(expected) < DBL_MIN && got == 0.0) return 0;
    Mismatch(text, got, expected);
}
