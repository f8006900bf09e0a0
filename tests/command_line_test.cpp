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
                      std::vector<std::string>{"---"},
                      // Report and header options: bad values and lone companions.
                      std::vector<std::string>{"--report=xml"},
                      std::vector<std::string>{"--report="},
                      std::vector<std::string>{"--no-files"},
                      std::vector<std::string>{"--no-files", "-C", "out"},
                      std::vector<std::string>{"--report", "--harmonics", "2"},
                      std::vector<std::string>{"--report", "--harmonics", "131071"},
                      std::vector<std::string>{"--report", "--harmonics", "7.5"},
                      std::vector<std::string>{"--report", "--harmonics"},
                      std::vector<std::string>{"--report", "--dead-time", "-1"},
                      std::vector<std::string>{"--report", "--dead-time", "1us"},
                      std::vector<std::string>{"--harmonics", "9"},
                      std::vector<std::string>{"--dead-time", "2"},
                      // A load: R finite and positive, L and C not negative, known keys once.
                      std::vector<std::string>{"--report", "--load", "L=0.01"},
                      std::vector<std::string>{"--report", "--load", "R=0,L=0.01"},
                      std::vector<std::string>{"--report", "--load", "R=-4,L=0.01"},
                      std::vector<std::string>{"--report", "--load", "R=inf,L=0.01"},
                      std::vector<std::string>{"--report", "--load", "R=nan"},
                      std::vector<std::string>{"--report", "--load", "R=10,L=-1"},
                      std::vector<std::string>{"--report", "--load", "R=10,L=0.01,C=-1e-6"},
                      std::vector<std::string>{"--report", "--load", "R=10,C=1e-6"},
                      std::vector<std::string>{"--report", "--load", "R=10,X=1"},
                      std::vector<std::string>{"--report", "--load", "R=10,R=11"},
                      std::vector<std::string>{"--report", "--load", "R=10,"},
                      std::vector<std::string>{"--report", "--load", "R10"},
                      std::vector<std::string>{"--report", "--load", "r=10"},
                      std::vector<std::string>{"--report", "--load", ""},
                      std::vector<std::string>{"--load", "R=10,L=0.01"},
                      // The dead time's model for a bridge; the grid's limits on a load's current.
                      std::vector<std::string>{"--report", "--dead-time", "1", "--dead-time-model", "exact"},
                      std::vector<std::string>{"--report", "--modulation", "bipolar", "--dead-time-model", "exact"},
                      std::vector<std::string>{"--report", "--modulation", "bipolar", "--dead-time", "1",
                                               "--dead-time-model", "second-order"},
                      std::vector<std::string>{"--report", "--limits", "ieee519", "--load", "R=10,L=0.01"},
                      std::vector<std::string>{"--report", "--limits", "ieee1547", "--load", "R=10,L=0.01"},
                      std::vector<std::string>{"--report", "--limits", "iec61000-3-2-a"},
                      std::vector<std::string>{"--report", "--limits", "iec61000-3-2-a", "--rated-current", "5",
                                               "--load", "R=10,L=0.01"},
                      std::vector<std::string>{"--report", "--rated-current", "5", "--load", "R=10,L=0.01"},
                      std::vector<std::string>{"--report", "--limits", "ieee1547", "--rated-current", "0",
                                               "--load", "R=10,L=0.01"},
                      std::vector<std::string>{"--limits", "iec61000-3-2-a", "--load", "R=10,L=0.01"},
                      // A family of bridges has no CSV; the report of the firmware's values
                      // of a bridge needs its header.
                      std::vector<std::string>{"--no-files", "--report", "--modulation", "bipolar",
                                               "--csv", "x.csv", "--usin-steps", "0:100:10"},
                      std::vector<std::string>{"--report", "--modulation", "three-phase",
                                               "--timer-clock", "72e6", "50", "201", "300", "170"},
                      // The firmware's values go with a header or a report.
                      std::vector<std::string>{"--timer-clock", "72e6"},
                      std::vector<std::string>{"--max-duty", "0.9"},
                      std::vector<std::string>{"--report", "--prescaler", "8"},
                      std::vector<std::string>{"--no-files=yes", "--report"},
                      std::vector<std::string>{"--header", "t.h", "--name", "2table"},
                      std::vector<std::string>{"--header", "t.h", "--name", "spwm-table"},
                      std::vector<std::string>{"--header", "t.h", "--name", ""},
                      // Keywords and reserved names would not compile or clash.
                      std::vector<std::string>{"--header", "t.h", "--name", "int"},
                      std::vector<std::string>{"--header", "t.h", "--name", "class"},
                      std::vector<std::string>{"--header", "t.h", "--name", "_sine2"},
                      std::vector<std::string>{"--header", "t.h", "--name", "uint8_t"},
                      std::vector<std::string>{"--header", "t.h", "--name", "PROGMEM"},
                      std::vector<std::string>{"--header", "t.h", "--type", "uint64_t"},
                      std::vector<std::string>{"--header", "t.h", "--per-line", "0"},
                      std::vector<std::string>{"--header", "t.h", "--hex", "--dec"},
                      std::vector<std::string>{"--header", "t.h", "--timer-clock", "0"},
                      std::vector<std::string>{"--header", "t.h", "--timer-clock", "-72e6"},
                      std::vector<std::string>{"--header", "t.h", "--timer-clock", "fast"},
                      std::vector<std::string>{"--header", "t.h", "--timer-clock", "1e6",
                                               "--prescaler", "0"},
                      std::vector<std::string>{"--header", "t.h", "--prescaler", "8"},
                      std::vector<std::string>{"--header", "t.h", "--center-aligned"},
                      std::vector<std::string>{"--header", "t.h", "--min-pulse", "0"},
                      std::vector<std::string>{"--header", "t.h", "--max-duty", "0"},
                      std::vector<std::string>{"--header", "t.h", "--max-duty", "1.5"},
                      std::vector<std::string>{"--header", "t.h", "--qualifier", "a\nb"},
                      std::vector<std::string>{"--header", "t.h", "--qualifier", "x */ y"},
                      std::vector<std::string>{"--header", "t.h", "--qualifier", "const /* x"},
                      std::vector<std::string>{"--header", "t.h", "--qualifier", "const // x"},
                      std::vector<std::string>{"--header", "t.h", "--qualifier", "const ?\?="},
                      std::vector<std::string>{"--header", "t.h", "--qualifier", "#define A static"},
                      std::vector<std::string>{"--header", "t.h", "--qualifier", "; int x = 1;"},
                      std::vector<std::string>{"--header", "t.h", "--qualifier", "const '"},
                      std::vector<std::string>{"--header", "t.h", "--qualifier", "const \\"},
                      // Names the tool chains or their standard headers take.
                      std::vector<std::string>{"--header", "t.h", "--name", "linux"},
                      std::vector<std::string>{"--header", "t.h", "--name", "AVR"},
                      std::vector<std::string>{"--header", "t.h", "--name", "EINVAL"},
                      std::vector<std::string>{"--header", "t.h", "--name", "errno"},
                      // Bridges: names, combinations, outputs.
                      std::vector<std::string>{"--modulation", "h-bridge", "--report"},
                      std::vector<std::string>{"--modulation", "bipolar"},
                      std::vector<std::string>{"--modulation", "bipolar", "--no-files"},
                      std::vector<std::string>{"--modulation", "bipolar", "--reference", "min-max",
                                               "--report"},
                      std::vector<std::string>{"--reference", "third-harmonic", "--report"},
                      std::vector<std::string>{"--sampling", "natural", "--report"},
                      std::vector<std::string>{"--modulation", "unipolar", "--sampling", "often",
                                               "--report"},
                      std::vector<std::string>{"--modulation", "three-phase", "--sampling",
                                               "regular-asymmetric", "--alignment", "edge", "--report"},
                      std::vector<std::string>{"--modulation", "bipolar", "--alignment", "left",
                                               "--report"},
                      std::vector<std::string>{"--csv", "t.csv"},
                      std::vector<std::string>{"--modulation", "bipolar", "--csv="},
                      // The timer decides the alignment; saying otherwise contradicts it.
                      std::vector<std::string>{"--modulation", "bipolar", "--header", "t.h",
                                               "--timer-clock", "72e6", "--center-aligned",
                                               "--alignment", "edge"},
                      std::vector<std::string>{"--modulation", "bipolar", "--header", "t.h",
                                               "--timer-clock", "72e6", "--alignment", "center"},
                      std::vector<std::string>{"--modulation", "three-phase", "--header", "t.h",
                                               "--timer-clock", "72e6", "--sampling",
                                               "regular-asymmetric"},
                      std::vector<std::string>{"--modulation", "bipolar", "--csv", "t.csv",
                                               "--name", "T"},
                      std::vector<std::string>{"--header="},
                      std::vector<std::string>{"--header", "adir/"},
                      std::vector<std::string>{"--header", "."},
                      std::vector<std::string>{"--plot", "a/.."},
                      std::vector<std::string>{"--name", "T"},
                      std::vector<std::string>{"--dec"}));

