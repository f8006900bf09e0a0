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

}  // namespace
