#include "c_literal.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tesmora {
namespace {

std::string Digits(std::uint64_t magnitude, const IntegerType& type, bool hexadecimal) {
    char text[32];
    if (hexadecimal) {
        std::snprintf(text, sizeof text, "0x%0*llX", type.hexDigits,
                      static_cast<unsigned long long>(magnitude));
    } else {
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(magnitude));
    }
    std::string digits = text;
    if (type.hexDigits == 8) digits += type.min < 0 ? "L" : "UL";
    return digits;
}

}  // namespace

std::string IntegerLiteral(double value, const IntegerType& type, bool hexadecimal) {
    if (value < 0 && value == type.min) {
        return "(-" + Digits(static_cast<std::uint64_t>(type.max), type, hexadecimal) + " - 1)";
    }
    const std::string digits =
        Digits(static_cast<std::uint64_t>(std::fabs(value)), type, hexadecimal);
    return value < 0 ? "-" + digits : digits;
}

std::string UnsignedLiteral(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    const char* suffix = value <= 32767 ? "" : value <= 4294967295.0 ? "UL" : "ULL";
    return text + std::string(suffix);
}

}  // namespace tesmora
