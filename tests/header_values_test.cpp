// The header's value of each pulse: units, then --max-duty, then --min-pulse.
#include <gtest/gtest.h>

#include "header_values.h"

namespace {

using tesmora::HeaderOptions;
using tesmora::HeaderValue;
using tesmora::HeaderValues;
using tesmora::TableInputs;

const TableInputs Defaults{50, 200, 300, 220};  // 50 us slots

HeaderOptions Options(double clock = 0, double prescaler = 1) {
    HeaderOptions o;
    o.path = "t.h";
    o.timerClockHz = clock;
    o.prescaler = prescaler;
    return o;
}

TEST(HeaderValues, MicrosecondsAreTheRoundedWidthsOfTheFiles) {
    const HeaderValues values(Options(), Defaults);
    EXPECT_FALSE(values.Timer());
    EXPECT_EQ(values.Of(37.4e-6, 37).value, 37);
    // The rounded width, not the seconds, even where they disagree.
    EXPECT_EQ(values.Of(99e-6, 37).value, 37);
    EXPECT_EQ(values.Slot(), 50);
}

TEST(HeaderValues, TimerCountsComeFromTheUnroundedSeconds) {
    const HeaderValues values(Options(16e6, 8), Defaults);  // 0.5 us a count
    ASSERT_TRUE(values.Timer());
    EXPECT_EQ(values.Of(37.4e-6, 37).value, 75);  // 74.8, not 2 * 37
    EXPECT_EQ(values.Of(-37.4e-6, -37).value, -75);
    EXPECT_EQ(values.Top(), 100);
    EXPECT_EQ(values.Slot(), 100);
}

TEST(HeaderValues, MaxDutyCapsAtTheWholeValueNotAboveDTimesTheSlot) {
    struct Case {
        double clock;
        double duty;
        double seconds;
        int width;
        double value;
        bool capped;
    };
    for (const Case& c : {
             Case{0, 0.5, 37e-6, 37, 25, true},       // 25 us of 50
             Case{0, 0.5, 25e-6, 25, 25, false},
             Case{0, 0.33, 37e-6, 37, 16, true},      // 16.5 us: 16
             Case{0, 0.5, -37e-6, -37, -25, true},    // on the magnitude
             Case{0, 1, 60e-6, 60, 50, true},
             Case{16e6, 0.95, 99e-6, 99, 95, true},   // 0.95 * 100 counts
             Case{16e6, 0.95, 47.5e-6, 47, 95, false},
             Case{16e6, 1, 60e-6, 60, 100, true},     // at most TOP
         }) {
        HeaderOptions o = Options(c.clock, c.clock > 0 ? 8 : 1);
        o.maxDuty = c.duty;
        const HeaderValue v = HeaderValues(o, Defaults).Of(c.seconds, c.width);
        EXPECT_EQ(v.value, c.value) << c.duty << " " << c.width;
        EXPECT_EQ(v.capped, c.capped) << c.duty << " " << c.width;
        EXPECT_FALSE(v.zeroed);
    }
}

TEST(HeaderValues, MinPulseZeroesWhatIsShorter) {
    HeaderOptions us = Options();
    us.minPulseUs = 3;
    const HeaderValues values(us, Defaults);
    for (int w : {1, 2, -2}) {
        const HeaderValue v = values.Of(w * 1e-6, static_cast<std::int16_t>(w));
        EXPECT_EQ(v.value, 0) << w;
        EXPECT_TRUE(v.zeroed) << w;
    }
    EXPECT_EQ(values.Of(3e-6, 3).value, 3);
    EXPECT_FALSE(values.Of(0, 0).zeroed);  // already zero: nothing changed

    HeaderOptions counts = Options(16e6, 8);  // 0.5 us a count
    counts.minPulseUs = 1;
    const HeaderValues timer(counts, Defaults);
    EXPECT_EQ(timer.Of(0.7e-6, 1).value, 0);  // 1 count: 0.5 us
    EXPECT_EQ(timer.Of(1.0e-6, 1).value, 2);  // 2 counts: 1 us, kept
}

TEST(HeaderValues, TheCapComesFirstSoNoShortPulseSurvivesIt) {
    HeaderOptions o = Options();
    o.maxDuty = 0.04;   // 2 us
    o.minPulseUs = 3;
    const HeaderValue v = HeaderValues(o, Defaults).Of(37e-6, 37);
    EXPECT_EQ(v.value, 0);
    EXPECT_TRUE(v.capped);
    EXPECT_TRUE(v.zeroed);
}

}  // namespace
