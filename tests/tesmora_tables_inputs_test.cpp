// What tesmora-tables makes of its inputs as a process: no input taken
// silently, a family checked before its first byte, a run short of memory
// going on with fewer threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "posix_support.h"
#include "test_support.h"
#include "tesmora_tables_process.h"

namespace {

namespace fs = std::filesystem;
using tesmora::testing::ListDirectory;
using tesmora::testing::ProcessResult;
using tesmora::testing::ReadFile;
using tesmora::testing::RunProcess;
using tesmora::testing::TablesProgram;

using TesmoraTablesInputs = tesmora::testing::TesmoraTablesProcess;

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A family whose tables cannot all be made stops as one table would, before
// anything is on stdout or in a file.
TEST_F(TesmoraTablesInputs, AFamilyIsRefusedAsItsTableAloneIsBeforeItsFirstByte) {
    const std::string threeLegs =
        "tesmora-tables: --dead-time follows three legs that are one table a third of the period apart: at "
        "N = 7 each leg has a table of its own, which it does not model; N = 6 does (see tesmora-tables --help)\n";
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--report=json", "--load", "R=1,L=1000", "--dead-time", "1", "--modulation", "three-phase"}, threeLegs},
        {{"--report", "--dead-time", "1", "--modulation", "three-phase"}, threeLegs},
        {{"--report=json", "--header", "h.h", "--dead-time", "1", "--modulation", "three-phase"}, threeLegs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        const ProcessResult alone = Run(With(c.arguments, {"50", "7", "300", "220"}));
        EXPECT_EQ(alone.exitCode, 2);
        EXPECT_EQ(alone.err, c.err);
        const ProcessResult family = Run(With(c.arguments, {"--usin-list", "0,1,220", "50", "7", "300", "220"}));
        EXPECT_EQ(family.exitCode, 2);
        EXPECT_EQ(family.out, "");
        EXPECT_EQ(family.err, c.err);
        EXPECT_TRUE(ListDirectory(dir_.path()).empty());
    }
}

// Under an address-space limit (ulimit -v) a family on many cores makes the
// same bytes as on one core, with fewer threads rather than a failure.
TEST_F(TesmoraTablesInputs, AFamilyShortOfAddressSpaceGoesOnWithFewerThreads) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime needs more address space than any limit here";
#endif
    const std::vector<std::string> family{"--header", "h.h", "--report=json", "--plot", "p.svg",
                                          "--harmonics", "2001", "--usin-steps", "1:200:1", "--timer-clock",
                                          "72e6", "--no-files", "50", "2000", "1000", "220"};
    const ProcessResult unlimited = Run(family);
    ASSERT_EQ(unlimited.exitCode, 0) << unlimited.err;
    const std::string header = ReadFile(dir_.path() / "h.h");
    const std::string plot = ReadFile(dir_.path() / "p.svg");
    for (const char* kib : {"32768", "98304", "163840"}) {
        SCOPED_TRACE(kib);
        fs::remove(dir_.path() / "h.h");
        fs::remove(dir_.path() / "p.svg");
        const ProcessResult limited = RunProcess(
            "/bin/sh", With({"-c", std::string("ulimit -v ") + kib + " && exec \"$0\" \"$@\"", TablesProgram.string()}, family),
            dir_.path());
        EXPECT_EQ(limited.exitCode, 0);
        EXPECT_EQ(limited.err, unlimited.err);
        EXPECT_EQ(limited.out, unlimited.out);
        EXPECT_EQ(ReadFile(dir_.path() / "h.h"), header);
        EXPECT_EQ(ReadFile(dir_.path() / "p.svg"), plot);
    }
}

}  // namespace
