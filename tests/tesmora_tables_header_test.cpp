// tesmora-tables --header run as a process: the header's bytes, the classic
// files beside it, the warnings, and the failures that leave nothing behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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
              "#ifndef SPWM_H\n"
              "#define SPWM_H\n"
              "\n"
              "#include <stdint.h>\n"
              "\n"
              "#define SPWMTABLE_LENGTH 3\n"
              "\n"
              "static const uint16_t SPWMTABLE[SPWMTABLE_LENGTH] = {\n"
              "    0x048F, 0x091E, 0x048F\n"
              "};\n"
              "\n"
              "#endif /* SPWM_H */\n");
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
    array += "};\n\n#endif /* SINE_H */\n";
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
    // Only the word itself brings in the AVR header.
    for (const char* qualifier : {"static const MY_PROGMEM", "const PROGMEM_FAR"}) {
        ASSERT_EQ(Run({"--no-files", "--header", "other.h", "--qualifier", qualifier}).exitCode, 0);
        EXPECT_EQ(Header("other.h").find("pgmspace"), std::string::npos) << qualifier;
    }
    ASSERT_EQ(Run({"--no-files", "--header", "far.h", "--qualifier", "const PROGMEM_FAR PROGMEM"})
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

    // Half a count to the slot: TOP rounds to 0, and nothing is achieved.
    const ProcessResult slow = Run({"--no-files", "--header", "slow.h", "--timer-clock", "1e4"});
    EXPECT_EQ(slow.exitCode, 0);
    EXPECT_EQ(slow.err,
              "tesmora-tables: warning: the slot is 0.5 counts, shorter than one count: use a "
              "faster timer clock or a smaller prescaler\n");
    const std::string header = Header("slow.h");
    EXPECT_NE(header.find("#define SPWMTABLE_TOP 0\n"), std::string::npos);
    EXPECT_NE(header.find(" * Achieved: nothing, the slot is shorter than one count\n"),
              std::string::npos)
        << header;
    EXPECT_EQ(header.find("inf"), std::string::npos) << header;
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
    EXPECT_EQ(r.err, "tesmora-tables: " + table + " is the same file as " + table + "\n");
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

}  // namespace
