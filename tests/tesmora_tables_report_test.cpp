// tesmora-tables --report, --plot and --no-files as a process: the table
// files stay byte for byte what they were, a failing run prints no report and
// writes no plot.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "posix_support.h"
#include "run_error.h"
#include "test_support.h"
#include "tesmora_tables_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tesmora::DescribeRunError;
using tesmora::RunError;
using tesmora::testing::DecName;
using tesmora::testing::Golden;
using tesmora::testing::HexName;
using tesmora::testing::ListDirectory;
using tesmora::testing::ProcessResult;
using tesmora::testing::ReadFile;
using tesmora::testing::TempDir;

const fs::path& Program = tesmora::testing::TablesProgram;

using TesmoraTablesReport = tesmora::testing::TesmoraTablesProcess;

TEST_F(TesmoraTablesReport, TableFilesStayByteForByteTheSame) {
    struct Case {
        std::vector<std::string> arguments;
        const char* golden;
    };
    for (const Case& c : {
             Case{{"--report"}, "50_200_300_220"},
             Case{{"--report=json", "50", "3", "300", "220"}, "50_3_300_220"},
             Case{{"--report", "--harmonics", "2001", "--dead-time", "2", "50", "200", "300", "-220"},
                  "50_200_300_-220"},
             Case{{"--plot", "p.svg", "50", "20", "300", "220"}, "50_20_300_220"},
             Case{{"--report=json", "--plot", "p.svg", "-50", "20", "300", "220"}, "50_20_-300_220"},
             Case{{"--report", "50", "0", "300", "220"}, "50_0_300_220"},
         }) {
        std::string trace = "tesmora-tables";
        for (const std::string& a : c.arguments) trace += " " + a;
        SCOPED_TRACE(trace);
        const ProcessResult r = Run(c.arguments);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(ReadFile(dir_ / HexName), Golden(c.golden, "hex"));
        EXPECT_EQ(ReadFile(dir_ / DecName), Golden(c.golden, "dec"));
        fs::remove(dir_ / "p.svg");
    }
}

