#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>

#include "run_error.h"
#include "to_int16.h"

namespace {

using tesmora::RunError;
using tesmora::ToInt16;

struct RoundCase {
    double x;
    std::int16_t expected;
};

void PrintTo(const RoundCase& c, std::ostream* os) {
    *os << std::setprecision(17) << c.x << " -> " << c.expected;
}

class ToInt16Rounds : public ::testing::TestWithParam<RoundCase> {};

TEST_P(ToInt16Rounds, ToNearestWithHalvesToEven) {
    EXPECT_EQ(ToInt16(GetParam().x), GetParam().expected) << "x = " << GetParam().x;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToInt16Rounds,
    ::testing::Values(RoundCase{0.0, 0}, RoundCase{-0.0, 0}, RoundCase{2.5, 2},
                      RoundCase{3.5, 4}, RoundCase{-2.5, -2}, RoundCase{-3.5, -4},
                      RoundCase{0.5, 0}, RoundCase{-0.5, 0}, RoundCase{1.5, 2},
                      RoundCase{2.4999999, 2}, RoundCase{2.5000001, 3},
                      // The largest double below 0.5: adding 0.5 and flooring gives 1.
                      RoundCase{0.49999999999999994, 0}, RoundCase{-1.2, -1},
                      RoundCase{-1.7, -2}, RoundCase{1e-300, 0},
                      RoundCase{32767.0, 32767}, RoundCase{32767.4999, 32767},
                      RoundCase{32766.5, 32766}, RoundCase{-32768.0, -32768},
                      // Halfway cases at the range edges go to the even neighbour.
                      RoundCase{-32768.5, -32768}, RoundCase{-32767.5, -32768}));

class ToInt16Overflows : public ::testing::TestWithParam<double> {};

TEST_P(ToInt16Overflows, RaisesOverflow) {
    try {
        ToInt16(GetParam());
        ADD_FAILURE() << "no error for " << GetParam();
    } catch (const RunError& error) {
        EXPECT_EQ(error.kind(), RunError::Kind::Overflow);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToInt16Overflows,
    ::testing::Values(32767.5, 32768.0, -32768.50001, -32769.0, 1e10, -1e300,
                      std::numeric_limits<double>::max(),
                      std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::quiet_NaN()));

}  // namespace