TEST(ParseCommandLine, ReportOptions) {
    using Format = tesmora::ReportOptions::Format;
    struct Case {
        std::vector<std::string> arguments;
        Format format;
        int harmonics;
        double deadTime;
        std::string plot;
        bool files;
    };
    const Case cases[] = {
        {{"--report"}, Format::Text, 0, 0, "", true},
        {{"--report=text", "60", "100", "310", "230"}, Format::Text, 0, 0, "", true},
        {{"--report=json", "--no-files"}, Format::Json, 0, 0, "", false},
        // "--report 50 ..." keeps 50 as a value: the form only follows "=".
        {{"--report", "50", "200", "300", "220"}, Format::Text, 0, 0, "", true},
        {{"--plot", "p.svg", "--harmonics", "3"}, Format::None, 3, 0, "p.svg", true},
        {{"--plot=p.svg", "--no-files", "--dead-time", "0"}, Format::None, 0, 0, "p.svg", false},
        {{"--report", "--harmonics=2001", "--dead-time", "1.5"}, Format::Text, 2001, 1.5, "", true},
        {{"--report", "--harmonics=131069"}, Format::Text, 131069, 0, "", true},
    };
    for (const Case& c : cases) {
        const CommandLine r = ParseCommandLine(c.arguments);
        ASSERT_EQ(r.action, Action::Generate) << c.arguments[0] << ": " << r.error;
        EXPECT_EQ(r.report.format, c.format) << c.arguments[0];
        EXPECT_EQ(r.report.harmonics, c.harmonics) << c.arguments[0];
        EXPECT_EQ(r.report.deadTimeUs, c.deadTime) << c.arguments[0];
        EXPECT_EQ(r.report.plotPath, c.plot) << c.arguments[0];
        EXPECT_EQ(r.writeFiles, c.files) << c.arguments[0];
    }
    EXPECT_EQ(ParseCommandLine({"--report", "50", "200", "300", "220"}).values[0], "50");
}

