// tesmora-tables run as a process: exit status, what it prints, where the
// files go.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <thread>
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

class TesmoraTables : public tesmora::testing::TesmoraTablesProcess {
protected:
    void ExpectGolden(const fs::path& directory, const std::string& golden) {
        EXPECT_EQ(ReadFile(directory / HexName), Golden(golden, "hex"));
        EXPECT_EQ(ReadFile(directory / DecName), Golden(golden, "dec"));
    }
    // One line: the reason and where to read more, not the whole help.
    void ExpectUsageError(const ProcessResult& r, const std::string& reason) {
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "tesmora-tables: " + reason + " (see tesmora-tables --help)\n");
    }
};

TEST_F(TesmoraTables, NoValuesWriteTheDefaultsIntoTheCurrentDirectory) {
    const ProcessResult r = Run({});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ListDirectory(dir_.path()), (std::vector<fs::path>{DecName, HexName}));
    ExpectGolden(dir_.path(), "50_200_300_220");
}

TEST_F(TesmoraTables, FourValues) {
    struct Case {
        std::vector<std::string> arguments;
        const char* golden;
        long warnings = 0;  // lines on stderr: a value read otherwise than typed, over-modulation
    };
    for (const Case& c : {
             Case{{"50", "3", "300", "220"}, "50_3_300_220"},
             Case{{"50", "20", "300", "220V"}, "50_20_300_220", 1},
             // Negative values are values, with or without "--".
             Case{{"50", "200", "300", "-220"}, "50_200_300_-220"},
             Case{{"-50", "20", "300", "220"}, "50_20_-300_220"},
             Case{{"--", "50", "20", "-300", "220"}, "50_20_-300_220"},
             Case{{"50", "20", "300", "-.5"}, "50_20_300_0", 1},
             Case{{"50", "", "300", "220"}, "50_0_300_220", 1},
             Case{{"10", "11", "152", "272"}, "10_11_152_272", 1},  // pulse 4 = 6819, pulse 8 = 6820
         }) {
        std::string trace = "tesmora-tables";
        for (const std::string& a : c.arguments) trace += " '" + a + "'";
        SCOPED_TRACE(trace);
        const ProcessResult r = Run(c.arguments);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, "");
        // Their wording is the inputs test's.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.warnings) << r.err;
        for (std::size_t at = 0; at < r.err.size(); at = r.err.find('\n', at) + 1) {
            EXPECT_EQ(r.err.compare(at, std::string("tesmora-tables: 警告：").size(), "tesmora-tables: 警告："), 0)
                << r.err;
        }
        ExpectGolden(dir_.path(), c.golden);
    }
}

