// Constants that keep their value on 16-bit and 32-bit compilers alike.
#include <gtest/gtest.h>

#include "c_literal.h"
#include "integer_type.h"

namespace {

using tesmora::FindIntegerType;
using tesmora::IntegerLiteral;
using tesmora::UnsignedLiteral;

TEST(IntegerLiteral, HexadecimalPaddedToTheTypeAndDecimal) {
    struct Case {
        const char* type;
        double value;
        const char* hex;
        const char* dec;
    };
    for (const Case& c : {
             Case{"uint8_t", 0, "0x00", "0"},
             Case{"uint8_t", 255, "0xFF", "255"},
             Case{"uint16_t", 29, "0x001D", "29"},
             Case{"uint16_t", 65535, "0xFFFF", "65535"},
             Case{"uint32_t", 65536, "0x00010000UL", "65536UL"},
             Case{"uint32_t", 4294967295.0, "0xFFFFFFFFUL", "4294967295UL"},
             Case{"int8_t", -5, "-0x05", "-5"},
             Case{"int8_t", 127, "0x7F", "127"},
             Case{"int16_t", -365, "-0x016D", "-365"},
             Case{"int32_t", -40000, "-0x00009C40L", "-40000L"},
             Case{"int32_t", 2147483647.0, "0x7FFFFFFFL", "2147483647L"},
             // The minimum: its magnitude has no constant of the type.
             Case{"int8_t", -128, "(-0x7F - 1)", "(-127 - 1)"},
             Case{"int16_t", -32768, "(-0x7FFF - 1)", "(-32767 - 1)"},
             Case{"int32_t", -2147483648.0, "(-0x7FFFFFFFL - 1)", "(-2147483647L - 1)"},
         }) {
        const auto* type = FindIntegerType(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        EXPECT_EQ(IntegerLiteral(c.value, *type, true), c.hex) << c.type << " " << c.value;
        EXPECT_EQ(IntegerLiteral(c.value, *type, false), c.dec) << c.type << " " << c.value;
    }
}

TEST(UnsignedLiteral, SuffixOnlyWhereIntMayBeTooSmall) {
    EXPECT_EQ(UnsignedLiteral(0), "0");
    EXPECT_EQ(UnsignedLiteral(32767), "32767");
    EXPECT_EQ(UnsignedLiteral(36000), "36000UL");
    EXPECT_EQ(UnsignedLiteral(4294967296.0), "4294967296ULL");
}

}  // namespace
