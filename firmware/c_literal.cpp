#include "c_literal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tesmora {
namespace {

char* PutDigits(char* out, std::uint64_t magnitude, const IntegerType& type, bool hexadecimal) {
    if (hexadecimal) {
        *out++ = '0';
        *out++ = 'x';
        // Zero-padded to the type's width; a wider value keeps all its digits.
        int digits = 1;
        while (digits < 16 && (magnitude >> (4 * digits)) != 0) ++digits;
        if (digits < type.hexDigits) digits = type.hexDigits;
        constexpr char Hex[] = "0123456789ABCDEF";
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) *out++ = Hex[(magnitude >> shift) & 0xF];
    } else {
        out = std::to_chars(out, out + 20, magnitude).ptr;
    }
    if (type.hexDigits == 8) {
        if (type.min >= 0) *out++ = 'U';
        *out++ = 'L';
    }
    return out;
}

}  // namespace

char* PutIntegerLiteral(char* out, double value, const IntegerType& type, bool hexadecimal) {
    if (value < 0 && value == type.min) {
        std::memcpy(out, "(-", 2);
        out = PutDigits(out + 2, static_cast<std::uint64_t>(type.max), type, hexadecimal);
        std::memcpy(out, " - 1)", 5);
        return out + 5;
    }
    if (value < 0) *out++ = '-';
    return PutDigits(out, static_cast<std::uint64_t>(std::fabs(value)), type, hexadecimal);
}

std::string IntegerLiteral(double value, const IntegerType& type, bool hexadecimal) {
    char text[LongestIntegerLiteral];
    return std::string(text, PutIntegerLiteral(text, value, type, hexadecimal));
}

std::string UnsignedLiteral(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    const char* suffix = value <= 32767 ? "" : value <= 4294967295.0 ? "UL" : "ULL";
    return text + std::string(suffix);
}

}  // namespace tesmora