TEST_F(TesmoraTables, DirectoryOption) {
    const fs::path out = dir_ / "out dir";
    fs::create_directory(out);
    for (const char* option : {"-C", "--directory"}) {
        SCOPED_TRACE(option);
        fs::remove(out / HexName);
        fs::remove(out / DecName);
        const ProcessResult r = Run({option, out.string(), "50", "11", "300", "220"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        ExpectGolden(out, "50_11_300_220");
        EXPECT_EQ(ListDirectory(dir_.path()), std::vector<fs::path>{"out dir"});
    }
    // A relative directory is taken from the current one.
    const ProcessResult r = Run({"-C", "out dir", "50", "3", "300", "220"});
    EXPECT_EQ(r.exitCode, 0);
    ExpectGolden(out, "50_3_300_220");
}

TEST_F(TesmoraTables, WrongCountsOrOptionsWriteNothing) {
    WriteFile(dir_ / HexName, "old hex");
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    for (const Case& c : std::vector<Case>{
             {{"50"}, "expected 4 values, got 1"},
             {{"50", "200", "300"}, "expected 4 values, got 3"},
             {{"50", "200", "300", "220", "1"}, "expected 4 values, got 5"},
             {{"-x"}, "unknown option -x"},
             {{"--frobnicate", "50", "200", "300", "220"}, "unknown option --frobnicate"},
             {{"-C"}, "-C needs a value"},
         }) {
        SCOPED_TRACE(c.reason);
        ExpectUsageError(Run(c.arguments), c.reason);
        EXPECT_EQ(ListDirectory(dir_.path()), std::vector<fs::path>{HexName});
        EXPECT_EQ(ReadFile(dir_ / HexName), "old hex");
    }
}

TEST_F(TesmoraTables, EveryErrorIsOneLineThatSaysWhatIsWrong) {
    fs::create_directory(dir_ / "adir");
    fs::create_directory(dir_ / "x\ny");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string line;  // after "tesmora-tables: "
    };
    const std::string help = " (see tesmora-tables --help)";
    for (const Case& c : {
             // Line ends and control characters in echoed arguments as escapes.
             Case{{"--header", "t.h", "--name", "A\nB"}, 2,
                  "--name: 'A\\nB' is not a C identifier" + help},
             Case{{"--fr\x1b[2Job"}, 2, "unknown option --fr\\x1B[2Job" + help},
             // C1 controls, bidirectional controls and separators as their bytes;
             // other UTF-8 as it is.
             Case{{"--fr\xc2\x9b" "2J"}, 2, "unknown option --fr\\xC2\\x9B2J" + help},
             Case{{"--header", "t.h", "--name", "A\u202eB\u2066C"}, 2,
                  "--name: 'A\\xE2\\x80\\xAEB\\xE2\\x81\\xA6C' is not a C identifier" + help},
             Case{{"--header", "t.h", "--name", "A\u2028B\u2029"}, 2,
                  "--name: 'A\\xE2\\x80\\xA8B\\xE2\\x80\\xA9' is not a C identifier" + help},
             Case{{"--header", "t.h", "--name", "\u8868\u2030"}, 2,
                  "--name: '\u8868\u2030' is not a C identifier" + help},
             Case{{"50", "200", "300", "220", "\r\t"}, 2, "expected 4 values, got 5" + help},
             Case{{"--header", "t.h", "--qualifier", "static\nint x;"}, 2,
                  "--qualifier takes words (static, const, PROGMEM ...) and __attribute__((...)), "
                  "not 'static\\nint x;': a control or non-ASCII character" + help},
             // A directory where a file is wanted says so.
             Case{{"--no-files", "--header", "adir/"}, 2, "--header adir/: names a directory, not a file" + help},
             Case{{"--no-files", "--plot", "adir/.."}, 2, "--plot adir/..: names a directory, not a file" + help},
             Case{{"--no-files", "--modulation", "bipolar", "--csv", "adir/x/"}, 2,
                  "--csv adir/x/: names a directory, not a file" + help},
             // Each output once.
             Case{{"--no-files", "--header", "a.h", "--header", "b.h"}, 2,
                  "--header is given twice: a run makes each output once" + help},
             Case{{"--no-files", "--report", "--plot", "a.svg", "--plot=b.svg"}, 2,
                  "--plot is given twice: a run makes each output once" + help},
             Case{{"--report", "--report=json"}, 2, "--report is given twice: a run makes each output once" + help},
             Case{{"-C", "adir", "--directory", "adir"}, 2,
                  "--directory is given twice: a run makes each output once" + help},
             Case{{"--modulation", "bipolar", "--csv", "a.csv", "--csv", "b.csv"}, 2,
                  "--csv is given twice: a run makes each output once" + help},
             // Counts too large to write, said as such.
             Case{{"--no-files", "--report", "--usin-steps", "1:2:4.9e-324"}, 2,
                  "a family has at most 1000 tables, not more than can be counted" + help},
             Case{{"--no-files", "--report", "--usin-steps", "0:1e300:1e280"}, 2,
                  "a family has at most 1000 tables, not about 1e+20" + help},
             Case{{"--no-files", "--report", "--usin-steps", "0:2000:1"}, 2,
                  "a family has at most 1000 tables, not 2001" + help},
             Case{{"--no-files", "--header", "t.h", "--timer-clock", "72e6", "--prescaler", "1e-310"}, 2,
                  "--prescaler is too small for --timer-clock: the timer would count faster than any "
                  "number holds; use a larger prescaler" + help},
             // What a compiler would refuse, or what would act on its own.
             Case{{"--no-files", "--header", "t.h", "--name", "main"}, 2,
                  "--name: 'main' is the program's entry point, not a name for an array" + help},
             Case{{"--no-files", "--header", "t.h", "--qualifier",
                   "static const __attribute__((_Pragma(\"GCC poison memcpy\") unused))"}, 2,
                  "--qualifier takes words (static, const, PROGMEM ...) and __attribute__((...)), not "
                  "'static const __attribute__((_Pragma(\"GCC poison memcpy\") unused))': _Pragma (a "
                  "pragma would act on every file that includes the header)" + help},
             // A clash names both options.
             Case{{"--no-files", "--plot", "p", "--header", "p"}, 2, "--plot and --header name the same file p"},
             Case{{"--no-files", "--plot", "p", "--header", "./p"}, 2, "--plot and --header name the same file p"},
             // A run error with a line end in its path.
             Case{{"--no-files", "--header", "x\ny/missing/h.h"}, 1,
                  DescribeRunError(RunError::Kind::FileError, "x\\ny/missing/h.h", "No such file or directory")},
             Case{{"--no-files", "--modulation", "bipolar", "--csv", "x\ny/missing/c.csv"}, 1,
                  DescribeRunError(RunError::Kind::FileError, "x\\ny/missing/c.csv", "No such file or directory")},
             Case{{"--no-files", "--header", "x\ny/missing/h.h", "--usin-list", "100,200"}, 1,
                  DescribeRunError(RunError::Kind::FileError, "x\\ny/missing/h.h", "No such file or directory")},
         }) {
        SCOPED_TRACE(c.line);
        const ProcessResult r = Run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "tesmora-tables: " + c.line + "\n");
    }
    EXPECT_EQ(ListDirectory(dir_.path()), (std::vector<fs::path>{"adir", "x\ny"}));
}

