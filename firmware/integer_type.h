#pragma once

#include <string_view>

namespace tesmora {

// One of the <stdint.h> types a header's array can have.
struct IntegerType {
    std::string_view name;  // "uint8_t"
    double min;
    double max;
    int hexDigits;  // digits of the widest value, for aligned hexadecimal items
    bool Holds(double value) const { return value >= min && value <= max; }
};

// uint8_t ... int32_t by name; nullptr for any other text (auto included).
const IntegerType* FindIntegerType(std::string_view name);

// The smallest unsigned type that holds min ... max, or the smallest signed
// one when min is negative; nullptr when none does.
const IntegerType* SmallestIntegerType(double min, double max);

// The widest type that SmallestIntegerType can pick for values of this sign.
const IntegerType& WidestIntegerType(bool negative);

}  // namespace tesmora
