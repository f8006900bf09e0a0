// A family's warnings: each once, with the number of tables that have it.
#include "family_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tesmora::FamilyWarnings;

TEST(FamilyWarnings, EachWarningOnceWithItsCountAndTheFirstTablesFigures) {
    // The strings are the labels printed after "Usin"; the first argument of Add is a position in
    // this list, so 1 stands for "150".
    FamilyWarnings w({"100", "150", "200", "250"});
    w.Add(0, {"TOP = 360 does not fit in uint8_t"});
    w.Add(1, {"TOP = 360 does not fit in uint8_t", "2 values are TOP (3600) or more"});
    // Differs from table 1's text only in its number (2, 92, then 118), so the three count as one
    // warning, shown with the wording of the first table that has it.
    w.Add(2, {"TOP = 360 does not fit in uint8_t", "92 values are TOP (3600) or more"});
    w.Add(3, {"TOP = 360 does not fit in uint8_t", "118 values are TOP (3600) or more", "slot 0.5 us"});
    EXPECT_EQ(w.Lines(), (std::vector<std::string>{
                             "in all 4 tables: TOP = 360 does not fit in uint8_t",
                             "in 3 of 4 tables, as at Usin 150 (the first; the figures differ from table to "
                             "table): 2 values are TOP (3600) or more",
                             "in 1 of 4 tables, at Usin 250: slot 0.5 us",
                         }));
}

TEST(FamilyWarnings, TheSameWordsInSomeTablesAndOneTableAlone) {
    FamilyWarnings some({"1", "2", "3"});
    some.Add(1, {"a warning", "a warning"});  // said twice by one table: once
    some.Add(2, {"a warning"});
    // The count is of tables, not of Add's strings: three strings from two tables give 2.
    // Identical texts get no note about differing figures.
    EXPECT_EQ(some.Lines(), (std::vector<std::string>{"in 2 of 3 tables, the first at Usin 2: a warning"}));

    // With a single table there is nothing to count, so the text comes back without a prefix.
    FamilyWarnings one({"220"});
    one.Add(0, {"7 pulses fill the slot"});
    EXPECT_EQ(one.Lines(), (std::vector<std::string>{"7 pulses fill the slot"}));
    EXPECT_TRUE(FamilyWarnings({"1", "2"}).Lines().empty());
}

}  // namespace
