#include "fixed_decimals.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tesmora {

std::string Fixed(double x, int decimals) {
    if (!std::isfinite(x)) return "—";
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "—";  // beyond any figure of a 16-bit table
    std::string text(buffer, result.ptr);
    // A small negative number that rounds to zero keeps its sign in to_chars.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string Fixed(const std::optional<double>& x, int decimals) {
    return x ? Fixed(*x, decimals) : "—";
}

}  // namespace tesmora
