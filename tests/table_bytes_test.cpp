// The two table files made in memory: the golden files byte for byte
// (tests/golden, worked out by tests/golden/make_golden.py), what a failed
// run leaves, and their writing into the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "generate_tables.h"
#include "pulse_record.h"
#include "table_bytes.h"
#include "test_support.h"

namespace {

using tesmora::RunError;
using tesmora::TableBytes;
using tesmora::testing::Capture;
using tesmora::testing::DecName;
using tesmora::testing::Golden;
using tesmora::testing::HexName;
using tesmora::testing::ListDirectory;
using tesmora::testing::ReadFile;
using tesmora::testing::TempDir;
using tesmora::testing::WriteFile;

// The same inputs through the run and through a record of its pulses.
TEST(TableBytes, AreTheGoldenFilesByEitherRoute) {
    struct Case {
        std::vector<std::string> texts;
        const char* golden;
    };
    const Case cases[] = {
        {{"50", "0", "300", "220"}, "50_0_300_220"},    // no pulses: the header and closing lines
        {{"50", "3", "300", "220"}, "50_3_300_220"},    // the widest padding
        {{"50", "10", "300", "220"}, "50_10_300_220"},  // one full row
        {{"50", "11", "300", "220"}, "50_11_300_220"},  // a row of one
        {{"50", "38", "300", "220"}, "50_38_300_220"},  // the last table padded wide
        {{"50", "39", "300", "220"}, "50_39_300_220"},
        {{"50", "200", "300", "-220"}, "50_200_300_-220"},  // negative widths
        {{"50", "20", "-300", "220"}, "50_20_-300_220"},    // the longest items, "0x00FFE3 ,\t"
        {{"10", "200", "3", "311"}, "10_200_3_311"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        const auto& v = c.texts;
        TableBytes made;
        tesmora::PulseRecord record(false);
        tesmora::MakeTableBytes(v[0], v[1], v[2], v[3], made, &record);
        EXPECT_EQ(made.hexadecimal, Golden(c.golden, "hex"));
        EXPECT_EQ(made.decimal, Golden(c.golden, "dec"));
        const TableBytes recorded = tesmora::TableBytesOf(record.Inputs(), record.Widths());
        EXPECT_EQ(recorded.hexadecimal, made.hexadecimal);
        EXPECT_EQ(recorded.decimal, made.decimal);
    }
}

// The largest table, whose layout table_files_test.cpp checks item by item
// in the files, is the same in memory.
TEST(TableBytes, TheLargestTableIsTheFilesByteForByte) {
    TempDir dir;
    tesmora::GenerateTables("1", "32767", "1", "220", dir.path());
    TableBytes made;
    tesmora::MakeTableBytes("1", "32767", "1", "220", made);
    EXPECT_EQ(made.hexadecimal, ReadFile(dir / HexName));
    EXPECT_EQ(made.decimal, ReadFile(dir / DecName));
}

// A run that fails leaves in memory what the files written pulse by pulse
// keep: nothing before the inputs are read, the header and the pulses
// before the failure after.
TEST(TableBytes, AFailedRunLeavesWhatTheFilesWouldHold) {
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        RunError::Kind kind;
        bool started;
    };
    // 1 Hz and 10 pulses: slots of 50 ms, and the fifth width, about 36 ms,
    // is the first past 32767 us.
    const Case cases[] = {
        {"an input past 16 bits", {"50", "32768", "300", "220"}, RunError::Kind::Overflow, false},
        {"a division by zero", {"0", "200", "300", "220"}, RunError::Kind::ArithmeticFault, true},
        {"a width past 16 bits", {"1", "10", "300", "220"}, RunError::Kind::Overflow, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto& v = c.texts;
        TableBytes made;
        made.hexadecimal = "from before";
        const auto outcome = Capture([&] { tesmora::MakeTableBytes(v[0], v[1], v[2], v[3], made); });
        ASSERT_TRUE(outcome.failed);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(made.Started(), c.started);
        if (!c.started) {
            EXPECT_EQ(made.hexadecimal, "");
            EXPECT_EQ(made.decimal, "");
            continue;
        }
        TempDir dir;
        EXPECT_TRUE(Capture([&] { tesmora::GenerateTables(v[0], v[1], v[2], v[3], dir.path()); }).failed);
        EXPECT_EQ(made.hexadecimal, ReadFile(dir / HexName));
        EXPECT_EQ(made.decimal, ReadFile(dir / DecName));
        EXPECT_EQ(made.hexadecimal.view().rfind("SPWMTABLE[]={\r\n", 0), 0u);
        EXPECT_EQ(made.decimal.view().find("};"), std::string::npos);
    }
    TableBytes made;
    Capture([&] { tesmora::MakeTableBytes("0", "200", "300", "220", made); });
    EXPECT_EQ(made.hexadecimal, "SPWMTABLE[]={\r\n");
    EXPECT_EQ(made.decimal, "SPWMTABLE[]={\r\n");
    Capture([&] { tesmora::MakeTableBytes("1", "10", "300", "220", made); });
    // The four widths that fit, in the first row, each with its separator.
    const std::string items(made.decimal.view().substr(std::string_view("SPWMTABLE[]={\r\n").size()));
    EXPECT_EQ(std::count(items.begin(), items.end(), ','), 4);
    EXPECT_EQ(items.find('\r'), std::string::npos);
    EXPECT_TRUE(items.ends_with(",\t"));
}

TEST(WriteTableBytes, ReplacesBothFilesWholeAndTouchesNoneForARunThatNeverStarted) {
    TempDir dir;
    WriteFile(dir / HexName, std::string(100000, 'h'));
    WriteFile(dir / DecName, std::string(100000, 'd'));
    tesmora::WriteTableBytes(TableBytes{}, dir.path());
    EXPECT_EQ(ReadFile(dir / HexName), std::string(100000, 'h'));
    EXPECT_EQ(ReadFile(dir / DecName), std::string(100000, 'd'));

    TableBytes made;
    tesmora::MakeTableBytes("50", "3", "300", "220", made);
    bool unlocked = true;
    tesmora::WriteTableBytes(made, dir.path(), &unlocked);
    EXPECT_EQ(ReadFile(dir / HexName), Golden("50_3_300_220", "hex"));
    EXPECT_EQ(ReadFile(dir / DecName), Golden("50_3_300_220", "dec"));
    EXPECT_FALSE(unlocked);
    EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::filesystem::path>{DecName, HexName}));
}

TEST(WriteTableBytes, AMissingFolderIsTheHexadecimalFilesError) {
    TempDir dir;
    TableBytes made;
    tesmora::MakeTableBytes("50", "3", "300", "220", made);
    const auto outcome = Capture([&] { tesmora::WriteTableBytes(made, dir / "missing"); });
    ASSERT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.kind, RunError::Kind::FileError);
    const std::u8string name = (dir / "missing" / HexName).u8string();
    EXPECT_EQ(outcome.fileName, std::string(name.begin(), name.end()));
}

}  // namespace
