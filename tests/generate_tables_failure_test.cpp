// Runs that fail on a value: what the error says and what the two files
// hold afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "generate_tables.h"
#include "run_error.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using tesmora::GenerateTables;
using tesmora::RunError;
using tesmora::testing::Capture;
using tesmora::testing::DecName;
using tesmora::testing::HexName;
using tesmora::testing::ListDirectory;
using tesmora::testing::Outcome;
using tesmora::testing::ReadFile;
using tesmora::testing::TempDir;
using tesmora::testing::WriteFile;

constexpr const char* Header = "SPWMTABLE[]={\r\n";

struct Inputs {
    std::string f, n, udc, usin;
};

void PrintTo(const Inputs& in, std::ostream* os) {
    *os << '"' << in.f << "\" \"" << in.n << "\" \"" << in.udc << "\" \"" << in.usin << '"';
}

class FailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = dir_ / "work";
        fs::create_directory(work_);
    }

    std::function<void()> Job(const Inputs& in) const {
        return [in, dir = work_] { GenerateTables(in.f, in.n, in.udc, in.usin, dir); };
    }

    fs::path Hex() const { return work_ / HexName; }
    fs::path Dec() const { return work_ / DecName; }

    TempDir dir_;
    fs::path work_;
};

// An overflow in any field stops the run before either file is touched.
class OverflowBeforeTheFiles : public FailureTest,
                               public ::testing::WithParamInterface<Inputs> {};

TEST_P(OverflowBeforeTheFiles, EarlierFilesKeepTheirContent) {
    WriteFile(Hex(), "old hex");
    WriteFile(Dec(), "old dec");
    const Outcome o = Capture(Job(GetParam()));
    ASSERT_TRUE(o.failed);
    EXPECT_EQ(o.kind, RunError::Kind::Overflow);
    EXPECT_EQ(o.message, tesmora::DescribeRunError(RunError::Kind::Overflow, "", ""));
    EXPECT_EQ(ReadFile(Hex()), "old hex");
    EXPECT_EQ(ReadFile(Dec()), "old dec");
}

TEST_P(OverflowBeforeTheFiles, NoFileIsCreated) {
    const Outcome o = Capture(Job(GetParam()));
    ASSERT_TRUE(o.failed);
    EXPECT_EQ(o.kind, RunError::Kind::Overflow);
    EXPECT_TRUE(ListDirectory(work_).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverflowBeforeTheFiles,
    ::testing::Values(Inputs{"32768", "200", "300", "220"},
                      Inputs{"50", "32767.5", "300", "220"},
                      Inputs{"50", "200", "-32768.6", "220"},
                      Inputs{"50", "200", "300", "1e400"},
                      Inputs{"50", "-1e400", "300", "220"},
                      Inputs{"99999999999999999999", "200", "300", "220"},
                      // Every text is converted first: no division happens.
                      Inputs{"0", "200", "0", "40000"}));

// Udc or f of zero fails at the first pulse, after the header.
class ArithmeticFaultAfterTheHeader : public FailureTest,
                                      public ::testing::WithParamInterface<Inputs> {};

TEST_P(ArithmeticFaultAfterTheHeader, BothFilesHoldOnlyTheHeader) {
    WriteFile(Hex(), std::string(1000, 'x'));
    const Outcome o = Capture(Job(GetParam()));
    ASSERT_TRUE(o.failed);
    EXPECT_EQ(o.kind, RunError::Kind::ArithmeticFault);
    EXPECT_EQ(o.message, tesmora::DescribeRunError(RunError::Kind::ArithmeticFault, "", ""));
    EXPECT_EQ(ReadFile(Hex()), Header);
    EXPECT_EQ(ReadFile(Dec()), Header);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArithmeticFaultAfterTheHeader,
                         ::testing::Values(Inputs{"0", "200", "300", "220"},
                                           Inputs{"50", "200", "0", "220"},
                                           Inputs{"50", "200", "0", "0"},
                                           Inputs{"0", "1", "0", "0"},
                                           Inputs{"abc", "32767", "300", "220"}));

TEST_F(FailureTest, PulseWidthOverflowKeepsTheEarlierItems) {
    {
        SCOPED_TRACE("third of ten pulses too wide");
        const Outcome o = Capture(Job({"1", "10", "1", "1"}));
        ASSERT_TRUE(o.failed);
        EXPECT_EQ(o.kind, RunError::Kind::Overflow);
        // 7790 and 22606 microseconds, then the third does not fit.
        EXPECT_EQ(ReadFile(Hex()), std::string(Header) + "0x1E6E ,\t0x584E ,\t");
        EXPECT_EQ(ReadFile(Dec()), std::string(Header) + " 7790 ,\t 22606 ,\t");
    }
    {
        SCOPED_TRACE("the only pulse too wide");
        const Outcome o = Capture(Job({"1", "1", "1", "1"}));
        ASSERT_TRUE(o.failed);
        EXPECT_EQ(o.kind, RunError::Kind::Overflow);
        EXPECT_EQ(ReadFile(Hex()), Header);
        EXPECT_EQ(ReadFile(Dec()), Header);
    }
}

}  // namespace