TEST(ParseCommandLine, LoadAndTheFirmwaresValuesForTheReport) {
    struct Case {
        std::vector<std::string> arguments;
        tesmora::Load load;
    };
    for (const Case& c : {Case{{"--report", "--load", "R=10,L=0.01"}, {10, 0.01, 0}},
                          Case{{"--plot", "p.svg", "--load=L=2e-3,C=4.7e-6,R=8"}, {8, 2e-3, 4.7e-6}},
                          Case{{"--report", "--load", "R=2.5"}, {2.5, 0, 0}},
                          Case{{"--report", "--load", "R=+3,L=0,C=0"}, {3, 0, 0}}}) {
        const CommandLine r = ParseCommandLine(c.arguments);
        ASSERT_EQ(r.action, Action::Generate) << c.arguments[2] << ": " << r.error;
        ASSERT_TRUE(r.report.load);
        EXPECT_EQ(r.report.load->ohms, c.load.ohms);
        EXPECT_EQ(r.report.load->henry, c.load.henry);
        EXPECT_EQ(r.report.load->farad, c.load.farad);
    }
    EXPECT_FALSE(ParseCommandLine({"--report"}).report.load);
    const CommandLine flashed = ParseCommandLine({"--report", "--timer-clock", "72e6", "--prescaler",
                                                  "2", "--center-aligned", "--min-pulse", "1",
                                                  "--max-duty", "0.95"});
    ASSERT_EQ(flashed.action, Action::Generate) << flashed.error;
    EXPECT_EQ(flashed.header.timerClockHz, 72e6);
    EXPECT_EQ(flashed.header.prescaler, 2);
    EXPECT_TRUE(flashed.header.centerAligned);
    EXPECT_FALSE(flashed.header.Wanted());
    EXPECT_EQ(ParseCommandLine({"--plot", "p.svg", "--max-duty", "0.9"}).action, Action::Generate);
}

