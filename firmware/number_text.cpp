#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tesmora {
namespace {

bool IsWhole(double value) { return value == std::floor(value) && std::fabs(value) < 1e18; }

std::string Whole(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value + 0.0);  // + 0.0: no "-0"
    return text;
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
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace tesmora
