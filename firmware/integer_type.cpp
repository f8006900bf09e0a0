#include "integer_type.h"

namespace tesmora {
namespace {

// Unsigned first, each kind from the smallest up: the order of the auto choice.
constexpr IntegerType Types[] = {
    {"uint8_t", 0, 255, 2},
    {"uint16_t", 0, 65535, 4},
    {"uint32_t", 0, 4294967295.0, 8},
    {"int8_t", -128, 127, 2},
    {"int16_t", -32768, 32767, 4},
    {"int32_t", -2147483648.0, 2147483647.0, 8},
};

}  // namespace

const IntegerType* FindIntegerType(std::string_view name) {
    for (const IntegerType& type : Types) {
        if (type.name == name) return &type;
    }
    return nullptr;
}

const IntegerType* SmallestIntegerType(double min, double max) {
    for (const IntegerType& type : Types) {
        if ((type.min < 0) == (min < 0) && type.Holds(min) && type.Holds(max)) return &type;
    }
    return nullptr;
}

const IntegerType& WidestIntegerType(bool negative) {
    return negative ? Types[5] : Types[2];
}

}  // namespace tesmora
