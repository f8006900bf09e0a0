// tesmora-tables --header run as a process: the header's bytes, the classic
// files beside it, the warnings, and the failures that leave nothing behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "posix_support.h"
#include "run_error.h"
#include "test_support.h"
#include "tesmora_tables_process.h"

namespace {

namespace fs = std::filesystem;
using tesmora::DescribeRunError;
using tesmora::RunError;
using tesmora::testing::DecName;
using tesmora::testing::Golden;
using tesmora::testing::HexName;
using tesmora::testing::ListDirectory;
using tesmora::testing::ProcessResult;
using tesmora::testing::ReadFile;
using tesmora::testing::TempDir;
using tesmora::testing::WriteFile;

const fs::path& Program = tesmora::testing::TablesProgram;

// The widths of a golden decimal file, read from its items.
std::vector<long> GoldenWidths(const std::string& name) {
    const std::string text = Golden(name, "dec");
    const std::size_t begin = text.find("{\r\n") + 3;
    const std::size_t end = text.find("};");
    std::string items = text.substr(begin, end - begin);
    for (char& c : items) {
        if (c == ',') c = ' ';
    }
    std::istringstream in(items);
    std::vector<long> widths;
    for (long w; in >> w;) widths.push_back(w);
    return widths;
}

class TesmoraTablesHeader : public tesmora::testing::TesmoraTablesProcess {
protected:
    std::string Header(const std::string& name = "spwm.h") { return ReadFile(dir_ / name); }
};

TEST_F(TesmoraTablesHeader, ThreePulsesInMicroseconds) {
    const ProcessResult r = Run({"--no-files", "--header", "spwm.h", "50", "3", "300", "220"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ListDirectory(dir_.path()), std::vector<fs::path>{"spwm.h"});
    // 0x48F, 0x91E and 0x48F in the classic hexadecimal file.
    EXPECT_EQ(Header(),
              "/*\n"
              " * spwm.h: SPWM pulse widths of one half period (0-180 degrees),\n"
              " * by the equal-area rule. Made by tesmora-tables " TESMORA_EXPECTED_VERSION
              "; do not edit, make it again with\n"
              " *   tesmora-tables --no-files --header spwm.h 50 3 300 220\n"
              " *\n"
              " * Inputs:   output frequency 50 Hz, 3 pulses in the half period,\n"
              " *           Udc 300 V, Usin 220 V\n"
              " * Values:   pulse widths in microseconds, rounded to the nearest, ties to even\n"
              " * Slot:     3333.33333 us\n"
              " * Array:    uint16_t (auto: the smallest type that holds every value), values "
              "1167 to 2334\n"
              " */\n"
              "#ifndef SPWM_H_SPWMTABLE\n"
              "#define SPWM_H_SPWMTABLE\n"
              "\n"
              "#include <stdint.h>\n"
              "\n"
              "#define SPWMTABLE_LENGTH 3\n"
              "\n"
              "static const uint16_t SPWMTABLE[SPWMTABLE_LENGTH] = {\n"
              "    0x048F, 0x091E, 0x048F\n"
              "};\n"
              "\n"
              "#endif /* SPWM_H_SPWMTABLE */\n");
}

TEST_F(TesmoraTablesHeader, DecimalItemsPerLineAlignedWithNegativeValues) {
    const ProcessResult r = Run({"--no-files", "--header", "sine.h", "--name", "sine", "--dec",
                                 "--per-line", "4", "--qualifier", "const", "50", "10", "300",
                                 "-220"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> items;
    std::size_t width = 0;
    for (long w : GoldenWidths("50_10_300_220")) {
        items.push_back(std::to_string(-w));
        width = std::max(width, items.back().size());
    }
    ASSERT_EQ(items.size(), 10u);
    std::string array = "const int16_t sine[sine_LENGTH] = {\n";
    for (std::size_t k = 0; k < items.size(); ++k) {
        array += k % 4 == 0 ? "    " : " ";
        array += std::string(width - items[k].size(), ' ') + items[k];
        if (k + 1 < items.size()) array += ",";
        if (k % 4 == 3 || k + 1 == items.size()) array += "\n";
    }
    array += "};\n\n#endif /* SINE_H_sine */\n";
    const std::string header = Header("sine.h");
    EXPECT_NE(header.find("#define sine_LENGTH 10\n"), std::string::npos) << header;
    EXPECT_EQ(header.substr(header.find("const int16_t")), array);
    EXPECT_NE(header.find("--name sine --per-line 4 --dec --qualifier const -- 50 10 300 -220\n"),
              std::string::npos)
        << header;
}

TEST_F(TesmoraTablesHeader, TheClassicFilesStayByteForByteTheSame) {
    for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
             {"--header", "spwm.h"},
             {"--header", "spwm.h", "--timer-clock", "72e6", "--center-aligned", "--dec"},
             {"--header", "spwm.h", "--min-pulse", "30", "--max-duty", "0.5", "--type", "int32_t"},
         }) {
        SCOPED_TRACE(options.back());
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"50", "20", "300", "220"});
        const ProcessResult r = Run(arguments);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(ReadFile(dir_ / HexName), Golden("50_20_300_220", "hex"));
        EXPECT_EQ(ReadFile(dir_ / DecName), Golden("50_20_300_220", "dec"));
        EXPECT_EQ(ListDirectory(dir_.path()), (std::vector<fs::path>{DecName, HexName, "spwm.h"}));
    }
}

