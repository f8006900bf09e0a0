#include "fixed_decimals.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <version>

namespace tesmora {

std::string Fixed(double x, int decimals) {
    if (!std::isfinite(x)) return "—";
    char buffer[400];
#if defined(__cpp_lib_to_chars)
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "—";  // beyond any figure of a 16-bit table
    std::string text(buffer, result.ptr);
#else
    // No floating-point to_chars in this standard library (libc++ before
    // 17, as Emscripten ships it); printf rounds the same, and there the C
    // library always runs in the "C" locale, so its point is ".".
    const int size = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
    if (size < 0 || size >= static_cast<int>(sizeof buffer)) return "—";
    std::string text(buffer, static_cast<std::size_t>(size));
#endif
    // A small negative number that rounds to zero keeps its sign in to_chars.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string Fixed(const std::optional<double>& x, int decimals) {
    return x ? Fixed(*x, decimals) : "—";
}

}  // namespace tesmora
