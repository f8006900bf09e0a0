// What tesmora-tables writes to, as a process: the header and the plot never
// take the place of what is not a regular file, follow a link to one, and are
// put in place only after everything else went through; a table name that
// is a FIFO fails at once; a file system without locks is named once.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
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
using tesmora::testing::IsRoot;
using tesmora::testing::ListDirectory;
using tesmora::testing::ProcessResult;
using tesmora::testing::ReadFile;
using tesmora::testing::WriteFile;

const fs::path& Program = tesmora::testing::TablesProgram;

class TesmoraTablesOutputs : public tesmora::testing::TesmoraTablesProcess {
protected:
    void TearDown() override {
        if (socket_ >= 0) ::close(socket_);
    }
    // tesmora-tables through the shell, for redirections and the environment.
    ProcessResult Shell(const std::string& script, const std::vector<std::string>& more = {}) {
        std::vector<std::string> arguments{"-c", script, Program.string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return tesmora::testing::RunProcess("/bin/sh", arguments, dir_.path());
    }
    bool MakeSocket(const fs::path& path) {
        socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socket_ < 0 || path.native().size() >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path, path.c_str(), path.native().size());
        return ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }

    int socket_ = -1;
};

// A device, a FIFO, a socket, a directory, or a link to nothing or to one
// of those: refused before anything is written, and left as it is.
TEST_F(TesmoraTablesOutputs, HeaderAndPlotNeverReplaceWhatIsNoRegularFile) {
    const fs::path d = dir_ / "d";
    fs::create_directory(d);
    fs::create_directory(d / "dir");
    ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0666), 0);
    ASSERT_TRUE(MakeSocket(d / "socket"));
    fs::create_symlink("nowhere", d / "dangling");
    fs::create_symlink("fifo", d / "to-fifo");
    struct Case {
        const char* path;
        const char* what;
    };
    std::vector<Case> cases{{"d/dir", "directory"},
                            {"d/fifo", "FIFO"},
                            {"d/socket", "socket"},
                            {"d/dangling", "dangling symbolic link"},
                            {"d/to-fifo", "symbolic link to a FIFO"}};
    // Made here, never under /dev.
    if (IsRoot() && ::mknod((d / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
        fs::create_symlink("null", d / "to-null");
        cases.push_back({"d/null", "character device"});
        cases.push_back({"d/to-null", "symbolic link to a character device"});
    }
    const std::vector<fs::path> before = ListDirectory(d);
    for (const Case& c : cases) {
        for (const char* option : {"--header", "--plot"}) {
            SCOPED_TRACE(std::string(option) + " " + c.path);
            const fs::file_type type = fs::symlink_status(dir_ / c.path).type();
            const ProcessResult r = Run({option, c.path});
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, std::string("tesmora-tables: ") + option + " " + c.path +
                                 ": not a regular file (" + c.what + ")\n");
            EXPECT_EQ(ListDirectory(dir_.path()), std::vector<fs::path>{"d"})
                << "the table files were written";
            EXPECT_EQ(ListDirectory(d), before);
            EXPECT_EQ(fs::symlink_status(dir_ / c.path).type(), type);
        }
    }
}

