#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "integer_type.h"

namespace tesmora {

// How a header's array lays out its items: each literal right-aligned to
// width characters after one space, commas between them, perLine items to a
// line that starts with four spaces.
struct ArrayLayout {
    const IntegerType* type = nullptr;
    bool hexadecimal = true;
    std::size_t width = 0;  // of the widest literal
    int perLine = 10;
};

// The width of the widest literal of values from min to max.
std::size_t ItemWidth(double min, double max, const IntegerType& type, bool hexadecimal);

// Appends the items of values from the start of a line, the last line's
// end included; nothing for none. The values are whole numbers that
// layout.type holds. With more, further items follow in another call:
// values fill whole lines, and the last keeps its comma.
void AppendArrayItems(std::string& text, std::span<const double> values, const ArrayLayout& layout,
                      bool more = false);
void AppendArrayItems(std::string& text, std::span<const std::int16_t> values, const ArrayLayout& layout,
                      bool more = false);

}  // namespace tesmora
