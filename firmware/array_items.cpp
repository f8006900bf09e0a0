#include "array_items.h"

#include <algorithm>
#include <cstring>

#include "c_literal.h"

namespace tesmora {
namespace {

// One item's text with its leading space, padding and comma. Copied as a
// whole block of this size, which no item fills: the widest literal has 29
// characters.
struct ItemText {
    char bytes[LongestIntegerLiteral];
    std::size_t size = 0;
};

void Format(ItemText& item, double value, const ArrayLayout& layout) {
    char literal[LongestIntegerLiteral];
    const auto length =
        static_cast<std::size_t>(PutIntegerLiteral(literal, value, *layout.type, layout.hexadecimal) - literal);
    const std::size_t pad = 1 + layout.width - std::min(layout.width, length);
    const std::size_t spaces = std::min(pad, sizeof item.bytes - 1 - length);
    std::memset(item.bytes, ' ', spaces);
    std::memcpy(item.bytes + spaces, literal, length);
    item.bytes[spaces + length] = ',';
    item.size = spaces + length + 1;
}

// Neighbouring values are mostly the same: an item is formatted only when
// its value changes, and every item is one fixed-size copy into text made
// long enough beforehand.
template <typename Value>
void AppendItems(std::string& text, std::span<const Value> values, const ArrayLayout& layout, bool more) {
    if (values.empty()) return;
    const auto perLine = static_cast<std::size_t>(std::max(layout.perLine, 1));
    const std::size_t lines = (values.size() + perLine - 1) / perLine;
    // Items have the widest literal's size; a longer one makes more room.
    std::size_t itemSize = layout.width + 2;
    const std::size_t start = text.size();
    text.resize(start + values.size() * itemSize + lines * 4 + sizeof(ItemText::bytes));
    char* out = text.data() + start;
    ItemText item;
    Value shown = values[0];
    Format(item, static_cast<double>(shown), layout);
    for (std::size_t first = 0; first < values.size(); first += perLine) {
        std::memcpy(out, "   ", 3);
        out += 3;
        const std::size_t end = std::min(first + perLine, values.size());
        for (std::size_t k = first; k < end; ++k) {
            if (values[k] != shown) {
                shown = values[k];
                Format(item, static_cast<double>(shown), layout);
                if (item.size > itemSize) {
                    const auto written = static_cast<std::size_t>(out - text.data());
                    text.resize(text.size() + (values.size() - k) * (item.size - itemSize));
                    itemSize = item.size;
                    out = text.data() + written;
                }
            }
            std::memcpy(out, item.bytes, sizeof item.bytes);
            out += item.size;
        }
        *out++ = '\n';
    }
    // The array's last item has no comma.
    if (!more) {
        out[-2] = '\n';
        --out;
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
}

}  // namespace

std::size_t ItemWidth(double min, double max, const IntegerType& type, bool hexadecimal) {
    char literal[LongestIntegerLiteral];
    const auto length = [&](double value) {
        return static_cast<std::size_t>(PutIntegerLiteral(literal, value, type, hexadecimal) - literal);
    };
    return std::max(length(min), length(max));
}

void AppendArrayItems(std::string& text, std::span<const double> values, const ArrayLayout& layout, bool more) {
    AppendItems(text, values, layout, more);
}

void AppendArrayItems(std::string& text, std::span<const std::int16_t> values, const ArrayLayout& layout,
                      bool more) {
    AppendItems(text, values, layout, more);
}

}  // namespace tesmora