// A link to a regular file stays a link; the file it leads to is replaced.
TEST_F(TesmoraTablesOutputs, LinksToRegularFilesAreFollowed) {
    fs::create_directory(dir_ / "real");
    WriteFile(dir_ / "real" / "spwm.h", "old header");
    WriteFile(dir_ / "real" / "p.svg", "old plot");
    fs::create_symlink("real/spwm.h", dir_ / "spwm.h");
    fs::create_symlink("real/p.svg", dir_ / "p.svg");
    const ProcessResult r = Run({"--no-files", "--header", "spwm.h", "--plot", "p.svg"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : {"spwm.h", "p.svg"}) {
        EXPECT_TRUE(fs::is_symlink(dir_ / name)) << name;
    }
    EXPECT_EQ(ReadFile(dir_ / "real" / "spwm.h").rfind("/*\n", 0), 0u);
    EXPECT_NE(ReadFile(dir_ / "real" / "spwm.h").find("#endif"), std::string::npos);
    EXPECT_NE(ReadFile(dir_ / "real" / "p.svg").find("</svg>"), std::string::npos);
    EXPECT_EQ(ListDirectory(dir_ / "real"), (std::vector<fs::path>{"p.svg", "spwm.h"}));
    EXPECT_EQ(ListDirectory(dir_.path()), (std::vector<fs::path>{"p.svg", "real", "spwm.h"}));
}

// A report that cannot go out fails the run, and then neither the header nor
// the plot has changed, nor is anything left beside them.
TEST_F(TesmoraTablesOutputs, ALostReportCommitsNeitherHeaderNorPlot) {
    WriteFile(dir_ / "h.h", "old header");
    WriteFile(dir_ / "p.svg", "old plot");
    const ProcessResult r = Shell(
        "exec \"$0\" --report --header h.h --plot p.svg 50 30 300 220 >/dev/full");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "tesmora-tables: cannot write to standard output\n");
    EXPECT_EQ(ReadFile(dir_ / "h.h"), "old header");
    EXPECT_EQ(ReadFile(dir_ / "p.svg"), "old plot");
    EXPECT_EQ(ListDirectory(dir_.path()), (std::vector<fs::path>{DecName, HexName, "h.h", "p.svg"}));

    const ProcessResult good = Run({"--report", "--header", "h.h", "--plot", "p.svg", "50", "30",
                                    "300", "220"});
    ASSERT_EQ(good.exitCode, 0) << good.err;
    EXPECT_NE(ReadFile(dir_ / "h.h"), "old header");
    EXPECT_NE(ReadFile(dir_ / "p.svg"), "old plot");
    EXPECT_EQ(ListDirectory(dir_.path()), (std::vector<fs::path>{DecName, HexName, "h.h", "p.svg"}));
}

// Nothing would ever read the FIFO: the run fails at once and says why.
TEST_F(TesmoraTablesOutputs, AFifoAtATableNameFailsAtOnce) {
    for (const fs::path& name : {HexName, DecName}) {
        SCOPED_TRACE(name.string());
        fs::remove(dir_ / HexName);
        fs::remove(dir_ / DecName);
        WriteFile(dir_ / (name == HexName ? DecName : HexName), "old table");
        ASSERT_EQ(::mkfifo((dir_ / name).c_str(), 0666), 0);
        const ProcessResult r = Run({"50", "3", "300", "220"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "tesmora-tables: " +
                             DescribeRunError(RunError::Kind::FileError, name.string(), "Is a FIFO") +
                             "\n");
        EXPECT_EQ(ReadFile(dir_ / (name == HexName ? DecName : HexName)), "old table");
    }
}

// Where flock fails as on a file system without locks (made so by a
// preloaded library), the files are written and the run says so once. The
// program is tesmora-tables linked dynamically (a static one takes no
// preloaded library), from the same objects.
TEST_F(TesmoraTablesOutputs, AFileSystemWithoutLocksIsNamedOnce) {
    const std::string withoutLocks =
        "preload=$1; shift; "
        "LD_PRELOAD=$preload ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" "
        "exec \"" TESMORA_PRELOADABLE_TABLES_PATH "\" \"$@\"";
    const std::string warning =
        "tesmora-tables: warning: the file system takes no file locks, so the table files were "
        "written without them (runs at the same time may mix their tables)\n";
    {
        SCOPED_TRACE("a run that goes through");
        const ProcessResult r = Shell(withoutLocks, {TESMORA_NO_LOCKS_PATH, "50", "3", "300", "220"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, warning);
        EXPECT_EQ(ReadFile(dir_ / HexName), Golden("50_3_300_220", "hex"));
        EXPECT_EQ(ReadFile(dir_ / DecName), Golden("50_3_300_220", "dec"));
    }
    {
        SCOPED_TRACE("a run that fails after the files are open");
        const ProcessResult r = Shell(withoutLocks, {TESMORA_NO_LOCKS_PATH, "0", "3", "300", "220"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, warning + "tesmora-tables: " +
                             DescribeRunError(RunError::Kind::ArithmeticFault, "", "") + "\n");
    }
    {
        SCOPED_TRACE("no files, nothing to say");
        const ProcessResult r =
            Shell(withoutLocks, {TESMORA_NO_LOCKS_PATH, "--no-files", "--report", "50", "3", "300", "220"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
