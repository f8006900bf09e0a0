#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "command_line.h"

namespace {

using tesmora::CommandLine;
using tesmora::ParseCommandLine;
using Action = CommandLine::Action;
using Values = std::array<std::string, 4>;

const Values Defaults{"50", "200", "300", "220"};

struct ParseCase {
    std::vector<std::string> arguments;
    Action action;
    std::string directory;
    Values values;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << "tesmora-tables";
    for (const std::string& a : c.arguments) *os << " '" << a << "'";
}

class ParseCommandLineAccepts : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineAccepts, ActionDirectoryAndValues) {
    const ParseCase& c = GetParam();
    const CommandLine result = ParseCommandLine(c.arguments);
    EXPECT_EQ(result.action, c.action) << result.error;
    if (c.action == Action::Generate) {
        EXPECT_EQ(result.directory, c.directory);
        EXPECT_EQ(result.values, c.values);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineAccepts,
    ::testing::Values(
        ParseCase{{}, Action::Generate, "", Defaults},
        ParseCase{{"60", "100", "310", "230"}, Action::Generate, "", {"60", "100", "310", "230"}},
        // The texts go on unchanged: the run converts them.
        ParseCase{{"50Hz", "", " 3.5", "220V"}, Action::Generate, "", {"50Hz", "", " 3.5", "220V"}},
        ParseCase{{"-C", "out"}, Action::Generate, "out", Defaults},
        ParseCase{{"--directory", "out", "1", "2", "3", "4"}, Action::Generate, "out",
                  {"1", "2", "3", "4"}},
        ParseCase{{"1", "2", "-C", "out", "3", "4"}, Action::Generate, "out", {"1", "2", "3", "4"}},
        ParseCase{{"--directory=a b"}, Action::Generate, "a b", Defaults},
        ParseCase{{"-Cout"}, Action::Generate, "out", Defaults},
        ParseCase{{"-C", "-x"}, Action::Generate, "-x", Defaults},
        // Negative numbers and a lone "-" are values, not options.
        ParseCase{{"50", "200", "300", "-220"}, Action::Generate, "", {"50", "200", "300", "-220"}},
        ParseCase{{"-50", "-.5", "-", "+5"}, Action::Generate, "", {"-50", "-.5", "-", "+5"}},
        ParseCase{{"-1e3", "-0", "-9", "-.x"}, Action::Generate, "", {"-1e3", "-0", "-9", "-.x"}},
        // After "--" everything is a value.
        ParseCase{{"--", "-h", "-C", "--version", "--"}, Action::Generate, "",
                  {"-h", "-C", "--version", "--"}},
        ParseCase{{"-C", "d", "--", "1", "2", "3", "-4"}, Action::Generate, "d",
                  {"1", "2", "3", "-4"}},
        ParseCase{{"-h"}, Action::Help, "", Defaults},
        ParseCase{{"--help"}, Action::Help, "", Defaults},
        ParseCase{{"1", "2", "--help"}, Action::Help, "", Defaults},
        ParseCase{{"--version"}, Action::Version, "", Defaults}));

class ParseCommandLineRejects : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ParseCommandLineRejects, WithAUsageError) {
    const CommandLine result = ParseCommandLine(GetParam());
    EXPECT_EQ(result.action, Action::UsageError);
    EXPECT_FALSE(result.error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineRejects,
    ::testing::Values(std::vector<std::string>{"50"},
                      std::vector<std::string>{"50", "200", "300"},
                      std::vector<std::string>{"50", "200", "300", "220", "5"},
                      std::vector<std::string>{"--", "50", "200", "300"},
                      std::vector<std::string>{"-C", "out", "50"},
                      std::vector<std::string>{"-C"},
                      std::vector<std::string>{"50", "200", "300", "220", "--directory"},
                      std::vector<std::string>{"-x"},
                      std::vector<std::string>{"--frobnicate"},
                      std::vector<std::string>{"-v"},
                      std::vector<std::string>{"-e5", "200", "300", "220"},
                      std::vector<std::string>{"---"}));

}  // namespace
