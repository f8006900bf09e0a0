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

// A refusal and its message: the message shows which rule refused, so a row
// cannot pass on another.
struct Refusal {
    std::vector<std::string> arguments;
    std::string message;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << "tesmora-tables";
    for (const std::string& a : r.arguments) *os << " '" << a << "'";
}

class ParseCommandLineRejects : public ::testing::TestWithParam<Refusal> {};

TEST_P(ParseCommandLineRejects, WithItsMessage) {
    const CommandLine result = ParseCommandLine(GetParam().arguments);
    EXPECT_EQ(result.action, Action::UsageError);
    EXPECT_EQ(result.error, GetParam().message);
}

const std::string Qualifier =
    "--qualifier takes words (static, const, PROGMEM ...) and __attribute__((...)), not ";
const std::string ToolChainName =
    " is a name a supported compiler (gcc, clang, avr-gcc, arm-none-eabi-gcc, sdcc) predefines or "
    "its standard C headers declare";

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineRejects,
    ::testing::Values(
        Refusal{{"50"}, "expected 4 values, got 1"},
        Refusal{{"50", "200", "300"}, "expected 4 values, got 3"},
        Refusal{{"50", "200", "300", "220", "5"}, "expected 4 values, got 5"},
        Refusal{{"--", "50", "200", "300"}, "expected 4 values, got 3"},
        Refusal{{"-C", "out", "50"}, "expected 4 values, got 1"},
        Refusal{{"-C"}, "-C needs a value"},
        Refusal{{"50", "200", "300", "220", "--directory"}, "--directory needs a value"},
        Refusal{{"-x"}, "unknown option -x"},
        Refusal{{"--frobnicate"}, "unknown option --frobnicate"},
        Refusal{{"-v"}, "unknown option -v"},
        Refusal{{"-e5", "200", "300", "220"}, "unknown option -e5"},
        Refusal{{"---"}, "unknown option ---"},
        // A long option a few edits from a known one names it.
        Refusal{{"--dead_time", "1"}, "unknown option --dead_time; did you mean --dead-time?"},
        Refusal{{"--harmonic", "9"}, "unknown option --harmonic; did you mean --harmonics?"},
        // --help and --version are matched whole.
        Refusal{{"--help=all"}, "unknown option --help=all; did you mean --help?"},
        Refusal{{"-hv"}, "unknown option -hv"},
        Refusal{{"--version=1"}, "unknown option --version=1; did you mean --version?"},
        // Report and header options: bad values and lone companions.
        Refusal{{"--report=xml"}, "--report takes text or json, not 'xml'"},
        Refusal{{"--report="}, "--report takes text or json, not ''"},
        Refusal{{"--no-files"}, "--no-files needs --report, --plot or --header"},
        Refusal{{"--no-files", "-C", "out"}, "--no-files needs --report, --plot or --header"},
        Refusal{{"--report", "--harmonics", "2"},
                "--harmonics needs a whole number from 3 to 131069, not '2'"},
        Refusal{{"--report", "--harmonics", "131071"},
                "--harmonics needs a whole number from 3 to 131069, not '131071'"},
        Refusal{{"--report", "--harmonics", "7.5"},
                "--harmonics needs a whole number from 3 to 131069, not '7.5'"},
        Refusal{{"--report", "--harmonics"}, "--harmonics needs a value"},
        Refusal{{"--report", "--dead-time", "-1"},
                "--dead-time needs a number of microseconds, 0 or more, not '-1'"},
        Refusal{{"--report", "--dead-time", "1us"},
                "--dead-time needs a number of microseconds, 0 or more, not '1us'"},
        Refusal{{"--harmonics", "9"}, "--harmonics needs --report or --plot"},
        Refusal{{"--dead-time", "2"}, "--dead-time needs --report or --plot"},
        // A load: R finite and positive, L and C not negative, known keys once.
        Refusal{{"--report", "--load", "L=0.01"}, "--load needs R=OHMS"},
        Refusal{{"--report", "--load", "R=0,L=0.01"}, "--load: R needs a positive number of ohms, not '0'"},
        Refusal{{"--report", "--load", "R=-4,L=0.01"}, "--load: R needs a positive number of ohms, not '-4'"},
        Refusal{{"--report", "--load", "R=inf,L=0.01"},
                "--load needs R=OHMS,L=HENRY[,C=FARAD], not 'R=inf,L=0.01'"},
        Refusal{{"--report", "--load", "R=nan"}, "--load needs R=OHMS,L=HENRY[,C=FARAD], not 'R=nan'"},
        Refusal{{"--report", "--load", "R=10,L=-1"}, "--load: L must not be negative, not '-1'"},
        Refusal{{"--report", "--load", "R=10,L=0.01,C=-1e-6"}, "--load: C must not be negative, not '-1e-6'"},
        Refusal{{"--report", "--load", "R=10,C=1e-6"}, "--load: C needs an L above 0 in front of it"},
        Refusal{{"--report", "--load", "R=10,X=1"}, "--load: unknown key 'X' (R, L and C are known)"},
        Refusal{{"--report", "--load", "R=10,R=11"}, "--load: R is given twice"},
        Refusal{{"--report", "--load", "R=10,"}, "--load needs R=OHMS,L=HENRY[,C=FARAD], not 'R=10,'"},
        Refusal{{"--report", "--load", "R10"}, "--load needs R=OHMS,L=HENRY[,C=FARAD], not 'R10'"},
        Refusal{{"--report", "--load", "r=10"}, "--load: unknown key 'r' (R, L and C are known)"},
        Refusal{{"--report", "--load", ""}, "--load needs R=OHMS,L=HENRY[,C=FARAD], not ''"},
        Refusal{{"--load", "R=10,L=0.01"}, "--load needs --report or --plot"},
        // The dead time's model for a bridge; the grid's limits on a load's current.
        Refusal{{"--report", "--dead-time", "1", "--dead-time-model", "exact"},
                "--dead-time-model needs --modulation bipolar, unipolar or three-phase: the classic pulse train has no legs"},
        Refusal{{"--report", "--modulation", "bipolar", "--dead-time-model", "exact"},
                "--dead-time-model needs --dead-time"},
        Refusal{{"--report", "--modulation", "bipolar", "--dead-time", "1", "--dead-time-model", "second-order"},
                "--dead-time-model needs exact or first-order, not 'second-order'"},
        // A compensated table: a bridge's, for a dead time and a load with L, on the exact model.
        Refusal{{"--report", "--compensate-dead-time", "--dead-time", "2", "--load", "R=10,L=0.01"},
                "--compensate-dead-time needs --modulation bipolar, unipolar or three-phase: the classic pulse "
                "train has no legs whose gaps the load's current could be solved in"},
        Refusal{{"--report", "--modulation", "she", "--angles", "3", "--compensate-dead-time"},
                "--compensate-dead-time needs --modulation bipolar, unipolar or three-phase: --modulation she's "
                "edges are solved angles, not slots"},
        Refusal{{"--report", "--modulation", "bipolar", "--compensate-dead-time", "--load", "R=10,L=0.01"},
                "--compensate-dead-time needs --dead-time and --load: the table is compensated for that dead time "
                "with that load's current"},
        Refusal{{"--header", "t.h", "--modulation", "unipolar", "--compensate-dead-time", "--dead-time", "2"},
                "--compensate-dead-time needs --dead-time and --load: the table is compensated for that dead time "
                "with that load's current"},
        Refusal{{"--report", "--modulation", "three-phase", "--compensate-dead-time", "--dead-time", "2", "--load",
                 "R=10"},
                "--compensate-dead-time needs a load with L > 0: without inductance the current has no steady "
                "state through the gaps to compensate for"},
        Refusal{{"--report", "--modulation", "bipolar", "--compensate-dead-time", "--dead-time", "2", "--load",
                 "R=10,L=0.01", "--dead-time-model", "first-order"},
                "--compensate-dead-time is worked out on the exact steady state: --dead-time-model first-order "
                "cannot judge it"},
        Refusal{{"--report", "--limits", "ieee519", "--load", "R=10,L=0.01"},
                "--limits needs ieee1547 or iec61000-3-2-a, not 'ieee519'"},
        Refusal{{"--report", "--limits", "ieee1547", "--load", "R=10,L=0.01"},
                "--limits ieee1547 needs --rated-current: its limits are shares of it"},
        Refusal{{"--report", "--limits", "iec61000-3-2-a"},
                "--limits needs --load: the limits judge the load's current"},
        Refusal{{"--report", "--limits", "iec61000-3-2-a", "--rated-current", "5", "--load", "R=10,L=0.01"},
                "--rated-current needs --limits ieee1547: IEC 61000-3-2's limits are amperes"},
        Refusal{{"--report", "--rated-current", "5", "--load", "R=10,L=0.01"},
                "--rated-current needs --limits ieee1547"},
        Refusal{{"--report", "--limits", "ieee1547", "--rated-current", "0", "--load", "R=10,L=0.01"},
                "--rated-current needs a number of amperes above 0, not '0'"},
        Refusal{{"--limits", "iec61000-3-2-a", "--load", "R=10,L=0.01"}, "--load needs --report or --plot"},
        // A family of bridges has no CSV; the report of the firmware's values of a bridge needs its header.
        Refusal{{"--no-files", "--report", "--modulation", "bipolar", "--csv", "x.csv", "--usin-steps", "0:100:10"},
                "a family of tables (--usin-steps) has no CSV: the CSV lists the slots of one table; run once for each Usin"},
        Refusal{{"--report", "--modulation", "three-phase", "--timer-clock", "72e6", "50", "201", "300", "170"},
                "--timer-clock with --modulation three-phase needs --header or --csv; the report of a bridge judges its exact slots"},
        // The firmware's values go with a header or a report.
        Refusal{{"--timer-clock", "72e6"}, "--timer-clock needs --header, --report or --plot"},
        Refusal{{"--max-duty", "0.9"}, "--max-duty needs --header, --report or --plot"},
        Refusal{{"--report", "--prescaler", "8"}, "--prescaler needs --timer-clock"},
        Refusal{{"--no-files=yes", "--report"}, "--no-files takes no value"},
        Refusal{{"--header", "t.h", "--name", "2table"}, "--name: '2table' is not a C identifier"},
        Refusal{{"--header", "t.h", "--name", "spwm-table"}, "--name: 'spwm-table' is not a C identifier"},
        Refusal{{"--header", "t.h", "--name", ""}, "--name: '' is not a C identifier"},
        // Keywords and reserved names would not compile or clash.
        Refusal{{"--header", "t.h", "--name", "int"},
                "--name: 'int' is a C or C++ keyword or a standard macro"},
        Refusal{{"--header", "t.h", "--name", "class"},
                "--name: 'class' is a C or C++ keyword or a standard macro"},
        Refusal{{"--header", "t.h", "--name", "_sine2"},
                "--name: '_sine2' is reserved (a leading underscore)"},
        Refusal{{"--header", "t.h", "--name", "uint8_t"},
                "--name: 'uint8_t' is reserved (<stdint.h>: int... and uint... ending in _t)"},
        Refusal{{"--header", "t.h", "--name", "PROGMEM"},
                "--name: 'PROGMEM' is a C or C++ keyword or a standard macro"},
        Refusal{{"--header", "t.h", "--type", "uint64_t"},
                "--type needs auto, uint8_t, uint16_t, uint32_t, int8_t, int16_t or int32_t, not 'uint64_t'"},
        Refusal{{"--header", "t.h", "--per-line", "0"},
                "--per-line needs a whole number of 1 or more, not '0'"},
        Refusal{{"--header", "t.h", "--hex", "--dec"}, "--hex and --dec exclude each other"},
        Refusal{{"--header", "t.h", "--timer-clock", "0"}, "--timer-clock needs a positive number, not '0'"},
        Refusal{{"--header", "t.h", "--timer-clock", "-72e6"},
                "--timer-clock needs a positive number, not '-72e6'"},
        Refusal{{"--header", "t.h", "--timer-clock", "fast"},
                "--timer-clock needs a positive number, not 'fast'"},
        Refusal{{"--header", "t.h", "--timer-clock", "1e6", "--prescaler", "0"},
                "--prescaler needs a positive number, not '0'"},
        Refusal{{"--header", "t.h", "--prescaler", "8"}, "--prescaler needs --timer-clock"},
        Refusal{{"--header", "t.h", "--center-aligned"}, "--center-aligned needs --timer-clock"},
        Refusal{{"--header", "t.h", "--min-pulse", "0"}, "--min-pulse needs a positive number, not '0'"},
        Refusal{{"--header", "t.h", "--max-duty", "0"},
                "--max-duty needs a number above 0 and at most 1, not '0'"},
        Refusal{{"--header", "t.h", "--max-duty", "1.5"},
                "--max-duty needs a number above 0 and at most 1, not '1.5'"},
        Refusal{{"--header", "t.h", "--qualifier", "a\nb"},
                Qualifier + "'a\nb': a control or non-ASCII character"},
        Refusal{{"--header", "t.h", "--qualifier", "x */ y"},
                Qualifier + "'x */ y': */ (a comment marker or trigraph)"},
        Refusal{{"--header", "t.h", "--qualifier", "const /* x"},
                Qualifier + "'const /* x': /* (a comment marker or trigraph)"},
        Refusal{{"--header", "t.h", "--qualifier", "const // x"},
                Qualifier + "'const // x': // (a comment marker or trigraph)"},
        Refusal{{"--header", "t.h", "--qualifier", "const ?\?="},
                Qualifier + "'const ?\?=': ?\? (a comment marker or trigraph)"},
        Refusal{{"--header", "t.h", "--qualifier", "#define A static"},
                Qualifier + "'#define A static': '#'"},
        Refusal{{"--header", "t.h", "--qualifier", "; int x = 1;"}, Qualifier + "'; int x = 1;': ';'"},
        Refusal{{"--header", "t.h", "--qualifier", "const '"},
                Qualifier + "'const '': ''' outside __attribute__((...)) (only words may stand there)"},
        Refusal{{"--header", "t.h", "--qualifier", "const \\"}, Qualifier + "'const \\': '\\'"},
        // Names the tool chains or their standard headers take.
        Refusal{{"--header", "t.h", "--name", "linux"}, "--name: 'linux'" + ToolChainName},
        Refusal{{"--header", "t.h", "--name", "AVR"}, "--name: 'AVR'" + ToolChainName},
        Refusal{{"--header", "t.h", "--name", "EINVAL"}, "--name: 'EINVAL'" + ToolChainName},
        Refusal{{"--header", "t.h", "--name", "errno"}, "--name: 'errno'" + ToolChainName},
        // Bridges: names, combinations, outputs.
        Refusal{{"--modulation", "h-bridge", "--report"},
                "--modulation needs unipolar-half, bipolar, unipolar, three-phase or she, not 'h-bridge'"},
        Refusal{{"--modulation", "bipolar"},
                "--modulation bipolar writes neither classic table file: add --header, --csv, --report or --plot"},
        Refusal{{"--modulation", "bipolar", "--no-files"},
                "--modulation bipolar writes neither classic table file: add --header, --csv, --report or --plot"},
        Refusal{{"--modulation", "bipolar", "--reference", "min-max", "--report"},
                "a zero-sequence --reference needs --modulation three-phase; a single-phase bridge takes --reference sine"},
        Refusal{{"--reference", "third-harmonic", "--report"},
                "a zero-sequence --reference needs --modulation three-phase; a single-phase bridge takes --reference sine"},
        Refusal{{"--sampling", "natural", "--report"},
                "--modulation unipolar-half is the classic equal-area table; other sampling rules need --modulation bipolar, unipolar or three-phase"},
        Refusal{{"--modulation", "unipolar", "--sampling", "often", "--report"},
                "--sampling needs equal-area, regular, regular-asymmetric or natural, not 'often'"},
        Refusal{{"--modulation", "three-phase", "--sampling", "regular-asymmetric", "--alignment", "edge", "--report"},
                "--sampling regular-asymmetric samples both halves of a centred pulse: use --alignment center, or --sampling regular with --alignment edge"},
        Refusal{{"--modulation", "bipolar", "--alignment", "left", "--report"},
                "--alignment needs center or edge, not 'left'"},
        Refusal{{"--csv", "t.csv"},
                "--csv needs --modulation bipolar, unipolar or three-phase; the classic table is in its two files"},
        Refusal{{"--modulation", "bipolar", "--csv="}, "--csv needs a file name"},
        // The timer decides the alignment; saying otherwise contradicts it.
        Refusal{{"--modulation", "bipolar", "--header", "t.h", "--timer-clock", "72e6", "--center-aligned", "--alignment", "edge"},
                "--alignment edge contradicts --center-aligned: an up-down counting timer centres its pulses; drop one of them"},
        Refusal{{"--modulation", "bipolar", "--header", "t.h", "--timer-clock", "72e6", "--alignment", "center"},
                "--alignment center needs --center-aligned with --timer-clock: an up-counting timer puts its pulses at the slot's start"},
        Refusal{{"--modulation", "three-phase", "--header", "t.h", "--timer-clock", "72e6", "--sampling", "regular-asymmetric"},
                "--sampling regular-asymmetric samples both halves of a centred pulse: with --timer-clock add --center-aligned (an up-down counting timer), or use --sampling regular"},
        Refusal{{"--modulation", "bipolar", "--csv", "t.csv", "--name", "T"}, "--name needs --header"},
        Refusal{{"--header="}, "--header needs a file name"},
        Refusal{{"--header", "adir/"}, "--header adir/: names a directory, not a file"},
        Refusal{{"--header", "."}, "--header .: names a directory, not a file"},
        Refusal{{"--plot", "a/.."}, "--plot a/..: names a directory, not a file"},
        Refusal{{"--name", "T"}, "--name needs --header"},
        Refusal{{"--dec"}, "--dec needs --header"}));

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

// A compensated header or CSV is moved for the dead time and the load without a report.
TEST(ParseCommandLine, CompensatedTablesWithoutAReport) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--no-files", "--header", "t.h", "--modulation", "bipolar",
                                   "--compensate-dead-time", "--dead-time", "2", "--load", "R=10,L=0.0116"},
          std::vector<std::string>{"--no-files", "--csv", "t.csv", "--modulation", "three-phase",
                                   "--compensate-dead-time", "--dead-time", "0", "--load", "R=10,L=0.0116"}}) {
        const CommandLine r = ParseCommandLine(arguments);
        ASSERT_EQ(r.action, Action::Generate) << r.error;
        EXPECT_TRUE(r.compensateDeadTime);
        EXPECT_EQ(r.report.load->henry, 0.0116);
    }
    EXPECT_FALSE(ParseCommandLine({"--report", "--modulation", "bipolar"}).compensateDeadTime);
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
