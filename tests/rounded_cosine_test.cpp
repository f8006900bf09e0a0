#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "pulse_width.h"
#include "rounded_cosine.h"

namespace {

using tesmora::PulseWidth;
using tesmora::RoundedCosine;

// From tests/rounded_cosine_reference.py (80 decimal digits, rounded once).
// Among them angles where glibc's cosine is one bit off.
TEST(RoundedCosine, IsTheNearestDouble) {
    const struct {
        double angle;
        double cosine;
    } cases[] = {
        {0.0, 1.0},
        {0.5, 0.8775825618903728},
        {1.7016959916666665, -0.13052616344058363},
        {1.3494089020134228, 0.21958339691160364},
        {0.7180783085714285, 0.7530714740627653},
        {2.032795211764706, -0.4457383247360808},
        {1.5707963, 2.6794896585028633e-08},
        {0.7853981633974483, 0.7071067811865476},
        {2.356194490192345, -0.7071067811865475},
        {3.1415926, -0.9999999999999986},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundedCosine(c.angle), c.cosine) << c.angle;
}

// Within a bit of a number near 1 from the C library's: a slip in the
// series or the reduction would show far beyond that.
TEST(RoundedCosine, AgreesWithTheLibraryToTheLastBit) {
    for (int n = 1; n <= 300; ++n) {
        for (int i = 0; i <= n; ++i) {
            const double a = (static_cast<double>(i) / n) * 3.1415926;
            const double mine = RoundedCosine(a);
            const double theirs = std::cos(a);
            ASSERT_LE(std::fabs(mine - theirs), 0x1p-52) << i << "/" << n;
        }
    }
}

// Widths within a hair of a tie, where a C library's last bit decided the
// rounding (glibc's for the first two, the WebAssembly one for the third):
// they come out as the correctly rounded cosines give them, the same on
// every platform. Unrounded values from tests/rounded_cosine_reference.py:
// 3856.4999999978263, 2999.4999999983097 and 11612.500000028336.
TEST(RoundedCosine, DecidesWidthsAtATie) {
    EXPECT_EQ(PulseWidth(9993, 32767, 1, 63, 19463), 3856);
    EXPECT_EQ(PulseWidth(9993, 32767, 1, 81, 19463), 2999);
    EXPECT_EQ(PulseWidth(7662, 32767, 1, 5, 5677), 11613);
    // The whole run agrees with the single pulse.
    tesmora::PulseWidths widths(32767, 1, 63, 19463);
    EXPECT_EQ(std::nearbyint(widths.Seconds(9993) * 1000000.0), 3856.0);
}

}  // namespace
