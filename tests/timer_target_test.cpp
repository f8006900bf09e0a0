// The STM32's dead-time code: requested dead times at 72 MHz and 168 MHz on
// both sides of every boundary of the four DTG ranges and of the three CKD
// steps, against codes worked out by hand from the manual's formulas:
//   DTG[7] = 0      DT = DTG[6:0] * tDTS            0 ... 127 tDTS
//   DTG[7:6] = 10   DT = (64 + DTG[5:0]) * 2 tDTS   128 ... 254
//   DTG[7:5] = 110  DT = (32 + DTG[4:0]) * 8 tDTS   256 ... 504
//   DTG[7:5] = 111  DT = (32 + DTG[4:0]) * 16 tDTS  512 ... 1008
// with tDTS = 1, 2 or 4 clocks for CKD = 0, 1, 2. The shortest dead time not
// shorter than asked wins, whichever CKD makes it, the finest among equals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "timer_target.h"

namespace {

using tesmora::EncodeStm32DeadTime;

struct DeadTimeCase {
    double clockHz;
    double askedNs;
    int dtg;
    int ckd;
    double madeClocks;  // tCK_INT
};

TEST(Stm32DeadTime, ShortestCodeNotShorterThanAskedOverEveryCkd) {
    const DeadTimeCase cases[] = {
        // 72 MHz: a clock is 13.889 ns.
        {72e6, 0, 0x00, 0, 0},
        {72e6, 1000, 0x48, 0, 72},       // 72 clocks exactly
        {72e6, 1763, 0x7F, 0, 127},      // 126.94 clocks: the last of range 1
        {72e6, 1764, 0x80, 0, 128},      // 127.01: the first of range 2, (64 + 0) * 2
        {72e6, 3527, 0xBF, 0, 254},      // 253.94: (64 + 63) * 2
        {72e6, 3528, 0xC0, 0, 256},      // 254.02: (32 + 0) * 8
        {72e6, 7000, 0xDF, 0, 504},      // 504 exactly: (32 + 31) * 8
        // 504.07: CKD 0 has only (32 + 0) * 16 = 512 next, CKD 1 (64 + 63) * 2 * 2
        // = 508; CKD 2's 127 * 4 = 508 too, but coarser.
        {72e6, 7001, 0xBF, 1, 508},
        {72e6, 7000.1, 0xBF, 1, 508},    // 7.0001 us
        {72e6, 14000, 0xFF, 0, 1008},    // (32 + 31) * 16, the longest with tDTS = 1 clock
        {72e6, 14001, 0xBF, 2, 1016},    // 1008.07: (64 + 63) * 2 * 4; CKD 1 has 1024 next
        {72e6, 28000, 0xFF, 1, 2016},
        {72e6, 28001, 0xE0, 2, 2048},    // 2016.07: only (32 + 0) * 16 * 4
        {72e6, 56000, 0xFF, 2, 4032},    // the longest of all
        // 168 MHz: a clock is 5.952 ns.
        {168e6, 755, 0x7F, 0, 127},      // 126.84
        {168e6, 756, 0x80, 0, 128},      // 127.01
        {168e6, 1500, 0xBE, 0, 252},     // 252 exactly: (64 + 62) * 2
        {168e6, 1512, 0xC0, 0, 256},     // 254.02
        {168e6, 3000, 0xDF, 0, 504},     // 504 exactly
        {168e6, 3001, 0xBF, 1, 508},     // 504.17: (64 + 63) * 2 * 2
        // 840 clocks: CKD 0 and 1 make 53 * 16 = 848, CKD 2 (64 + 41) * 2 * 4 = 840.
        {168e6, 5000, 0xA9, 2, 840},
        {168e6, 6000, 0xFF, 0, 1008},
        {168e6, 6001, 0xBF, 2, 1016},
        {168e6, 12000, 0xFF, 1, 2016},
        {168e6, 12001, 0xE0, 2, 2048},
        {168e6, 24000, 0xFF, 2, 4032},
    };
    for (const DeadTimeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.clockHz) + " Hz, " + std::to_string(c.askedNs) + " ns");
        const auto code = EncodeStm32DeadTime(c.askedNs * 1e-9 * c.clockHz);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(code->dtg, c.dtg);
        EXPECT_EQ(code->ckd, c.ckd);
        EXPECT_EQ(code->clockTicks, c.madeClocks);
        EXPECT_EQ(tesmora::Stm32DeadTimeTicks(c.dtg, c.ckd), c.madeClocks);
    }
}

// Against every one of the 768 codes, for asks spread over the whole range.
TEST(Stm32DeadTime, NoCodeOfAnyCkdLiesBetweenTheAskAndTheCodeChosen) {
    for (double ticks = 0.25; ticks <= 4032; ticks *= 1.0137) {
        SCOPED_TRACE(std::to_string(ticks) + " clocks");
        const auto code = EncodeStm32DeadTime(ticks);
        ASSERT_TRUE(code.has_value());
        EXPECT_GE(code->clockTicks, ticks);
        for (int ckd = 0; ckd <= 2; ++ckd) {
            for (int dtg = 0; dtg <= 0xFF; ++dtg) {
                const double made = tesmora::Stm32DeadTimeTicks(dtg, ckd);
                EXPECT_FALSE(made >= ticks && made < code->clockTicks) << dtg << " " << ckd;
                // Among equals the finest tDTS.
                if (made == code->clockTicks) {
                    EXPECT_LE(code->ckd, ckd);
                }
            }
        }
    }
}

TEST(Stm32DeadTime, NothingBeyondTheLongest) {
    EXPECT_FALSE(EncodeStm32DeadTime(56001e-9 * 72e6).has_value());
    EXPECT_FALSE(EncodeStm32DeadTime(24001e-9 * 168e6).has_value());
    EXPECT_EQ(tesmora::Stm32LongestDeadTimeTicks, 4032);
}

TEST(TimerTargetDividers, AvrPrescalersAndRp2040Sixteenths) {
    const std::pair<double, int> avr[] = {{1, 1}, {8, 2}, {64, 3}, {256, 4}, {1024, 5}};
    for (const auto& [prescaler, cs] : avr) EXPECT_EQ(tesmora::AvrClockSelect(prescaler), cs);
    for (double wrong : {2.0, 3.0, 128.0, 512.0, 0.5}) EXPECT_FALSE(tesmora::AvrClockSelect(wrong));

    const auto div = tesmora::Rp2040DividerOf(2.5625);  // 2 + 9/16
    ASSERT_TRUE(div);
    EXPECT_EQ(div->integer, 2);
    EXPECT_EQ(div->fraction, 9);
    EXPECT_TRUE(tesmora::Rp2040DividerOf(255.9375));
    for (double wrong : {1.0 / 3, 4.0 / 3, 0.9375, 256.0, 1.03}) EXPECT_FALSE(tesmora::Rp2040DividerOf(wrong));
}

}  // namespace
