// The grid's limits against the standards' tables, written out here by
// hand (IEEE Std 1547-2018's current distortion limits in per cent of the
// rated current; IEC 61000-3-2's Class A in amperes), and the judgement of
// a current made of a few harmonics whose RMS values are worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "grid_limits.h"
#include "report_figures.h"

namespace {

using namespace tesmora;

TEST(GridLimits, TheTablesOfTheStandards) {
    struct Case {
        LimitsStandard standard;
        int order;
        double limit;
    };
    const LimitsStandard ieee = LimitsStandard::Ieee1547, iec = LimitsStandard::Iec61000_3_2A;
    for (const Case& c : {Case{ieee, 3, 4.0}, {ieee, 9, 4.0}, {ieee, 11, 2.0}, {ieee, 15, 2.0}, {ieee, 17, 1.5},
                          {ieee, 21, 1.5}, {ieee, 23, 0.6}, {ieee, 33, 0.6}, {ieee, 35, 0.3}, {ieee, 49, 0.3},
                          {ieee, 2, 1.0}, {ieee, 4, 2.0}, {ieee, 6, 3.0}, {ieee, 8, 4.0}, {ieee, 10, 4.0},
                          {ieee, 12, 2.0}, {ieee, 16, 2.0}, {ieee, 18, 1.5}, {ieee, 22, 1.5}, {ieee, 24, 0.6},
                          {ieee, 34, 0.6}, {ieee, 36, 0.3}, {ieee, 50, 0.3},
                          {iec, 3, 2.30}, {iec, 5, 1.14}, {iec, 7, 0.77}, {iec, 9, 0.40}, {iec, 11, 0.33},
                          {iec, 13, 0.21}, {iec, 15, 0.15}, {iec, 21, 0.15 * 15 / 21}, {iec, 39, 0.15 * 15 / 39},
                          {iec, 2, 1.08}, {iec, 4, 0.43}, {iec, 6, 0.30}, {iec, 8, 0.23}, {iec, 10, 0.184},
                          {iec, 40, 0.046}}) {
        SCOPED_TRACE(std::string(NameOf(c.standard)) + " " + std::to_string(c.order));
        ASSERT_TRUE(LimitOf(c.standard, c.order));
        EXPECT_NEAR(*LimitOf(c.standard, c.order), c.limit, 1e-12);
    }
    EXPECT_FALSE(LimitOf(ieee, 1));
    EXPECT_FALSE(LimitOf(ieee, 51));
    EXPECT_FALSE(LimitOf(iec, 41));
}

TEST(GridLimits, EachOrderAndTheTotalAgainstTheRatedCurrent) {
    // Peaks of 0.5 sqrt(2) A at 5 and 0.1 sqrt(2) A at 37 against 10 A:
    // 5 % over 4 %, 1 % over 0.3 %; the total sqrt(0.25 + 0.01) / 10.
    const double r2 = std::sqrt(2.0);
    const std::vector<HarmonicFigure> current{{3, 0.2 * r2, std::nullopt}, {5, 0.5 * r2, std::nullopt},
                                              {37, 0.1 * r2, std::nullopt}};
    const LimitsFigures f = JudgeLimits({LimitsStandard::Ieee1547, 10}, current, 61);
    ASSERT_EQ(f.orders.size(), 49u);  // 2 ... 50
    EXPECT_TRUE(f.percentOfRated);
    EXPECT_NEAR(f.orders[1].value, 2.0, 1e-12);
    EXPECT_TRUE(f.orders[1].pass);
    EXPECT_NEAR(f.orders[3].value, 5.0, 1e-12);
    EXPECT_FALSE(f.orders[3].pass);
    EXPECT_NEAR(f.orders[35].value, 1.0, 1e-12);
    EXPECT_FALSE(f.orders[35].pass);
    EXPECT_EQ(f.orders[2].value, 0);  // an order the current does not hold
    ASSERT_TRUE(f.total);
    EXPECT_NEAR(*f.total, std::sqrt(0.04 + 0.25 + 0.01) / 10 * 100, 1e-12);
    EXPECT_EQ(*f.totalLimit, 5.0);
    EXPECT_FALSE(f.pass);
    EXPECT_TRUE(f.complete);
}

TEST(GridLimits, AmperesOfClassAAndABandThatEndsEarly) {
    const double r2 = std::sqrt(2.0);
    const std::vector<HarmonicFigure> current{{3, 2.2 * r2, std::nullopt}, {15, 0.16 * r2, std::nullopt}};
    const LimitsFigures within = JudgeLimits({LimitsStandard::Iec61000_3_2A, 0}, current, 13);
    EXPECT_FALSE(within.percentOfRated);
    EXPECT_FALSE(within.ratedCurrentA);
    EXPECT_FALSE(within.total);
    EXPECT_FALSE(within.complete);  // the band ends at 13, below the standard's 40
    ASSERT_EQ(within.orders.size(), 12u);
    EXPECT_NEAR(within.orders[1].value, 2.2, 1e-12);
    EXPECT_TRUE(within.orders[1].pass);
    // Every order judged passes, but half a band is no verdict of "pass".
    EXPECT_FALSE(within.pass);
    const LimitsFigures all = JudgeLimits({LimitsStandard::Iec61000_3_2A, 0}, current, 101);
    ASSERT_EQ(all.orders.size(), 39u);
    EXPECT_FALSE(all.orders[13].pass);  // 0.16 A over 0.15 A at 15
    EXPECT_FALSE(all.pass);
}

TEST(GridLimits, TheBandReachesTheStandardsLastOrder) {
    struct Case {
        int requested, pulses;
        std::optional<GridLimits> limits;
        int band;
    };
    const GridLimits iec{LimitsStandard::Iec61000_3_2A, 0}, ieee{LimitsStandard::Ieee1547, 10};
    for (const Case& c : {Case{37, 20, iec, 40}, Case{0, 5, iec, 40}, Case{0, 5, ieee, 50}, Case{0, 20, ieee, 81},
                          Case{101, 5, iec, 101}, Case{37, 20, std::nullopt, 37}, Case{0, 5, std::nullopt, 0}}) {
        SCOPED_TRACE(std::to_string(c.requested) + " " + std::to_string(c.pulses));
        EXPECT_EQ(BandFor(c.requested, c.pulses, c.limits), c.band);
    }
}

}  // namespace
