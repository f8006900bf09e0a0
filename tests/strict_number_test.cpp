#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "strict_number.h"

namespace {

using tesmora::ParseInteger;
using tesmora::ParseNumber;

struct NumberCase {
    std::string text;
    std::optional<double> value;  // nullopt: refused
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class ParseNumberReads : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumberReads, TheWholeTextOrNothing) {
    EXPECT_EQ(ParseNumber(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseNumberReads,
    ::testing::Values(NumberCase{"50", 50.0}, NumberCase{"+5", 5.0}, NumberCase{"-0.5", -0.5},
                      NumberCase{".5", 0.5}, NumberCase{"5.", 5.0}, NumberCase{"-.5", -0.5},
                      NumberCase{"1e3", 1000.0}, NumberCase{"72E6", 72e6}, NumberCase{"2.5e-6", 2.5e-6},
                      // The smallest subnormal is a number; below it nothing is.
                      NumberCase{"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
                      NumberCase{"1.7976931348623157e308", std::numeric_limits<double>::max()},
                      NumberCase{"1e-400", std::nullopt}, NumberCase{"1e400", std::nullopt},
                      NumberCase{"-1e400", std::nullopt},
                      // Not a number as a whole: empty, signs, blanks, units, other shapes.
                      NumberCase{"", std::nullopt}, NumberCase{"+", std::nullopt}, NumberCase{"-", std::nullopt},
                      NumberCase{"++5", std::nullopt},
                      NumberCase{" 5", std::nullopt}, NumberCase{"5 ", std::nullopt},
                      NumberCase{"5V", std::nullopt}, NumberCase{"1,5", std::nullopt},
                      NumberCase{"1e", std::nullopt}, NumberCase{"0x10", std::nullopt},
                      NumberCase{"inf", std::nullopt}, NumberCase{"-inf", std::nullopt},
                      NumberCase{"nan", std::nullopt}, NumberCase{"infinity", std::nullopt}));

TEST(ParseInteger, WholeNumbersThatFitAnInt) {
    EXPECT_EQ(ParseInteger("7"), 7);
    EXPECT_EQ(ParseInteger("+7"), 7);
    EXPECT_EQ(ParseInteger("-3"), -3);
    EXPECT_EQ(ParseInteger("2147483647"), 2147483647);
    EXPECT_EQ(ParseInteger("-2147483648"), std::numeric_limits<int>::min());
    for (const char* refused : {"2147483648", "-2147483649", "7.5", "7.0", "1e3", "", "+", "++7", " 7", "7x", "0x7"}) {
        EXPECT_EQ(ParseInteger(refused), std::nullopt) << "'" << refused << "'";
    }
}

}  // namespace
