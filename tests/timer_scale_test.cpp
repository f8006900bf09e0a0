// Timer counts: rounding, centre-aligned halving, TOP and what it achieves.
#include <gtest/gtest.h>

#include "timer_scale.h"

namespace {

using tesmora::TimerScale;

TEST(TimerScale, CountsRoundToNearestWithTiesToEven) {
    const TimerScale timer(2, 1, false);  // two counts a second: exact halves
    EXPECT_EQ(timer.Count(1.25), 2);      // 2.5
    EXPECT_EQ(timer.Count(1.75), 4);      // 3.5
    EXPECT_EQ(timer.Count(1.3), 3);       // 2.6
    EXPECT_EQ(timer.Count(-1.25), -2);
    EXPECT_EQ(timer.Count(0), 0);
}

TEST(TimerScale, CentreAlignedHalvesBeforeRounding) {
    const TimerScale timer(1, 1, true);
    // round(2.6 / 2) = 1; halving the rounded count would give round(3 / 2) = 2.
    EXPECT_EQ(timer.Count(2.6), 1);
    EXPECT_EQ(timer.Count(3.0), 2);   // 1.5, to even
    EXPECT_EQ(timer.Count(5.0), 2);   // 2.5, to even
    EXPECT_DOUBLE_EQ(timer.ExactCount(2.6), 1.3);
}

TEST(TimerScale, PrescalerDividesTheClock) {
    const TimerScale timer(16e6, 8, false);  // 2 MHz: 0.5 us a count
    EXPECT_EQ(timer.Count(37e-6), 74);
    EXPECT_DOUBLE_EQ(timer.CountUs(), 0.5);
    EXPECT_DOUBLE_EQ(TimerScale(48e6, 1, true).CountUs(), 2.0 / 48);
}

TEST(TimerScale, TopIsTheSlotInCounts) {
    struct Case {
        double clock, prescaler;
        bool centre;
        int pulses, frequency;
        double top, switching, output;
    };
    for (const Case& c : {
             // 200 pulses of 50 Hz: 20 kHz, 50 us slots.
             Case{72e6, 1, false, 200, 50, 3600, 20000, 50},
             Case{72e6, 1, true, 200, 50, 1800, 20000, 50},
             Case{16e6, 8, false, 200, 50, 100, 20000, 50},
             Case{48e6, 1, true, 200, 50, 1200, 20000, 50},
             // 24 kHz from 16 MHz: 666.67 counts, 667 gives 23988 Hz.
             Case{16e6, 1, false, 200, 60, 667, 16e6 / 667, 16e6 / 667 / 400},
             // A negative frequency gives negative widths, the same slot.
             Case{72e6, 1, false, 200, -50, 3600, 20000, 50},
         }) {
        const TimerScale timer(c.clock, c.prescaler, c.centre);
        EXPECT_EQ(timer.Top(c.pulses, c.frequency), c.top) << c.clock;
        EXPECT_DOUBLE_EQ(timer.SwitchingHz(c.top), c.switching) << c.clock;
        EXPECT_DOUBLE_EQ(timer.OutputHz(c.top, c.pulses), c.output) << c.clock;
    }
    EXPECT_NEAR(TimerScale(16e6, 1, false).ExactTop(200, 60), 666.6667, 1e-4);
}

TEST(TimerScale, SmallestPrescalerThatFits) {
    // 10 pulses of 50 Hz at 72 MHz: 72000 counts a slot.
    const TimerScale timer(72e6, 1, false);
    EXPECT_EQ(timer.SmallestPrescalerFor(65535, 10, 50), 2);
    // round(72000 / 282) = 255, round(72000 / 281) = 256.
    EXPECT_EQ(timer.SmallestPrescalerFor(255, 10, 50), 282);
    EXPECT_EQ(timer.SmallestPrescalerFor(72000, 10, 50), 1);
    EXPECT_EQ(TimerScale(72e6, 1, true).SmallestPrescalerFor(65535, 10, 50), 1);
}

}  // namespace