TEST(ParseCommandLine, UsinFamilies) {
    using Texts = std::vector<std::string>;
    struct Case {
        const char* option;
        const char* value;
        Texts family;
    };
    for (const Case& c : {
             Case{"--usin-steps", "100:220:30", {"100", "130", "160", "190", "220"}},
             Case{"--usin-steps", "100:200:30", {"100", "130", "160", "190"}},  // ends before B
             Case{"--usin-steps", "0:0.3:0.1", {"0", "0.1", "0.2", "0.3"}},    // B is reached
             Case{"--usin-steps", "220:-220:-220", {"220", "0", "-220"}},
             Case{"--usin-steps", "5:5:1", {"5"}},
             Case{"--usin-list", "220,-1.5,+3,1e2", {"220", "-1.5", "3", "100"}},
         }) {
        const CommandLine r = ParseCommandLine({"--no-files", "--report", c.option, c.value});
        ASSERT_EQ(r.action, Action::Generate) << c.value << ": " << r.error;
        EXPECT_EQ(r.usinFamily, c.family) << c.value;
        EXPECT_EQ(r.familyArguments, (Texts{c.option, c.value}));
    }
    // At most 1000 tables.
    EXPECT_EQ(ParseCommandLine({"--no-files", "--report", "--usin-steps", "1:1000:1"}).usinFamily.size(), 1000u);
    EXPECT_EQ(ParseCommandLine({"--no-files", "--report", "--usin-steps", "0:1000:1"}).action, Action::UsageError);
    EXPECT_EQ(ParseCommandLine({"--no-files", "--report", "--usin-steps", "0:1e300:1e-300"}).action,
              Action::UsageError);
    std::string thousandAndOne = "1";
    for (int k = 0; k < 1000; ++k) thousandAndOne += ",1";
    EXPECT_EQ(ParseCommandLine({"--no-files", "--report", "--usin-list", thousandAndOne}).action,
              Action::UsageError);
    EXPECT_TRUE(ParseCommandLine({"--report"}).usinFamily.empty());
}

