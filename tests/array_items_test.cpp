// The items of a header's array: right-aligned literals, commas between
// them, so many to a line; made whole or in blocks of whole lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "array_items.h"
#include "c_literal.h"
#include "integer_type.h"

namespace {

using tesmora::AppendArrayItems;
using tesmora::ArrayLayout;
using tesmora::FindIntegerType;
using tesmora::IntegerLiteral;

// The layout written out item by item, as the header describes it.
std::string Model(const std::vector<double>& values, const ArrayLayout& layout) {
    std::string text;
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (k % static_cast<std::size_t>(layout.perLine) == 0) text += "   ";
        const std::string literal = IntegerLiteral(values[k], *layout.type, layout.hexadecimal);
        text += std::string(literal.size() < layout.width ? layout.width - literal.size() : 0, ' ');
        text += " " + literal;
        const bool last = k + 1 == values.size();
        if (!last) text += ",";
        if ((k + 1) % static_cast<std::size_t>(layout.perLine) == 0 || last) text += "\n";
    }
    return text;
}

// Repeats and changes, as a table's widths have them.
std::vector<double> Values(std::size_t count, double low, double high) {
    std::vector<double> values(count);
    for (std::size_t k = 0; k < count; ++k) {
        values[k] = low + static_cast<double>((k / 3 * 7919) % static_cast<std::size_t>(high - low + 1));
    }
    return values;
}

TEST(ArrayItems, EachLineAsTheModelHasIt) {
    struct Case {
        const char* type;
        bool hexadecimal;
        int perLine;
        std::size_t count;
        double low, high;
    };
    for (const Case& c : {
             Case{"uint8_t", true, 10, 1, 0, 0},
             Case{"uint8_t", true, 10, 10, 0, 255},
             Case{"uint8_t", false, 10, 11, 0, 255},
             Case{"uint16_t", false, 1, 5, 3, 40000},
             Case{"int16_t", true, 7, 50, -32768, 32767},
             Case{"int32_t", false, 16, 33, -2147483648.0, 2147483647.0},
             Case{"uint32_t", true, 10, 3000, 0, 4294967295.0},
         }) {
        SCOPED_TRACE(std::string(c.type) + " per line " + std::to_string(c.perLine) + " count " +
                     std::to_string(c.count));
        const std::vector<double> values = Values(c.count, c.low, c.high);
        ArrayLayout layout{FindIntegerType(c.type), c.hexadecimal, 0, c.perLine};
        layout.width = tesmora::ItemWidth(c.low, c.high, *layout.type, c.hexadecimal);
        std::string text = "{\n";
        AppendArrayItems(text, std::span<const double>(values), layout);
        EXPECT_EQ(text, "{\n" + Model(values, layout));
    }
}

// Widths as they are come as 16-bit values, and give the same text.
TEST(ArrayItems, WidthsGiveTheTextOfTheirValues) {
    std::vector<std::int16_t> widths;
    for (int k = 0; k < 1234; ++k) widths.push_back(static_cast<std::int16_t>((k * 37) % 500 - 250));
    const std::vector<double> values(widths.begin(), widths.end());
    const ArrayLayout layout{FindIntegerType("int16_t"), false, 4, 10};
    std::string text;
    AppendArrayItems(text, std::span<const std::int16_t>(widths), layout);
    EXPECT_EQ(text, Model(values, layout));
}

// Blocks of whole lines with more to come give the text of one call.
TEST(ArrayItems, BlocksOfWholeLinesJoinUp) {
    const std::vector<double> values = Values(2047, 0, 65535);
    const ArrayLayout layout{FindIntegerType("uint16_t"), true, 6, 10};
    std::string blocks;
    const std::span<const double> all(values);
    AppendArrayItems(blocks, all.subspan(0, 1000), layout, true);
    AppendArrayItems(blocks, all.subspan(1000, 10), layout, true);
    AppendArrayItems(blocks, all.subspan(1010), layout);
    EXPECT_EQ(blocks, Model(values, layout));
}

// A literal wider than the layout says keeps its one space and all its
// characters, however many follow it.
TEST(ArrayItems, AWiderLiteralThanTheLayoutsIsWrittenWhole) {
    const std::vector<double> values{1, -2147483648.0, 5, -2147483648.0, 7};
    const ArrayLayout layout{FindIntegerType("int32_t"), true, 2, 10};
    std::string text;
    AppendArrayItems(text, std::span<const double>(values), layout);
    EXPECT_EQ(text, "    0x00000001L, (-0x7FFFFFFFL - 1), 0x00000005L, (-0x7FFFFFFFL - 1), 0x00000007L\n");
}

}  // namespace