TEST_F(TesmoraTablesHeader, TimerCountsLimitsAndAvrHeader) {
    const ProcessResult r =
        Run({"--no-files", "--header", "avr.h", "--timer-clock", "16e6", "--prescaler", "8",
             "--qualifier", "static const PROGMEM", "--min-pulse", "3", "--max-duty", "0.7"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string h = Header("avr.h");
    for (const char* part : {
             "#include <stdint.h>\n#include <avr/pgmspace.h>\n",
             "#define SPWMTABLE_LENGTH 200\n#define SPWMTABLE_TOP 100\n",
             "static const PROGMEM uint8_t SPWMTABLE[SPWMTABLE_LENGTH] = {\n",
             " * Values:   timer counts at 16000000 Hz, prescaler 8, edge-aligned (up) counting:\n"
             " *           round(width in seconds * 16000000 / 8), ties to even\n"
             " * Slot:     50 us = SPWMTABLE_TOP counts, SPWMTABLE_TOP = 100 (100 before "
             "rounding)\n"
             " * Achieved: switching frequency 20000 Hz, output frequency 50 Hz\n",
             " * Limit:    --max-duty 0.7: at most 70, ",
             " * Limit:    --min-pulse 3 us: ",
             "--timer-clock 16000000 --prescaler 8 --min-pulse 3 --max-duty 0.7 50 200 300 220\n",
         }) {
        EXPECT_NE(h.find(part), std::string::npos) << part << "\nin\n" << h;
    }
    // Program memory brings in the AVR header for pgm_read_*; an address
    // space or another section does not.
    for (const char* qualifier : {"const __flash", "static const __attribute__((section(\".rodata.progmem\")))"}) {
        ASSERT_EQ(Run({"--no-files", "--header", "other.h", "--qualifier", qualifier}).exitCode, 0);
        EXPECT_EQ(Header("other.h").find("pgmspace"), std::string::npos) << qualifier;
    }
    ASSERT_EQ(Run({"--no-files", "--header", "far.h", "--qualifier", "const __attribute__((used)) PROGMEM"})
                  .exitCode,
              0);
    EXPECT_NE(Header("far.h").find("#include <avr/pgmspace.h>\n"), std::string::npos);
}

TEST_F(TesmoraTablesHeader, WarningsGoToStderrAndTheHeaderIsStillMade) {
    const ProcessResult r =
        Run({"--no-files", "--header", "t.h", "--timer-clock", "16e6", "60", "200", "300", "220"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err,
              "tesmora-tables: warning: the slot is 666.666667 counts, not a whole number: with "
              "SPWMTABLE_TOP = 667 the switching frequency is 23988.006 Hz and the output "
              "frequency 59.970015 Hz (asked for 24000 Hz and 60 Hz)\n");
    EXPECT_NE(Header("t.h").find("#define SPWMTABLE_TOP 667\n"), std::string::npos);

}

TEST_F(TesmoraTablesHeader, ASlotOfFewerThanTwoCountsIsRefusedWithTheClocksUnit) {
    // Half a count to the slot (10 kHz / (2 * 200 * 50 Hz)): no timer counts
    // a period of it, and a clock typed in the wrong unit looks like this.
    const ProcessResult slow = Run({"--no-files", "--header", "slow.h", "--timer-clock", "1e4"});
    EXPECT_EQ(slow.exitCode, 2);
    EXPECT_EQ(slow.err,
              "tesmora-tables: --timer-clock 10000 Hz makes a slot of 0.5 counts (10000 Hz / 1 / "
              "(2 * 200 * 50 Hz)), and a timer needs at least 2: the clock is in Hz (72 MHz is "
              "--timer-clock 72e6) (see tesmora-tables --help)\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "slow.h"));
}

std::string ErrorLine(RunError::Kind kind, const std::string& fileName = {},
                      const std::string& reason = {}) {
    return "tesmora-tables: " + DescribeRunError(kind, fileName, reason) + "\n";
}

TEST_F(TesmoraTablesHeader, AHeaderThatCannotBeMadeWritesNothing) {
    WriteFile(dir_ / "spwm.h", "old header");
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    for (const Case& c : {
             Case{{"--type", "uint8_t", "50", "20", "300", "220"},
                  "SPWMTABLE[5] = 279 (pulse 6) does not fit in uint8_t (0 to 255)"},
             Case{{"--type", "uint16_t", "50", "20", "300", "-220"},
                  "SPWMTABLE[0] = -29 (pulse 1) does not fit in uint16_t (0 to 65535)"},
             Case{{"50", "0", "300", "220"},
                  "a header needs at least one pulse, and the divisions value gives 0"},
         }) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> arguments{"--header", "spwm.h"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult r = Run(arguments);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "tesmora-tables: " + c.error + "\n");
        EXPECT_EQ(ListDirectory(dir_.path()), std::vector<fs::path>{"spwm.h"});
        EXPECT_EQ(Header(), "old header");
    }
}

TEST_F(TesmoraTablesHeader, AHeaderOnATableFileIsRefused) {
    const std::u8string name = HexName.u8string();
    const std::string table(name.begin(), name.end());
    const ProcessResult r = Run({"--header", table});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "tesmora-tables: --header names a table file, " + table + "\n");
    EXPECT_TRUE(ListDirectory(dir_.path()).empty());
    // Without the table files there is nothing to clash with.
    EXPECT_EQ(Run({"--no-files", "--header", table}).exitCode, 0);
}

TEST_F(TesmoraTablesHeader, AFailingRunKeepsTheOldHeaderAndTheFilesAsToday) {
    WriteFile(dir_ / "spwm.h", "old header");
    {
        SCOPED_TRACE("division by zero");
        const ProcessResult r = Run({"--header", "spwm.h", "0", "200", "300", "220"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, ErrorLine(RunError::Kind::ArithmeticFault));
        EXPECT_EQ(ReadFile(dir_ / HexName), "SPWMTABLE[]={\r\n");
        EXPECT_EQ(ReadFile(dir_ / DecName), "SPWMTABLE[]={\r\n");
        EXPECT_EQ(Header(), "old header");
        EXPECT_EQ(ListDirectory(dir_.path()), (std::vector<fs::path>{DecName, HexName, "spwm.h"}));
    }
    {
        SCOPED_TRACE("overflow, with --no-files");
        const ProcessResult r = Run({"--no-files", "--header", "spwm.h", "1", "1", "1", "1"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, ErrorLine(RunError::Kind::Overflow));
        EXPECT_EQ(Header(), "old header");
    }
    if (fs::exists("/dev/full")) {
        SCOPED_TRACE("the decimal file on a full disk");
        fs::remove(dir_ / DecName);
        fs::create_symlink("/dev/full", dir_ / DecName);
        const ProcessResult r = Run({"--header", "spwm.h", "50", "3", "300", "220"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, ErrorLine(RunError::Kind::FileError, DecName.string(),
                                   "No space left on device"));
        EXPECT_EQ(Header(), "old header");
        EXPECT_EQ(ListDirectory(dir_.path()), (std::vector<fs::path>{DecName, HexName, "spwm.h"}));
    }
}

TEST_F(TesmoraTablesHeader, AHeaderThatCannotBeWrittenStopsBeforeTheFiles) {
    const ProcessResult r = Run({"--header", "missing/spwm.h"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              ErrorLine(RunError::Kind::FileError, "missing/spwm.h", "No such file or directory"));
    EXPECT_TRUE(ListDirectory(dir_.path()).empty());

    fs::create_directory(dir_ / "taken.h");  // a directory in the header's place
    const ProcessResult d = Run({"--header", "taken.h"});
    EXPECT_EQ(d.exitCode, 2);
    EXPECT_EQ(d.err, "tesmora-tables: --header taken.h: not a regular file (directory)\n");
    EXPECT_EQ(ListDirectory(dir_.path()), std::vector<fs::path>{"taken.h"});
}

TEST_F(TesmoraTablesHeader, TheCommentsCommandLineMakesTheSameHeader) {
    // A path and a qualifier that a careless comment would let out.
    const std::string name = "odd */name ?\?= it's.h";
    fs::create_directory(dir_ / "odd *");
    const ProcessResult r = Run({"-C", ".", "--header", name, "--timer-clock", "48e6",
                                 "--center-aligned", "--qualifier", "static const",
                                 "--min-pulse", "0.25", "50", "199.6", "300V", "-220"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string header = Header(name);
    // The comment ends where it should, and nothing in it opens another.
    EXPECT_EQ(header.find("*/"), header.find(" */\n#ifndef ") + 1);
    EXPECT_EQ(header.find("/*", 2), header.find("#endif /* ") + 7);
    EXPECT_EQ(header.find("??"), std::string::npos);
    EXPECT_NE(header.find("output frequency 50 Hz, 200 (from 199.6) pulses"), std::string::npos);
    EXPECT_NE(header.find("Udc 300 V (from 300V)"), std::string::npos);

    const std::string marker = "make it again with\n *   ";
    const std::size_t begin = header.find(marker) + marker.size();
    const std::string command = header.substr(begin, header.find('\n', begin) - begin);
    TempDir other;
    const fs::path bin = other / "bin";
    fs::create_directory(bin);
    fs::create_symlink(Program, bin / "tesmora-tables");
    fs::create_directory(other / "odd *");
    const ProcessResult again = tesmora::testing::RunProcess(
        "/bin/sh", {"-c", "PATH=\"$0:$PATH\" && " + command, bin.string()}, other.path());
    ASSERT_EQ(again.exitCode, 0) << command << "\n" << again.err;
    EXPECT_EQ(ReadFile(other / name), header);
    EXPECT_EQ(ListDirectory(other / "odd *"), std::vector<fs::path>{"name ?\?= it's.h"});
}

// A program on PATH, or empty.
fs::path OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream parts(path ? path : "");
    for (std::string dir; std::getline(parts, dir, ':');) {
        if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) {
            return fs::path(dir) / program;
        }
    }
    return {};
}

// Random bytes (never NUL), most of them the ones that could break a comment
// or a line: backslashes, line ends, stars, slashes, question marks, quotes.
class RandomText {
public:
    explicit RandomText(unsigned seed) : random_(seed) {}

    std::string Bytes(std::size_t most, bool slash = true) {
        static const std::string Awkward = "\\\\\n\r*/?\?'\"$`\t\x01\x7f\xff\xe8\xa1\xa8 #;{}()";
        std::string text;
        for (std::size_t n = Pick(most) + 1; n > 0; --n) {
            char c = Pick(3) < 2 ? Awkward[Pick(Awkward.size())] : static_cast<char>(Pick(255) + 1);
            if (!slash && c == '/') c = '*';
            text += c;
        }
        return text;
    }
    std::size_t Pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }
    template <typename T>
    const T& OneOf(const std::vector<T>& choices) { return choices[Pick(choices.size())]; }

private:
    std::mt19937 random_;
};

// The one array as the preprocessor passes it on: "QUALIFIER TYPE NAME[13] = {",
// lines of items and "};", nothing else.
bool IsTheArrayAlone(const std::string& code, const std::string& qualifier,
                     const std::string& name) {
    const std::string prefix = qualifier + " ";
    const std::string declarator = " " + name + "[13] = {\n";
    const std::size_t at = code.find(declarator);
    if (code.rfind(prefix, 0) != 0 || at == std::string::npos || at < prefix.size()) return false;
    const std::string type = code.substr(prefix.size(), at - prefix.size());
    if (type != "uint8_t" && type != "uint16_t" && type != "uint32_t" && type != "int8_t" &&
        type != "int16_t" && type != "int32_t") {
        return false;
    }
    std::istringstream lines(code.substr(at + declarator.size()));
    std::string line;
    int items = 0;
    while (std::getline(lines, line) && line.rfind("    ", 0) == 0) {
        if (line.find_first_not_of("0123456789ABCDEFxUL, ()-", 4) != std::string::npos) return false;
        ++items;
    }
    return items > 0 && line == "};" && !std::getline(lines, line);
}

// What the C preprocessor makes of a header in dir (as check.h): the code it
// passes on, and the macros it defines. The includes are empty stand-ins, so
// that only the header's own text is seen.
struct Preprocessed {
    std::string code;
    std::set<std::string> macros;
};

Preprocessed Preprocess(const fs::path& gcc, const fs::path& dir) {
    fs::create_directories(dir / "stand-in" / "avr");
    WriteFile(dir / "stand-in" / "stdint.h", "");
    WriteFile(dir / "stand-in" / "avr" / "pgmspace.h", "");
    WriteFile(dir / "empty.h", "");
    const std::vector<std::string> options{"-std=c99", "-E", "-P", "-nostdinc", "-Istand-in", "-x", "c"};
    auto run = [&](std::vector<std::string> extra, const char* file) {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.push_back(file);
        const ProcessResult r = tesmora::testing::RunProcess(gcc, arguments, dir);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    };
    auto names = [](const std::string& defines) {
        std::set<std::string> found;
        std::istringstream in(defines);
        for (std::string word, name; in >> word >> name;) {
            found.insert(name.substr(0, name.find('(')));
            std::getline(in, word);
        }
        return found;
    };
    Preprocessed p;
    p.code = run({}, "check.h");
    const std::set<std::string> predefined = names(run({"-dM"}, "empty.h"));
    for (const std::string& name : names(run({"-dM"}, "check.h"))) {
        if (predefined.count(name) == 0) p.macros.insert(name);
    }
    return p;
}

TEST_F(TesmoraTablesHeader, ABackslashNewlineInAValueOrThePathStaysInTheComment) {
    const fs::path gcc = OnPath("gcc");
    if (gcc.empty()) GTEST_SKIP() << "needs gcc";
    // "*\" line end "/" would close the comment, "/\" line end "*" open another.
    const std::string breaker = "*\\\n/ int injected; /\\\n*";
    fs::create_directories(dir_ / ("x" + breaker.substr(0, breaker.rfind('/'))));
    for (const auto& [path, value] : {std::pair{std::string("s.h"), "50" + breaker},
                                      std::pair{"x" + breaker + ".h", std::string("50")}}) {
        SCOPED_TRACE(path);
        const ProcessResult r = Run({"--no-files", "--header", path, "--", value, "200", "300", "220"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        fs::copy_file(dir_ / path, dir_ / "check.h", fs::copy_options::overwrite_existing);
        const Preprocessed seen = Preprocess(gcc, dir_.path());
        EXPECT_EQ(seen.code.find("injected"), std::string::npos) << seen.code;
        EXPECT_EQ(seen.code.rfind("static const uint8_t SPWMTABLE[200] = {\n", 0), 0u) << seen.code;
        EXPECT_EQ(seen.macros.size(), 2u);
        const std::string header = ReadFile(dir_ / path);
        EXPECT_NE(header.find("*\\'$'\\n''/ int injected; /\\'$'\\n''*"), std::string::npos) << header;
    }
}

// Characters that turn the shown text around or break it into lines: in a
// value and in the file name they are escaped in the comment, so gcc -Werror
// (which refuses unpaired bidirectional controls) takes the header, and the
// comment's command still makes it again.
TEST_F(TesmoraTablesHeader, BidirectionalControlsAndSeparatorsAreEscapedInTheComment) {
    const fs::path gcc = OnPath("gcc");
    const fs::path bash = OnPath("bash");
    if (gcc.empty() || bash.empty()) GTEST_SKIP() << "needs gcc and bash";
    const struct {
        const char* utf8;
        const char* escaped;
    } controls[] = {
        {"\u202a", "\\xE2\\x80\\xAA"}, {"\u202b", "\\xE2\\x80\\xAB"}, {"\u202c", "\\xE2\\x80\\xAC"},
        {"\u202d", "\\xE2\\x80\\xAD"}, {"\u202e", "\\xE2\\x80\\xAE"}, {"\u2066", "\\xE2\\x81\\xA6"},
        {"\u2067", "\\xE2\\x81\\xA7"}, {"\u2068", "\\xE2\\x81\\xA8"}, {"\u2069", "\\xE2\\x81\\xA9"},
        {"\u2028", "\\xE2\\x80\\xA8"}, {"\u2029", "\\xE2\\x80\\xA9"},
    };
    for (const auto& control : controls) {
        for (const bool inFileName : {false, true}) {
            SCOPED_TRACE(std::string(control.escaped) + (inFileName ? " in the file name" : " in Usin"));
            const std::string path = inFileName ? std::string("s") + control.utf8 + ".h" : "s.h";
            const std::string usin = inFileName ? "220" : std::string("220") + control.utf8;
            const ProcessResult r = Run({"--no-files", "--header", path, "50", "12", "300", usin});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const std::string header = ReadFile(dir_ / path);
            EXPECT_EQ(header.find(control.utf8), std::string::npos) << header;
            EXPECT_NE(header.find(std::string("$'") + control.escaped + "'"), std::string::npos) << header;
            fs::copy_file(dir_ / path, dir_ / "check.h", fs::copy_options::overwrite_existing);
            WriteFile(dir_ / "check.c", "#include \"check.h\"\nint main(void) { return SPWMTABLE[0] - SPWMTABLE[0]; }\n");
            const ProcessResult compiled = tesmora::testing::RunProcess(
                gcc, {"-std=c99", "-pedantic", "-Wall", "-Wextra", "-Werror", "-fsyntax-only", "check.c"},
                dir_.path());
            EXPECT_EQ(compiled.exitCode, 0) << compiled.err << header;
            const std::string marker = "make it again with\n *   ";
            const std::size_t begin = header.find(marker) + marker.size();
            const std::string command = header.substr(begin, header.find('\n', begin) - begin);
            fs::remove(dir_ / path);
            const ProcessResult again = tesmora::testing::RunProcess(
                bash, {"-c", "exec \"$0\" " + command.substr(command.find(' ') + 1), Program.string()},
                dir_.path());
            ASSERT_EQ(again.exitCode, 0) << command << "\n" << again.err;
            EXPECT_EQ(ReadFile(dir_ / path), header) << command;
            fs::remove(dir_ / path);
        }
    }
}

TEST_F(TesmoraTablesHeader, RandomBytesInEveryArgumentNeverLeaveTheComment) {
    const fs::path gcc = OnPath("gcc");
    const fs::path bash = OnPath("bash");
    if (gcc.empty() || bash.empty()) GTEST_SKIP() << "needs gcc and bash";
    RandomText random(14);
    int made = 0;
    for (int round = 0; round < 100; ++round) {
        // A directory and a file name of random bytes, a name and a qualifier
        // that are refused now and then, and values with random tails.
        std::string sub = random.Bytes(8, false);
        if (sub == "." || sub == "..") sub = "d";
        fs::create_directories(dir_ / sub);
        std::string file = random.Bytes(12, false);
        if (file == "." || file == "..") file = "h";
        const std::string path = sub + "/" + file;
        const std::string name =
            random.Pick(6) == 0 ? random.Bytes(6) : random.OneOf<std::string>({"SPWMTABLE", "phase_a", "sine"});
        const std::string qualifier =
            random.Pick(5) == 0 ? random.Bytes(10)
                                : random.OneOf<std::string>({"static const", "const", "static volatile const",
                                                             "static const __attribute__((aligned(4), unused))",
                                                             "__attribute__ ((section(\".rodata.spwm\"))) const"});
        const bool timer = random.Pick(2) == 0;
        std::vector<std::string> arguments{"--no-files", "--header", path, "--name", name,
                                           "--qualifier", qualifier};
        if (timer) arguments.insert(arguments.end(), {"--timer-clock", "72e6"});
        arguments.push_back("--");
        for (const char* value : {"50", "13", "300", "220"}) {
            arguments.push_back(value + (random.Pick(2) == 0 ? random.Bytes(10) : std::string()));
        }
        const ProcessResult r = Run(arguments);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + r.err);
        ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 2) << r.exitCode;
        if (r.exitCode != 0) {
            EXPECT_FALSE(fs::exists(dir_ / path));
            continue;
        }
        ++made;
        const std::string header = ReadFile(dir_ / path);
        fs::copy_file(dir_ / path, dir_ / "check.h", fs::copy_options::overwrite_existing);

        // It compiles, warnings as errors, trigraphs on.
        WriteFile(dir_ / "check.c", "#include \"check.h\"\nint main(void) { return (int)(sizeof " + name +
                                        " / sizeof " + name + "[0]) - " + name + "_LENGTH; }\n");
        const ProcessResult compiled = tesmora::testing::RunProcess(
            gcc, {"-std=c99", "-pedantic", "-Wall", "-Wextra", "-Werror", "-fsyntax-only", "check.c"}, dir_.path());
        ASSERT_EQ(compiled.exitCode, 0) << compiled.err << header;

        // What the preprocessor passes on: the one array, nothing more; and
        // the macros: the guard, NAME_LENGTH and with timer counts NAME_TOP.
        const Preprocessed seen = Preprocess(gcc, dir_.path());
        EXPECT_TRUE(IsTheArrayAlone(seen.code, qualifier, name)) << seen.code << "\n" << header;
        std::set<std::string> macros{name + "_LENGTH"};
        if (timer) macros.insert(name + "_TOP");
        for (const std::string& macro : seen.macros) {
            if (macros.count(macro) == 0) {
                EXPECT_EQ(header.find("#ifndef " + macro + "\n#define " + macro + "\n"), header.find("*/\n") + 3)
                    << macro << " is neither the guard nor the header's own\n" << header;
            }
        }
        EXPECT_EQ(seen.macros.size(), macros.size() + 1);

        // And the command in the comment, run by a shell, makes it again.
        const std::string marker = "make it again with\n *   ";
        const std::size_t begin = header.find(marker) + marker.size();
        const std::string command = header.substr(begin, header.find('\n', begin) - begin);
        fs::remove(dir_ / path);
        const ProcessResult again = tesmora::testing::RunProcess(
            bash, {"-c", "exec \"$0\" " + command.substr(command.find(' ') + 1), Program.string()}, dir_.path());
        ASSERT_EQ(again.exitCode, 0) << command << "\n" << again.err;
        EXPECT_EQ(ReadFile(dir_ / path), header) << command;
    }
    EXPECT_GE(made, 30);  // most rounds make a header
}

}  // namespace
