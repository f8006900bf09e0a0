#include <gtest/gtest.h>

#include "pulse_width.h"

TEST(PulseWidthSmoke, DefaultsFirstWidths) {
    EXPECT_EQ(tesmora::PulseWidth(2, 200, 50, 300, 220), 1);
}