TEST_F(TesmoraTablesReport, ReportGoesToStdout) {
    const ProcessResult text = Run({"--report"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out.rfind("SPWM 脉宽表报告\n", 0), 0u) << text.out;
    EXPECT_NE(text.out.find("\n  调制比 m = Usin/Udc：0.733333\n"), std::string::npos);

    const ProcessResult j = Run({"--report=json", "--harmonics", "9", "50", "3", "300", "220"});
    EXPECT_EQ(j.exitCode, 0);
    const json parsed = json::parse(j.out);
    EXPECT_EQ(parsed.at("inputs").at("pulses"), 3);
    EXPECT_EQ(parsed.at("thd_bandwidth_order"), 9);
    EXPECT_EQ(parsed.at("harmonics").size(), 4u);
    // The middle width is twice the outer ones: 1167 + 2334 + 1167 us.
    EXPECT_EQ(parsed.at("area").at("table_us"), 1167 + 2334 + 1167);
}

TEST_F(TesmoraTablesReport, AnEvenHarmonicsEndsTheBandOneBelowAndSaysSo) {
    const ProcessResult j = Run({"--no-files", "--report=json", "--harmonics", "10", "50", "20", "300", "220"});
    ASSERT_EQ(j.exitCode, 0) << j.err;
    const json parsed = json::parse(j.out);
    EXPECT_EQ(parsed.at("thd_bandwidth_order"), 9);
    EXPECT_EQ(parsed.at("harmonics").back().at("order"), 9);
    const ProcessResult text = Run({"--no-files", "--report", "--harmonics", "10", "50", "20", "300", "220"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("\n  THD（至 9 次）："), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\n  WTHD（至 9 次）："), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("10 次"), std::string::npos) << text.out;
}

TEST_F(TesmoraTablesReport, NoFilesWritesOnlyThePlot) {
    const ProcessResult json = Run({"--no-files", "--report=json"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_FALSE(json.out.empty());
    EXPECT_TRUE(ListDirectory(dir_.path()).empty());

    const ProcessResult plot = Run({"--no-files", "--plot", "tables.svg", "50", "3", "300", "220"});
    EXPECT_EQ(plot.exitCode, 0);
    EXPECT_EQ(plot.out, "");
    EXPECT_EQ(ListDirectory(dir_.path()), std::vector<fs::path>{"tables.svg"});
    EXPECT_EQ(ReadFile(dir_ / "tables.svg").rfind("<?xml", 0), 0u);
}

TEST_F(TesmoraTablesReport, PlotIsRelativeToTheCurrentDirectoryNotToC) {
    fs::create_directory(dir_ / "out");
    const ProcessResult r = Run({"-C", "out", "--plot", "p.svg"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(fs::exists(dir_ / "p.svg"));
    EXPECT_EQ(ListDirectory(dir_ / "out"), (std::vector<fs::path>{DecName, HexName}));
}

TEST_F(TesmoraTablesReport, FailingRunPrintsNoReportAndWritesNoPlot) {
    struct Case {
        std::vector<std::string> values;
        RunError::Kind kind;
    };
    for (const Case& c : {Case{{"0", "200", "300", "220"}, RunError::Kind::ArithmeticFault},
                          Case{{"50", "32768", "300", "220"}, RunError::Kind::Overflow},
                          Case{{"1", "1", "1", "1"}, RunError::Kind::Overflow}}) {
        for (const char* form : {"--report", "--report=json"}) {
            std::vector<std::string> arguments{form, "--plot", "p.svg"};
            arguments.insert(arguments.end(), c.values.begin(), c.values.end());
            SCOPED_TRACE(std::string(form) + " " + c.values[0] + " " + c.values[1]);
            const ProcessResult r = Run(arguments);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "tesmora-tables: " + DescribeRunError(c.kind, {}, {}) + "\n");
            EXPECT_FALSE(fs::exists(dir_ / "p.svg"));
            // Without --no-files the table files fail as they always did.
            if (c.values[0] == "0") {
                EXPECT_EQ(ReadFile(dir_ / HexName), "SPWMTABLE[]={\r\n");
            }
        }
    }
    const ProcessResult none = Run({"--no-files", "--report", "0", "200", "300", "220"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "");
}

TEST_F(TesmoraTablesReport, PlotThatCannotBeWrittenIsAFileError) {
    const ProcessResult r = Run({"--report", "--plot", "missing/p.svg"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tesmora-tables: " +
                         DescribeRunError(RunError::Kind::FileError, "missing/p.svg",
                                          "No such file or directory") +
                         "\n");
}

TEST_F(TesmoraTablesReport, LostReportIsAFailure) {
    const ProcessResult r = tesmora::testing::RunProcess(
        "/bin/sh", {"-c", "exec \"$0\" --no-files --report >/dev/full", Program.string()},
        dir_.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot write to standard output"), std::string::npos);
}

TEST_F(TesmoraTablesReport, UsageErrorsWriteNothing) {
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    for (const Case& c : std::vector<Case>{
             {{"--no-files"}, "--no-files needs --report, --plot or --header"},
             {{"--report", "--harmonics", "2"}, "--harmonics needs a whole number from 3 to 131069, not '2'"},
             {{"--report", "--dead-time", "-1"}, "--dead-time needs a number of microseconds, 0 or more, not '-1'"},
             {{"--harmonics", "9"}, "--harmonics needs --report or --plot"},
             {{"--report=xml"}, "--report takes text or json, not 'xml'"},
             {{"--plot", "p.svg", "--harmonics", "131070"},
              "--harmonics needs a whole number from 3 to 131069, not '131070'"},
         }) {
        SCOPED_TRACE(c.reason);
        const ProcessResult r = Run(c.arguments);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "tesmora-tables: " + c.reason + " (see tesmora-tables --help)\n");
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(ListDirectory(dir_.path()).empty());
    }
}

}  // namespace
