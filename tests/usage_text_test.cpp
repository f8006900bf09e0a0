/*
 * Checks the command line's help text from two sides. Small hand-built option groups go through
 * GroupHelp and are compared character for character, which pins the layout. The complete
 * UsageText is then read back line by line and held against OptionTable, so an option in the table
 * without an entry in the text fails. The last test looks at OptionNames, which sorts options by
 * whether they take a value. The tests share no state, only the small helpers between them.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "option_table.h"
#include "usage_text.h"

namespace {

using tesmora::CommandLine;
using tesmora::Option;
using tesmora::OptionGroup;
using tesmora::OptionTable;
using tesmora::OptionValue;
using tesmora::UsageText;

// Fills the handler field of the options built here; the layout is made without parsing a command
// line, so it ignores its arguments and returns an empty string.
std::string Nothing(CommandLine&, const std::string&) { return {}; }

// Every shape of head: a short name, a value, a value after "=", heads of 21,
// 22 and 23 columns, several help lines, and an option that joins the one
// before it.
TEST(GroupHelp, LaysOutEachHeadAndItsHelpLines) {
    const OptionGroup group{"Heading:\nits second line",
                            {
                                {"directory", 'C', OptionValue::Separate, "DIR", "into DIR\nit must exist", Nothing},
                                {"qualifier", 0, OptionValue::Separate, "TEXT", "before the type", Nothing},
                                {"clamp-angle", 0, OptionValue::Separate, "DEG", "the clamp", Nothing},
                                {"report", 0, OptionValue::AfterEquals, "text|json", "print", Nothing},
                                {"hex", 0, OptionValue::None, "", "hexadecimal", Nothing},
                                {"dec", 0, OptionValue::None, "", "", Nothing},
                                {"no-files", 0, OptionValue::None, "", "write neither", Nothing},
                            }};
    // Help starts after 23 columns. The -C head takes 21 and gets two spaces, --qualifier TEXT
    // takes 22 and gets one. --clamp-angle DEG fills all 23, so its help is pushed out to follow
    // two spaces later. The empty help of dec puts it on hex's line.
    EXPECT_EQ(tesmora::GroupHelp(group),
              "Heading:\n"
              "its second line\n"
              "  -C, --directory DIR  into DIR\n"
              "                       it must exist\n"
              "      --qualifier TEXT before the type\n"
              "      --clamp-angle DEG  the clamp\n"
              "      --report[=text|json]  print\n"
              "      --hex, --dec     hexadecimal\n"
              "      --no-files       write neither\n");
}

TEST(GroupHelp, AGroupWithoutHeadingStartsWithItsOptions) {
    const OptionGroup group{{}, {{"version", 0, OptionValue::Action, "", "show the version", Nothing}}};
    EXPECT_EQ(tesmora::GroupHelp(group), "      --version        show the version\n");
}

// The text's columns, not its bytes: the Chinese file names take one each.
std::size_t Columns(const std::string& line) {
    std::size_t columns = 0;
    // Skips UTF-8 continuation bytes (10xxxxxx), so a three-byte character adds 1.
    for (const unsigned char c : line) columns += (c & 0xC0) != 0x80;
    return columns;
}

// The long options that begin an entry: "      --name ...", "  -C, --name ..."
// and both of "      --hex, --dec ...".
std::set<std::string> EntryHeads(const std::string& text) {
    std::set<std::string> heads;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The order of the tests matters: compare throws when its start lies past the end of the
        // line, and the check for "  -" keeps blank lines away from the one at 4.
        const bool entry = line.compare(0, 8, "      --") == 0 ||
                           (line.compare(0, 3, "  -") == 0 && line.compare(4, 4, ", --") == 0);
        if (!entry) continue;
        // Both forms of entry have their first "--" at column 6. In "      --hex, --dec" the name
        // hex ends at the comma at 11, and at moves to 13, the next "--".
        for (std::size_t at = 6;;) {
            const std::size_t end = line.find_first_of(" [,", at + 2);
            heads.insert(line.substr(at + 2, end - at - 2));
            // A name that runs to the end of the line leaves end at npos, which has to be caught
            // before compare uses it as a position.
            if (end == std::string::npos || line.compare(end, 4, ", --") != 0) break;
            at = end + 2;
        }
    }
    return heads;
}

TEST(UsageText, ShowsEveryOptionOfTheTableOnLinesThatFit) {
    const std::string text = UsageText();
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(Columns(line), 79u) << line;
    const std::set<std::string> heads = EntryHeads(text);
    for (const OptionGroup& group : OptionTable()) {
        ASSERT_FALSE(group.options.empty());
        // An option with empty help joins the one before it, and the first of a group has none to
        // join.
        EXPECT_FALSE(group.options.front().help.empty()) << group.options.front().longName;
        for (const Option& option : group.options) {
            EXPECT_EQ(heads.count(std::string(option.longName)), 1u) << option.longName;
            if (option.shortName != 0) {
                // The leading newline ties the match to the start of a line, so a mention inside a
                // help text does not count.
                EXPECT_NE(text.find(std::string("\n  -") + option.shortName + ", --" + std::string(option.longName)),
                          std::string::npos)
                    << option.longName;
            }
        }
    }
}

TEST(UsageText, BeginsWithTheUsageAndEndsWithTheExitStatus) {
    const std::string text = UsageText();
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    EXPECT_EQ(text.rfind("Usage: tesmora-tables [-C DIR] [OPTIONS] [FREQUENCY DIVISIONS UDC USIN]\n", 0), 0u);
    const std::string end =
        "\nExit status: 0 on success, 1 if the run fails, 2 on a usage error or a\n"
        "header that cannot be made as asked (nothing is written then).\n";
    // Stops the test first if the text is shorter than the ending, since the unsigned subtraction
    // below would wrap around.
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

// The page keeps the options it has no control for: those with a separate
// value or none, by the names the parser reads.
TEST(OptionNames, ListTheOptionsThatStandApartFromTheValues) {
    std::set<std::string> separate, bare;
    for (const tesmora::OptionName& o : tesmora::OptionNames()) (o.takesValue ? separate : bare).insert(o.longName);
    EXPECT_TRUE(separate.count("directory") && separate.count("header") && separate.count("load"));
    EXPECT_TRUE(bare.count("no-files") && bare.count("hex") && bare.count("center-aligned"));
    // Names that must be in neither set, so a caller of OptionNames does not get them at all.
    for (const char* whole : {"help", "version", "report"}) {
        EXPECT_FALSE(separate.count(whole) || bare.count(whole)) << whole;
    }
}

}  // namespace
