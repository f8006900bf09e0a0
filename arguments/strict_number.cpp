#include "strict_number.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <type_traits>
#include <version>

namespace tesmora {
namespace {

#if !defined(__cpp_lib_to_chars)
// For a standard library without floating-point from_chars (libc++ before
// 17, as Emscripten ships it): the decimal shapes from_chars takes, read by
// strtod, whose point there is always ".". Letters (hexadecimal, inf, nan)
// and blanks are turned away first, as from_chars turns them away or they
// end as a number that is not finite.
std::optional<double> ParseDecimal(const std::string& whole) {
    const char* first = whole.data();
    const char* last = first + whole.size();
    if (first != last && *first == '+') ++first;
    if (first == last || *first == '+') return std::nullopt;
    for (const char* p = first; p != last; ++p) {
        const char c = *p;
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
            return std::nullopt;
        }
    }
    const std::string text(first, last);
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    // Beyond a double's range: 0 for a number that is not (a subnormal is kept).
    if (errno == ERANGE && value == 0) return std::nullopt;
    return value;
}
#endif

template <typename Number>
std::optional<Number> ParseStrictly(const std::string& text) {
    Number value{};
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || first == last) return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<double> ParseNumber(const std::string& text) {
#if defined(__cpp_lib_to_chars)
    return ParseStrictly<double>(text);
#else
    return ParseDecimal(text);
#endif
}

std::optional<int> ParseInteger(const std::string& text) { return ParseStrictly<int>(text); }

}  // namespace tesmora