TEST(ParseCommandLine, HeaderOptions) {
    const CommandLine plain = ParseCommandLine({"--header", "spwm.h"});
    ASSERT_EQ(plain.action, Action::Generate) << plain.error;
    EXPECT_EQ(plain.header.path, "spwm.h");
    EXPECT_EQ(plain.header.name, "SPWMTABLE");
    EXPECT_EQ(plain.header.type, "auto");
    EXPECT_EQ(plain.header.perLine, 10);
    EXPECT_TRUE(plain.header.hexadecimal);
    EXPECT_EQ(plain.header.qualifier, "static const");
    EXPECT_EQ(plain.header.timerClockHz, 0);
    EXPECT_TRUE(plain.writeFiles);

    const CommandLine full = ParseCommandLine(
        {"--no-files", "--header=out/t.h", "--name", "sine2", "--type", "int32_t", "--per-line",
         "8", "--dec", "--qualifier", "static const PROGMEM", "--timer-clock", "16e6",
         "--prescaler", "8", "--center-aligned", "--min-pulse", "0.5", "--max-duty", "1", "50",
         "200", "300", "-220"});
    ASSERT_EQ(full.action, Action::Generate) << full.error;
    EXPECT_FALSE(full.writeFiles);
    EXPECT_EQ(full.header.path, "out/t.h");
    EXPECT_EQ(full.header.name, "sine2");
    EXPECT_EQ(full.header.type, "int32_t");
    EXPECT_EQ(full.header.perLine, 8);
    EXPECT_FALSE(full.header.hexadecimal);
    EXPECT_EQ(full.header.qualifier, "static const PROGMEM");
    EXPECT_EQ(full.header.timerClockHz, 16e6);
    EXPECT_EQ(full.header.prescaler, 8);
    EXPECT_TRUE(full.header.centerAligned);
    EXPECT_EQ(full.header.minPulseUs, 0.5);
    EXPECT_EQ(full.header.maxDuty, 1);
    EXPECT_EQ(full.values, (Values{"50", "200", "300", "-220"}));
}

TEST(ParseCommandLine, ModulationOptions) {
    using tesmora::ModulationKind;
    using tesmora::PulseAlignment;
    using tesmora::ReferenceKind;
    using tesmora::SamplingRule;
    const CommandLine classic = ParseCommandLine({"--report"});
    EXPECT_TRUE(classic.modulation.Classic());
    EXPECT_FALSE(classic.report.showModulation);
    EXPECT_TRUE(classic.writeFiles);

    const CommandLine three = ParseCommandLine({"--modulation", "three-phase", "--reference=dpwm1",
                                                "--sampling", "natural", "--csv", "t.csv"});
    ASSERT_EQ(three.action, Action::Generate) << three.error;
    EXPECT_EQ(three.modulation.kind, ModulationKind::ThreePhase);
    EXPECT_EQ(three.modulation.reference, ReferenceKind::Dpwm1);
    EXPECT_EQ(three.modulation.sampling, SamplingRule::Natural);
    EXPECT_EQ(three.modulation.alignment, PulseAlignment::Center);
    EXPECT_EQ(three.csvPath, "t.csv");
    EXPECT_FALSE(three.writeFiles);  // the classic files are the classic table's only

    // With a timer the alignment follows its counting.
    const CommandLine up = ParseCommandLine({"--modulation", "bipolar", "--header", "t.h",
                                             "--timer-clock", "72e6"});
    ASSERT_EQ(up.action, Action::Generate) << up.error;
    EXPECT_EQ(up.modulation.alignment, PulseAlignment::Edge);
    const CommandLine upDown = ParseCommandLine({"--modulation", "bipolar", "--header", "t.h",
                                                 "--timer-clock", "72e6", "--center-aligned",
                                                 "--alignment", "center"});
    ASSERT_EQ(upDown.action, Action::Generate) << upDown.error;
    EXPECT_EQ(upDown.modulation.alignment, PulseAlignment::Center);
    // The CSV takes timer counts without a header.
    const CommandLine csv = ParseCommandLine({"--modulation", "unipolar", "--csv", "t.csv",
                                              "--timer-clock", "16e6", "--prescaler", "2"});
    ASSERT_EQ(csv.action, Action::Generate) << csv.error;
    EXPECT_EQ(csv.header.prescaler, 2);

    // The classic table's report can model edge-aligned pulses.
    const CommandLine edge = ParseCommandLine({"--report", "--alignment", "edge"});
    ASSERT_EQ(edge.action, Action::Generate) << edge.error;
    EXPECT_TRUE(edge.report.edgeAligned);
    EXPECT_TRUE(edge.report.showModulation);
    EXPECT_TRUE(edge.writeFiles);
}

}  // namespace
