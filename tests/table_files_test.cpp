// Whole table files, byte for byte, against files worked out independently
// (tests/golden/make_golden.py), and the layout of the largest table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generate_tables.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using tesmora::GenerateTables;
using tesmora::testing::DecName;
using tesmora::testing::Golden;
using tesmora::testing::HexName;
using tesmora::testing::ListDirectory;
using tesmora::testing::ReadFile;
using tesmora::testing::TempDir;
using tesmora::testing::WriteFile;

class TableFilesTest : public ::testing::Test {
protected:
    void Generate(const std::string& f, const std::string& n, const std::string& udc,
                  const std::string& usin) {
        GenerateTables(f, n, udc, usin, dir_.path());
    }
    std::string Hex() const { return ReadFile(dir_ / HexName); }
    std::string Dec() const { return ReadFile(dir_ / DecName); }

    TempDir dir_;
};

struct GoldenCase {
    const char* f;
    const char* n;
    const char* udc;
    const char* usin;
    const char* golden;
};

void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << '"' << c.f << "\" \"" << c.n << "\" \"" << c.udc << "\" \"" << c.usin << "\" -> "
        << c.golden;
}

class GoldenFiles : public TableFilesTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenFiles, BothFilesByteForByte) {
    const GoldenCase& c = GetParam();
    Generate(c.f, c.n, c.udc, c.usin);
    EXPECT_EQ(ListDirectory(dir_.path()), (std::vector<fs::path>{DecName, HexName}));
    EXPECT_EQ(Hex(), Golden(c.golden, "hex"));
    EXPECT_EQ(Dec(), Golden(c.golden, "dec"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoldenFiles,
    ::testing::Values(
        GoldenCase{"50", "200", "300", "220", "50_200_300_220"},
        GoldenCase{"50", "0", "300", "220", "50_0_300_220"},
        GoldenCase{"50", "3", "300", "220", "50_3_300_220"},
        GoldenCase{"50", "10", "300", "220", "50_10_300_220"},
        GoldenCase{"50", "11", "300", "220", "50_11_300_220"},
        GoldenCase{"50", "20", "300", "220", "50_20_300_220"},
        GoldenCase{"50", "38", "300", "220", "50_38_300_220"},
        GoldenCase{"50", "39", "300", "220", "50_39_300_220"},
        GoldenCase{"10", "39", "300", "220", "10_39_300_220"},
        GoldenCase{"50", "20", "300", "0", "50_20_300_0"},
        GoldenCase{"50", "200", "300", "-220", "50_200_300_-220"},
        GoldenCase{"10", "200", "3", "311", "10_200_3_311"},
        GoldenCase{"50", "20", "-300", "220", "50_20_-300_220"},
        // A negative frequency negates the widths just as a negative Udc does.
        GoldenCase{"-50", "20", "300", "220", "50_20_-300_220"},
        // How the texts are read.
        GoldenCase{"50", "2.5", "300", "220", "50_2_300_220"},
        GoldenCase{"50", "3.5", "300", "220", "50_4_300_220"},
        GoldenCase{"50", "38.5", "300", "220", "50_38_300_220"},
        GoldenCase{"50.4", "3.9e1", "299.5", "220.49", "50_39_300_220"},
        GoldenCase{"  50Hz", "20 pulses", "300V", "220V", "50_20_300_220"},
        GoldenCase{"50", "-.5", "300", "-220.5", "50_0_300_220"},
        // No pulses: nothing is divided, so a zero frequency or Udc is fine.
        GoldenCase{"50", "-5", "300", "220", "50_0_300_220"},
        GoldenCase{"50", "abc", "300", "220", "50_0_300_220"},
        GoldenCase{"0", "0", "0", "0", "50_0_300_220"},
        GoldenCase{"", "", "", "", "50_0_300_220"}));

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// Splits a row into its items; each is followed by the separator, the last
// item of the table by a TAB alone.
std::vector<std::string> SplitItems(const std::string& row, const std::string& separator) {
    std::vector<std::string> items;
    std::size_t pos = 0;
    while (pos < row.size()) {
        std::size_t end = row.find(separator, pos);
        if (end == std::string::npos) {
            items.push_back(row.substr(pos));
            break;
        }
        items.push_back(row.substr(pos, end - pos));
        pos = end + separator.size();
    }
    return items;
}

TEST_F(TableFilesTest, LargestTableHasEveryItemAndTheClosingLines) {
    Generate("1", "32767", "1", "220");
    const std::vector<std::string> hex = SplitLines(Hex());
    const std::vector<std::string> dec = SplitLines(Dec());
    // The header, 3277 rows (3276 of ten and one of seven), three closing lines.
    ASSERT_EQ(hex.size(), 1u + 3277u + 3u);
    ASSERT_EQ(dec.size(), hex.size());
    EXPECT_EQ(hex.front(), "SPWMTABLE[]={");
    EXPECT_EQ(dec.front(), "SPWMTABLE[]={");
    for (const auto* lines : {&hex, &dec}) {
        EXPECT_EQ((*lines)[3278].substr(0, 4), "};//");
        EXPECT_EQ((*lines)[3280], "//------------------------------------------------------");
    }

    std::vector<int> hexWidths;
    std::vector<int> decWidths;
    for (std::size_t row = 1; row <= 3277; ++row) {
        const bool lastRow = row == 3277;
        const std::size_t count = lastRow ? 7 : 10;
        const std::string& hexRow = hex[row];
        const std::string& decRow = dec[row];
        ASSERT_FALSE(hexRow.empty());
        ASSERT_EQ(hexRow.back(), '\t') << "row " << row;
        ASSERT_EQ(decRow.back(), '\t') << "row " << row;
        std::vector<std::string> hexItems = SplitItems(hexRow, " ,\t");
        std::vector<std::string> decItems = SplitItems(decRow, ",\t");
        ASSERT_EQ(hexItems.size(), count) << "row " << row;
        ASSERT_EQ(decItems.size(), count) << "row " << row;
        if (lastRow) {
            // The last item ends with a TAB only.
            ASSERT_EQ(hexItems.back().back(), '\t');
            ASSERT_EQ(decItems.back().back(), '\t');
            hexItems.back().pop_back();
            decItems.back().pop_back();
        }
        for (std::size_t k = 0; k < count; ++k) {
            const std::string& h = hexItems[k];
            const std::string& d = decItems[k];
            ASSERT_EQ(h.substr(0, 2), "0x") << h;
            const int value = std::stoi(h.substr(2), nullptr, 16);
            // Widths below 16 get one zero, the others none (39 pulses or more).
            ASSERT_EQ(h.size(), 2u + (value < 256 ? 2u : value < 4096 ? 3u : 4u))
                << h;
            ASSERT_EQ(d.front(), ' ') << d;
            ASSERT_EQ(d.back(), ' ') << d;
            hexWidths.push_back(value);
            decWidths.push_back(std::stoi(d));
        }
    }
    ASSERT_EQ(hexWidths.size(), 32767u);
    EXPECT_EQ(hexWidths, decWidths);
    // Spot values worked out separately from the formula.
    EXPECT_EQ(decWidths[0], 0);
    EXPECT_EQ(decWidths[2], 1);
    EXPECT_EQ(decWidths[99], 32);
    EXPECT_EQ(decWidths[999], 321);
    EXPECT_EQ(decWidths[16383], 3357);
    EXPECT_EQ(decWidths[32766], 0);
}

TEST_F(TableFilesTest, SecondRunReplacesBothFiles) {
    WriteFile(dir_ / HexName, std::string(100000, 'x'));
    Generate("50", "200", "300", "220");
    Generate("50", "3", "300", "220");
    EXPECT_EQ(Hex(), Golden("50_3_300_220", "hex"));
    EXPECT_EQ(Dec(), Golden("50_3_300_220", "dec"));
    Generate("50", "0", "300", "220");
    EXPECT_EQ(Hex(), Golden("50_0_300_220", "hex"));
    EXPECT_EQ(Dec(), Golden("50_0_300_220", "dec"));
}

TEST_F(TableFilesTest, WithoutADirectoryTheFilesGoToTheCurrentOne) {
    const fs::path saved = fs::current_path();
    fs::current_path(dir_.path());
    GenerateTables("50", "3", "300", "220");
    fs::current_path(saved);
    EXPECT_EQ(Hex(), Golden("50_3_300_220", "hex"));
    EXPECT_EQ(Dec(), Golden("50_3_300_220", "dec"));
}

}  // namespace