TEST_F(TesmoraTables, HelpAndVersion) {
    for (const char* option : {"-h", "--help"}) {
        SCOPED_TRACE(option);
        const ProcessResult r = Run({option});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.rfind("Usage: tesmora-tables", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
    const ProcessResult r = Run({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "tesmora-tables " TESMORA_EXPECTED_VERSION "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(ListDirectory(dir_.path()).empty());
}

TEST_F(TesmoraTables, OutputThatCannotBeWrittenIsAFailure) {
    // A help text that was lost must not be reported as success.
    const ProcessResult r = tesmora::testing::RunProcess(
        "/bin/sh", {"-c", "exec \"$0\" --help >/dev/full", Program.string()}, dir_.path());
    EXPECT_NE(r.exitCode, 0);
}

std::string ErrorLine(RunError::Kind kind, const std::string& fileName = {},
                      const std::string& reason = {}) {
    return "tesmora-tables: " + DescribeRunError(kind, fileName, reason) + "\n";
}

TEST_F(TesmoraTables, RunErrorsExitWithOneAndOneLine) {
    {
        SCOPED_TRACE("overflow");
        WriteFile(dir_ / HexName, "old hex");
        const ProcessResult r = Run({"50", "32768", "300", "220"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, ErrorLine(RunError::Kind::Overflow));
        EXPECT_EQ(ReadFile(dir_ / HexName), "old hex");
        EXPECT_FALSE(fs::exists(dir_ / DecName));
    }
    {
        SCOPED_TRACE("division by zero");
        const ProcessResult r = Run({"0", "200", "300", "220"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, ErrorLine(RunError::Kind::ArithmeticFault));
        EXPECT_EQ(ReadFile(dir_ / HexName), "SPWMTABLE[]={\r\n");
        EXPECT_EQ(ReadFile(dir_ / DecName), "SPWMTABLE[]={\r\n");
    }
    {
        SCOPED_TRACE("missing directory");
        const fs::path missing = dir_ / "missing";
        const ProcessResult r = Run({"-C", missing.string()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, ErrorLine(RunError::Kind::FileError, (missing / HexName).string(),
                                   "No such file or directory"));
    }
}

TEST_F(TesmoraTables, FullDisk) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const fs::path out = dir_ / "out";
    fs::create_directory(out);
    fs::create_symlink("/dev/full", out / DecName);
    const ProcessResult r = Run({"-C", out.string(), "50", "3", "300", "220"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, ErrorLine(RunError::Kind::FileError, (out / DecName).string(),
                               "No space left on device"));
    EXPECT_EQ(ReadFile(out / HexName), Golden("50_3_300_220", "hex"));
}

TEST_F(TesmoraTables, UnwritableDirectory) {
    // As root this runs as an unprivileged user, from a copy of the program
    // that such a user can reach.
    const fs::path bin = dir_ / "bin";
    fs::create_directory(bin);
    fs::copy_file(Program, bin / "tesmora-tables");
    fs::permissions(bin / "tesmora-tables", fs::perms(0755));
    const fs::path out = dir_ / "out";
    fs::create_directory(out);
    tesmora::testing::GiveToUnprivileged(out);
    fs::permissions(out, fs::perms(0555));

    const ProcessResult r = tesmora::testing::RunProcess(
        bin / "tesmora-tables", {"-C", out.string()}, dir_.path(), /*unprivileged=*/true);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, ErrorLine(RunError::Kind::FileError, (out / HexName).string(),
                               "Permission denied"));
    fs::permissions(out, fs::perms(0755));
    EXPECT_TRUE(ListDirectory(out).empty());
}

// A file-size limit (ulimit -f) stops the run with the usual file error
// instead of killing the process without a word.
TEST_F(TesmoraTables, FileSizeLimit) {
    const ProcessResult r = tesmora::testing::RunProcess(
        Program, {"50", "32767", "300", "220"}, dir_.path(), false, /*fileSizeLimit=*/100000);
    EXPECT_EQ(r.exitCode, 1) << "killed by a signal?";
    EXPECT_EQ(r.out, "");
    // The hexadecimal file is the larger one, so it reaches the limit first.
    EXPECT_EQ(r.err, ErrorLine(RunError::Kind::FileError, HexName.string(), "File too large"));
    EXPECT_EQ(fs::file_size(dir_ / HexName), 100000u);
    EXPECT_EQ(ReadFile(dir_ / DecName).find("};"), std::string::npos);
}

// Parallel builds calling tesmora-tables -C on one folder: every run works,
// and the files end as the whole output of one of them.
TEST_F(TesmoraTables, ParallelRunsIntoOneDirectory) {
    const std::vector<std::vector<std::string>> inputs = {
        {"50", "32767", "300", "220"}, {"60", "20000", "310", "-200"},
        {"50", "12345", "12", "5"},    {"50", "200", "300", "220"},
        {"50", "3", "300", "220"},     {"50", "0", "300", "220"},
    };
    // Each run's files on its own, to compare with.
    std::vector<std::pair<std::string, std::string>> alone;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const fs::path own = dir_ / ("alone-" + std::to_string(k));
        fs::create_directory(own);
        std::vector<std::string> arguments{"-C", own.string()};
        arguments.insert(arguments.end(), inputs[k].begin(), inputs[k].end());
        ASSERT_EQ(Run(arguments).exitCode, 0);
        alone.emplace_back(ReadFile(own / HexName), ReadFile(own / DecName));
    }
    const fs::path shared = dir_ / "shared";
    fs::create_directory(shared);
    constexpr std::size_t Processes = 24;
    std::vector<ProcessResult> results(Processes);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < Processes; ++k) {
        threads.emplace_back([&, k] {
            std::vector<std::string> arguments{"-C", shared.string()};
            const auto& values = inputs[k % inputs.size()];
            arguments.insert(arguments.end(), values.begin(), values.end());
            results[k] = Run(arguments);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t k = 0; k < Processes; ++k) {
        const ProcessResult& r = results[k];
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The first three have slots under 1 us with widths that all round to 0, and say so.
        const bool zeros = k % inputs.size() < 3;
        EXPECT_EQ(r.err.find("tesmora-tables: 警告：所有脉宽都是0 us") == 0, zeros) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), zeros ? 1 : 0) << r.err;
    }
    const std::string hex = ReadFile(shared / HexName);
    const std::string dec = ReadFile(shared / DecName);
    bool found = false;
    for (const auto& [aloneHex, aloneDec] : alone) {
        if (hex != aloneHex) continue;
        found = true;
        EXPECT_TRUE(dec == aloneDec) << "the decimal file is from another run";
    }
    EXPECT_TRUE(found) << "the hexadecimal file is no single run's output";
}

}  // namespace
