// A file put in place whole: what it refuses to take the place of, links,
// and what is left behind when it is not committed.
#include <gtest/gtest.h>

#include <fcntl.h>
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
#include "replacing_file.h"
#include "run_error.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using tesmora::ReplacingFile;
using tesmora::RunError;
using tesmora::testing::Capture;
using tesmora::testing::IsRoot;
using tesmora::testing::ListDirectory;
using tesmora::testing::Outcome;
using tesmora::testing::ReadFile;
using tesmora::testing::TempDir;
using tesmora::testing::WriteFile;

class ReplacingFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (socket_ >= 0) ::close(socket_);
    }
    void MakeSocket(const fs::path& path) {
        socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(socket_, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.native().size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.native().size());
        ASSERT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }

    TempDir dir_;
    int socket_ = -1;
};

TEST_F(ReplacingFileTest, WhatStandsInThePlace) {
    WriteFile(dir_ / "file", "old");
    fs::create_directory(dir_ / "directory");
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0666), 0);
    MakeSocket(dir_ / "socket");
    fs::create_symlink("file", dir_ / "to-file");
    fs::create_symlink("to-file", dir_ / "to-link-to-file");
    fs::create_symlink("nowhere", dir_ / "dangling");
    fs::create_symlink("directory", dir_ / "to-directory");
    fs::create_symlink("fifo", dir_ / "to-fifo");
    fs::create_symlink("loop", dir_ / "loop");
    struct Case {
        const char* name;
        const char* obstacle;
    };
    std::vector<Case> cases{
        {"missing", ""},
        {"file", ""},
        {"to-file", ""},
        {"to-link-to-file", ""},
        {"directory", "directory"},
        {"directory/", "directory"},
        {"fifo", "FIFO"},
        {"socket", "socket"},
        {"dangling", "dangling symbolic link"},
        {"to-directory", "symbolic link to a directory"},
        {"to-fifo", "symbolic link to a FIFO"},
        {"loop", "symbolic link that cannot be followed"},
    };
    // Device nodes only where this user may make them, and only here.
    if (IsRoot() && ::mknod((dir_ / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0 &&
        ::mknod((dir_ / "loop0").c_str(), S_IFBLK | 0600, ::makedev(7, 0)) == 0) {
        fs::create_symlink("null", dir_ / "to-null");
        cases.push_back({"null", "character device"});
        cases.push_back({"loop0", "block device"});
        cases.push_back({"to-null", "symbolic link to a character device"});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(ReplacingFile::Obstacle(dir_ / c.name), c.obstacle) << c.name;
    }
}

TEST_F(ReplacingFileTest, ReplacesTheFileALinkLeadsToAndKeepsTheLink) {
    fs::create_directory(dir_ / "real");
    WriteFile(dir_ / "real" / "spwm.h", "old");
    fs::create_symlink("real/spwm.h", dir_ / "spwm.h");
    {
        ReplacingFile file(dir_ / "spwm.h");
        file.Prepare("new");
        file.Commit();
    }
    EXPECT_TRUE(fs::is_symlink(dir_ / "spwm.h"));
    EXPECT_EQ(fs::read_symlink(dir_ / "spwm.h"), "real/spwm.h");
    EXPECT_EQ(ReadFile(dir_ / "real" / "spwm.h"), "new");
    EXPECT_EQ(ListDirectory(dir_ / "real"), std::vector<fs::path>{"spwm.h"});
    EXPECT_EQ(ListDirectory(dir_.path()), (std::vector<fs::path>{"real", "spwm.h"}));
}

// A replaced file keeps its mode, also behind a link; a new one takes the
// umask's; set-user-ID and the like are not carried over.
TEST_F(ReplacingFileTest, AReplacedFileKeepsItsMode) {
    const mode_t mask = ::umask(022);
    fs::create_directory(dir_ / "real");
    const struct {
        const char* name;
        mode_t before;
        mode_t after;
    } cases[] = {
        {"private.h", 0600, 0600},
        {"group.h", 0664, 0664},
        {"read-only.h", 0444, 0444},
        {"script.h", 0755, 0755},
        {"setuid.h", 04755, 0755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir_ / c.name, "old");
        ASSERT_EQ(::chmod((dir_ / c.name).c_str(), c.before), 0);
        ReplacingFile file(dir_ / c.name);
        file.Prepare("new");
        file.Commit();
        struct stat status {};
        ASSERT_EQ(::stat((dir_ / c.name).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.after);
        EXPECT_EQ(ReadFile(dir_ / c.name), "new");
    }
    WriteFile(dir_ / "real" / "linked.h", "old");
    ASSERT_EQ(::chmod((dir_ / "real" / "linked.h").c_str(), 0640), 0);
    fs::create_symlink("real/linked.h", dir_ / "linked.h");
    for (const char* name : {"linked.h", "new.h"}) {
        ReplacingFile file(dir_ / name);
        file.Prepare("new");
        file.Commit();
    }
    struct stat status {};
    ASSERT_EQ(::stat((dir_ / "real" / "linked.h").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    ASSERT_EQ(::stat((dir_ / "new.h").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    ::umask(mask);
}

// Until Commit the place keeps its old file, the new one has no name (so a
// crash cannot leave one), and a file never committed leaves nothing behind.
TEST_F(ReplacingFileTest, NothingChangesBeforeCommit) {
    WriteFile(dir_ / "p.svg", "old");
    {
        ReplacingFile file(dir_ / "p.svg");
        file.Check();
        EXPECT_EQ(ListDirectory(dir_.path()), std::vector<fs::path>{"p.svg"});
        file.Prepare("new");
        EXPECT_EQ(ReadFile(dir_ / "p.svg"), "old");
        EXPECT_EQ(ListDirectory(dir_.path()), std::vector<fs::path>{"p.svg"}) << "the prepared file has no name";
    }
    EXPECT_EQ(ListDirectory(dir_.path()), std::vector<fs::path>{"p.svg"});
    EXPECT_EQ(ReadFile(dir_ / "p.svg"), "old");
}

// Committed, the new text stands under the name alone, where there was a
// file and where there was none, also when written in pieces.
TEST_F(ReplacingFileTest, CommitLeavesTheNameAlone) {
    WriteFile(dir_ / "old.h", "old");
    for (const char* name : {"old.h", "new.h"}) {
        SCOPED_TRACE(name);
        ReplacingFile file(dir_ / name);
        file.Begin();
        file.Append("ne");
        file.Append("w");
        file.Finish();
        file.Commit();
        EXPECT_EQ(ReadFile(dir_ / name), "new");
    }
    EXPECT_EQ(ListDirectory(dir_.path()), (std::vector<fs::path>{"new.h", "old.h"}));
}

// A replaced file keeps its owner and group (as root: the tests run as root
// in CI), and another hard link to it keeps the old text: the name is given
// a new file, the old one is not written over.
TEST_F(ReplacingFileTest, AReplacedFileKeepsItsOwnerAndAHardLinkTheOldText) {
    WriteFile(dir_ / "spwm.h", "old");
    ASSERT_EQ(::chmod((dir_ / "spwm.h").c_str(), 0640), 0);
    fs::create_hard_link(dir_ / "spwm.h", dir_ / "copy.h");
    const bool root = IsRoot();
    // nobody's numbers; any other than root's would do.
    const uid_t owner = 65534;
    const gid_t group = 65534;
    if (root) {
        ASSERT_EQ(::chown((dir_ / "spwm.h").c_str(), owner, group), 0);
    }
    ReplacingFile file(dir_ / "spwm.h");
    file.Prepare("new");
    file.Commit();
    EXPECT_EQ(ReadFile(dir_ / "spwm.h"), "new");
    EXPECT_EQ(ReadFile(dir_ / "copy.h"), "old");
    struct stat status {};
    ASSERT_EQ(::stat((dir_ / "spwm.h").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    if (!root) GTEST_SKIP() << "the owner is kept only where the process may give files away: run as root";
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_EQ(status.st_gid, group);
}

// Check reports what Prepare would, before anything is made.
TEST_F(ReplacingFileTest, CheckRaisesWhatPrepareWould) {
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0666), 0);
    struct Case {
        fs::path path;
        const char* reason;
    };
    for (const Case& c : {Case{dir_ / "missing" / "h.h", "No such file or directory"},
                          Case{dir_ / "fifo", "Not a regular file (FIFO)"}}) {
        for (const bool prepare : {false, true}) {
            const Outcome o = Capture([&] {
                ReplacingFile file(c.path);
                if (prepare) {
                    file.Prepare("new");
                } else {
                    file.Check();
                }
            });
            ASSERT_TRUE(o.failed) << c.path;
            EXPECT_EQ(o.kind, RunError::Kind::FileError);
            EXPECT_EQ(fs::path(o.fileName), c.path);
            EXPECT_EQ(o.reason, c.reason);
        }
    }
    EXPECT_EQ(ListDirectory(dir_.path()), std::vector<fs::path>{"fifo"});
}

}  // namespace
