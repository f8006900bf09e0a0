// The options of --modulation she as the command line reads them, and what
// it refuses, by its messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace tesmora {
namespace {

using Arguments = std::vector<std::string>;

TEST(SheOptions, AreReadWithTheirDefaults) {
    const CommandLine plain = ParseCommandLine({"--modulation", "she", "--report", "50", "3", "300", "240"});
    ASSERT_EQ(plain.action, CommandLine::Action::Generate) << plain.error;
    EXPECT_TRUE(plain.she.wanted);
    EXPECT_EQ(plain.she.angles, 0);
    EXPECT_TRUE(plain.she.eliminate.empty());
    EXPECT_EQ(plain.she.solution, 0);
    EXPECT_EQ(plain.she.levels, 2);
    EXPECT_FALSE(plain.writeFiles);  // the classic files are not this waveform's

    const CommandLine full = ParseCommandLine({"--modulation=she", "--angles", "4", "--eliminate", "7,3,5",
                                               "--she-solution", "2", "--she-levels", "3", "--header", "s.h"});
    ASSERT_EQ(full.action, CommandLine::Action::Generate) << full.error;
    EXPECT_EQ(full.she.angles, 4);
    EXPECT_EQ(full.she.eliminate, (std::vector<int>{3, 5, 7}));
    EXPECT_EQ(full.she.solution, 2);
    EXPECT_EQ(full.she.levels, 3);
}

struct Refusal {
    Arguments arguments;
    std::string message;
};

TEST(SheOptions, RefusalsSayWhy) {
    const std::string she = "--modulation";
    const Refusal refusals[] = {
        {{"--angles", "3", "--report"}, "--angles needs --modulation she"},
        {{"--eliminate", "5", "--report"}, "--eliminate needs --modulation she"},
        {{"--she-levels", "3", "--report"}, "--she-levels needs --modulation she"},
        {{she, "she", "--angles", "0", "--report"}, "--angles needs a whole number of angles from 1 to 12, not '0'"},
        {{she, "she", "--angles", "13", "--report"}, "--angles needs a whole number of angles from 1 to 12, not '13'"},
        {{she, "she", "--eliminate", "5,6", "--report"},
         "--eliminate needs odd orders from 3 to 9999 separated by commas, not '6'"},
        {{she, "she", "--eliminate", "1", "--report"},
         "--eliminate needs odd orders from 3 to 9999 separated by commas, not '1'"},
        {{she, "she", "--eliminate", "5,7,5", "--report"}, "--eliminate names the order 5 twice"},
        {{she, "she", "--angles", "3", "--eliminate", "5", "--report"},
         "--eliminate names 1 order; 3 angles remove 2 (one angle sets the fundamental)"},
        {{she, "she", "--she-solution", "0", "--report"}, "--she-solution needs a solution's number, 1 or more, not '0'"},
        {{she, "she", "--she-levels", "5", "--report"}, "--she-levels needs 2 or 3, not '5'"},
        {{she, "she"}, "--modulation she writes neither classic table file: add --header, --report or --plot"},
        {{she, "she", "--sampling", "natural", "--report"},
         "--sampling does not go with --modulation she: its edges are the solved angles, not the slots of a "
         "sampled reference"},
        {{she, "she", "--csv", "a.csv", "--report"},
         "--csv does not go with --modulation she: its edges are the solved angles, not the slots of a sampled "
         "reference"},
        {{she, "she", "--timer-clock", "16e6", "--target", "avr", "--header", "a.h"},
         "--modulation she takes --target generic or stm32: its header is a schedule of compare values, one for "
         "each edge"},
        {{she, "she", "--no-files", "--usin-steps", "100:200:50", "--plot", "a.svg"},
         "a family of --modulation she tables has no plot: run once for each Usin for its plot"},
        {{she, "she", "--timer-clock", "72e6", "--prescaler", "auto", "--header", "a.h"},
         "--prescaler auto does not go with --modulation she: give the prescaler; the header says when a period "
         "does not fit the timer"},
        {{she, "bogus"}, "--modulation needs unipolar-half, bipolar, unipolar, three-phase or she, not 'bogus'"},
    };
    for (const Refusal& r : refusals) {
        const CommandLine c = ParseCommandLine(r.arguments);
        EXPECT_EQ(c.action, CommandLine::Action::UsageError) << r.message;
        EXPECT_EQ(c.error, r.message);
    }
}

}  // namespace
}  // namespace tesmora
