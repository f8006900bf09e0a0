#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pulse_width.h"
#include "run_error.h"

namespace {

using tesmora::PulseWidth;
using tesmora::RunError;

std::vector<int> Widths(int n, int f, int udc, int usin) {
    std::vector<int> widths;
    for (int i = 1; i <= n; ++i) {
        widths.push_back(PulseWidth(static_cast<std::int16_t>(i), static_cast<std::int16_t>(n),
                                    static_cast<std::int16_t>(f), static_cast<std::int16_t>(udc),
                                    static_cast<std::int16_t>(usin)));
    }
    return widths;
}

TEST(PulseWidth, Defaults) {
    const std::vector<int> w = Widths(200, 50, 300, 220);
    EXPECT_EQ(std::vector<int>(w.begin(), w.begin() + 10),
              (std::vector<int>{0, 1, 1, 2, 3, 3, 4, 4, 5, 5}));
    EXPECT_EQ(std::vector<int>(w.end() - 6, w.end()), (std::vector<int>{3, 3, 2, 1, 1, 0}));

    EXPECT_EQ(*std::max_element(w.begin(), w.end()), 37);
    EXPECT_EQ(std::find(w.begin(), w.end(), 37) - w.begin() + 1, 95);
    EXPECT_EQ(w.rend() - std::find(w.rbegin(), w.rend(), 37), 106);
    EXPECT_TRUE(std::equal(w.begin(), w.end(), w.rbegin())) << "not symmetric";
}

TEST(PulseWidth, TwentyPulses) {
    const std::vector<int> half{29, 86, 140, 191, 238, 279, 312, 338, 356, 365};
    std::vector<int> expected = half;
    expected.insert(expected.end(), half.rbegin(), half.rend());
    EXPECT_EQ(Widths(20, 50, 300, 220), expected);
}

TEST(PulseWidth, ThreePulses) {
    EXPECT_EQ(Widths(3, 50, 300, 220), (std::vector<int>{0x48F, 0x91E, 0x48F}));
}

TEST(PulseWidth, ZeroSineGivesZeroWidths) {
    EXPECT_EQ(Widths(200, 50, 300, 0), std::vector<int>(200, 0));
}

TEST(PulseWidth, NegativeInputsNegateTheWidths) {
    std::vector<int> negated = Widths(200, 50, 300, 220);
    for (int& w : negated) w = -w;
    EXPECT_EQ(Widths(200, 50, 300, -220), negated);
    EXPECT_EQ(Widths(200, 50, -300, 220), negated);
    EXPECT_EQ(Widths(200, -50, 300, 220), negated);
    EXPECT_EQ(Widths(200, -50, -300, -220), negated);
}

void ExpectError(RunError::Kind kind, std::int16_t i, std::int16_t n, std::int16_t f,
                 std::int16_t udc, std::int16_t usin) {
    try {
        PulseWidth(i, n, f, udc, usin);
        ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
        EXPECT_EQ(error.kind(), kind);
    }
}

TEST(PulseWidth, DivisionByZeroIsAnArithmeticFault) {
    using K = RunError::Kind;
    {
        SCOPED_TRACE("Udc = 0");
        ExpectError(K::ArithmeticFault, 1, 200, 50, 0, 220);
    }
    {
        SCOPED_TRACE("Udc = 0 and Usin = 0");
        ExpectError(K::ArithmeticFault, 1, 200, 50, 0, 0);
    }
    {
        SCOPED_TRACE("f = 0");
        ExpectError(K::ArithmeticFault, 1, 200, 0, 300, 220);
    }
    {
        SCOPED_TRACE("f = 0 and Usin = 0");
        ExpectError(K::ArithmeticFault, 1, 200, 0, 300, 0);
    }
    {
        SCOPED_TRACE("f = 0, later pulse");
        ExpectError(K::ArithmeticFault, 7, 10, 0, 300, 220);
    }
}

TEST(PulseWidth, TooWideIsAnOverflow) {
    // About 3.2e5 microseconds.
    ExpectError(RunError::Kind::Overflow, 1, 1, 1, 1, 1);
    ExpectError(RunError::Kind::Overflow, 1, 1, -1, 1, 1);
    // 7790 and 22606 fit, the third pulse (about 35210) does not.
    EXPECT_EQ(PulseWidth(1, 10, 1, 1, 1), 7790);
    EXPECT_EQ(PulseWidth(2, 10, 1, 1, 1), 22606);
    ExpectError(RunError::Kind::Overflow, 3, 10, 1, 1, 1);
}

TEST(PulseWidth, UsesPiToEightDigits) {
    // 11218.50014 with this pi; the full-precision value gives 11218.49907.
    EXPECT_EQ(PulseWidth(172, 200, 10, 3, 311), 11219);
}

TEST(PulseWidth, NotAlwaysMirrorSymmetric) {
    // With pi = 3.1415926 the last slot ends just short of 180 degrees, so
    // pulses i and N + 1 - i differ a little: 6819.49984 and 6819.50007
    // before rounding (6819.49991 both, with the full pi).
    EXPECT_EQ(PulseWidth(4, 11, 10, 152, 272), 6819);
    EXPECT_EQ(PulseWidth(8, 11, 10, 152, 272), 6820);
}

TEST(PulseWidth, LargestPulseCount) {
    // Spot values worked out separately from the formula.
    EXPECT_EQ(PulseWidth(1, 32767, 1, 1, 220), 0);
    EXPECT_EQ(PulseWidth(3, 32767, 1, 1, 220), 1);
    EXPECT_EQ(PulseWidth(100, 32767, 1, 1, 220), 32);
    EXPECT_EQ(PulseWidth(1000, 32767, 1, 1, 220), 321);
    EXPECT_EQ(PulseWidth(16384, 32767, 1, 1, 220), 3357);
    EXPECT_EQ(PulseWidth(32767, 32767, 1, 1, 220), 0);
}

}  // namespace
