// The header and the plot may not land on the table files or on each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "command_line.h"
#include "output_paths.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using tesmora::CommandLine;
using tesmora::OutputPathClash;
using tesmora::testing::DecName;
using tesmora::testing::HexName;
using tesmora::testing::TempDir;

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

TEST(OutputPathClash, TablesHeaderAndPlotAreKeptApart) {
    TempDir dir;
    fs::create_directory(dir / "out");
    const std::string root = Utf8(dir.path());
    struct Case {
        std::string directory;
        bool writeFiles;
        std::string header;
        std::string plot;
        bool clashes;
    };
    const Case cases[] = {
        {root, true, Utf8(dir / HexName), "", true},
        {root, true, "", Utf8(dir / DecName), true},
        {root, true, Utf8(dir / "out" / ".." / DecName), "", true},
        {root + "/out", true, Utf8(dir / "out" / HexName), "", true},
        {root, true, Utf8(dir / "t.h"), Utf8(dir / "out" / ".." / "t.h"), true},
        // Not written, or written elsewhere: no clash.
        {root, false, Utf8(dir / HexName), "", false},
        {root + "/out", true, Utf8(dir / HexName), "", false},
        {root, true, Utf8(dir / "t.h"), Utf8(dir / "t.svg"), false},
        {root, true, "", "", false},
    };
    for (const Case& c : cases) {
        CommandLine command;
        command.directory = c.directory;
        command.writeFiles = c.writeFiles;
        command.header.path = c.header;
        command.report.plotPath = c.plot;
        const std::string clash = OutputPathClash(command);
        EXPECT_EQ(!clash.empty(), c.clashes) << c.header << " | " << c.plot << ": " << clash;
    }
}

TEST(OutputPathClash, TheMessageNamesBothOptionsOrTheTableFile) {
    TempDir dir;
    CommandLine command;
    command.directory = Utf8(dir.path());
    command.header.path = Utf8(dir / "p");
    command.report.plotPath = Utf8(dir / "." / "p");
    EXPECT_EQ(OutputPathClash(command), "--plot and --header name the same file " + Utf8(dir / "." / "p"));
    command.report.plotPath = Utf8(dir / DecName);
    EXPECT_EQ(OutputPathClash(command), "--plot names a table file, " + Utf8(dir / DecName));
}

#ifndef _WIN32
TEST(OutputPathClash, ALinkToATableFileClashes) {
    TempDir dir;
    tesmora::testing::WriteFile(dir / HexName, "from an earlier run");
    fs::create_symlink(dir / HexName, dir / "link.h");
    CommandLine command;
    command.directory = Utf8(dir.path());
    command.header.path = Utf8(dir / "link.h");
    EXPECT_NE(OutputPathClash(command), "");
}
#endif

}  // namespace
