// Table files that cannot be created or written, as a user meets them: the
// system's reason, and what the two files hold afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "generate_tables.h"
#include "posix_support.h"
#include "run_error.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using tesmora::GenerateTables;
using tesmora::RunError;
using tesmora::testing::Capture;
using tesmora::testing::DecName;
using tesmora::testing::GiveToUnprivileged;
using tesmora::testing::IsRoot;
using tesmora::testing::Golden;
using tesmora::testing::HexName;
using tesmora::testing::ListDirectory;
using tesmora::testing::Outcome;
using tesmora::testing::ReadFile;
using tesmora::testing::RunUnprivileged;
using tesmora::testing::TempDir;
using tesmora::testing::WriteFile;

constexpr const char* Header = "SPWMTABLE[]={\r\n";

class FileErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = dir_ / "work";
        fs::create_directory(work_);
        // The permission cases run as an unprivileged user when we are root.
        GiveToUnprivileged(work_);
    }

    std::function<void()> Job(const std::string& n) const {
        return [n, dir = work_] { GenerateTables("50", n, "300", "220", dir); };
    }
    std::function<void()> Defaults() const { return Job("200"); }

    fs::path Hex() const { return work_ / HexName; }
    fs::path Dec() const { return work_ / DecName; }

    static void ExpectFileError(const Outcome& o, const fs::path& file, const std::string& reason) {
        ASSERT_TRUE(o.failed) << "reported as success";
        EXPECT_EQ(o.kind, RunError::Kind::FileError);
        EXPECT_EQ(fs::path(o.fileName), file);
        EXPECT_EQ(o.reason, reason);
        EXPECT_EQ(o.message, tesmora::DescribeRunError(o.kind, o.fileName, o.reason));
        EXPECT_NE(o.message.find(reason), std::string::npos) << o.message;
    }

    TempDir dir_;
    fs::path work_;
};

TEST_F(FileErrorTest, ReadOnlyHexadecimalFile) {
    WriteFile(Hex(), "old table");
    GiveToUnprivileged(Hex());
    fs::permissions(Hex(), fs::perms(0444));
    ExpectFileError(RunUnprivileged(Defaults()), Hex(), "Permission denied");
    EXPECT_EQ(ReadFile(Hex()), "old table");
    EXPECT_FALSE(fs::exists(Dec())) << "the decimal file comes second";
}

// Neither file is emptied before both are open: a run that cannot have the
// decimal file leaves the hexadecimal one as it was.
TEST_F(FileErrorTest, ReadOnlyDecimalFileLeavesBothFilesAsTheyWere) {
    WriteFile(Hex(), "old hex");
    WriteFile(Dec(), "old dec");
    GiveToUnprivileged(Hex());
    GiveToUnprivileged(Dec());
    fs::permissions(Dec(), fs::perms(0444));
    ExpectFileError(RunUnprivileged(Defaults()), Dec(), "Permission denied");
    EXPECT_EQ(ReadFile(Hex()), "old hex");
    EXPECT_EQ(ReadFile(Dec()), "old dec");
}

TEST_F(FileErrorTest, UnwritableDirectory) {
    fs::permissions(work_, fs::perms(0555));
    ExpectFileError(RunUnprivileged(Defaults()), Hex(), "Permission denied");
    fs::permissions(work_, fs::perms(0755));
    EXPECT_TRUE(ListDirectory(work_).empty());
}

TEST_F(FileErrorTest, DirectoryOfTheHexadecimalName) {
    fs::create_directory(Hex());
    ExpectFileError(RunUnprivileged(Defaults()), Hex(), "Is a directory");
    EXPECT_TRUE(fs::is_empty(Hex()));
    EXPECT_FALSE(fs::exists(Dec()));
}

TEST_F(FileErrorTest, DirectoryOfTheDecimalNameLeavesTheHexadecimalFileAsItWas) {
    WriteFile(Hex(), "old hex");
    GiveToUnprivileged(Hex());
    fs::create_directory(Dec());
    ExpectFileError(RunUnprivileged(Defaults()), Dec(), "Is a directory");
    EXPECT_EQ(ReadFile(Hex()), "old hex");
    EXPECT_TRUE(fs::is_directory(Dec()));
}

TEST_F(FileErrorTest, MissingDirectory) {
    const fs::path missing = work_ / "missing";
    const Outcome o = Capture([&] { GenerateTables("50", "200", "300", "220", missing); });
    ExpectFileError(o, missing / HexName, "No such file or directory");
    EXPECT_FALSE(fs::exists(missing));
}

// A table file whose name leads to /dev/full: creating it works, every write
// fails, as on a disk that fills up.
class DiskFullTest : public FileErrorTest {
protected:
    void SetUp() override {
        if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
        FileErrorTest::SetUp();
    }
};

TEST_F(DiskFullTest, HexadecimalFileOnAFullDisk) {
    fs::create_symlink("/dev/full", Hex());
    ExpectFileError(Capture(Job("3")), Hex(), "No space left on device");
    // Whatever reached the decimal file is the start of the right table, and
    // it must not end complete, as if the run had worked.
    const std::string dec = ReadFile(Dec());
    const std::string expected = Golden("50_3_300_220", "dec");
    EXPECT_EQ(dec, expected.substr(0, dec.size()));
    EXPECT_EQ(dec.find("};"), std::string::npos) << "the decimal file went on after the failure";
}

TEST_F(DiskFullTest, DecimalFileOnAFullDisk) {
    fs::create_symlink("/dev/full", Dec());
    ExpectFileError(Capture(Job("3")), Dec(), "No space left on device");
    EXPECT_EQ(ReadFile(Hex()), Golden("50_3_300_220", "hex"));
}

// Notes the size of one file at every pulse: after a failure it must not
// have grown since the last pulse before it.
class FileSizeAtEachPulse : public tesmora::PulseObserver {
public:
    explicit FileSizeAtEachPulse(fs::path file) : file_(std::move(file)) {}
    void Start(const tesmora::TableInputs&) override {}
    void Pulse(std::int16_t, double, std::int16_t) override {
        size = fs::file_size(file_);
        ++pulses;
    }

    std::uintmax_t size = 0;
    int pulses = 0;

private:
    fs::path file_;
};

// Either file on a full disk in the middle of a long run: the failure stops
// both files where they are, and what the other one buffered is dropped.
TEST_F(DiskFullTest, LongRunWritesNothingAfterTheFailedWrite) {
    for (const bool hexadecimalFull : {true, false}) {
        SCOPED_TRACE(hexadecimalFull ? "hexadecimal file full" : "decimal file full");
        const fs::path full = hexadecimalFull ? Hex() : Dec();
        const fs::path other = hexadecimalFull ? Dec() : Hex();
        fs::remove(Hex());
        fs::remove(Dec());
        fs::create_symlink("/dev/full", full);
        FileSizeAtEachPulse sizes(other);
        const Outcome o = Capture(
            [&] { GenerateTables("50", "32767", "300", "220", work_, &sizes); });
        ExpectFileError(o, full, "No space left on device");
        EXPECT_GT(sizes.pulses, 1);
        EXPECT_LT(sizes.pulses, 32767) << "the failure should come in the middle of the run";
        EXPECT_EQ(fs::file_size(other), sizes.size) << "written after the failure";
        const std::string text = ReadFile(other);
        EXPECT_EQ(text.substr(0, std::min<std::size_t>(text.size(), 15)),
                  std::string(Header).substr(0, std::min<std::size_t>(text.size(), 15)));
        EXPECT_EQ(text.find("};"), std::string::npos) << "went on after the failure";
    }
}

// A table file's lock held by another program (flock(1) in a script, say):
// the run gives up after the wait and has emptied neither file.
TEST_F(FileErrorTest, DecimalFileLockedElsewhereLeavesBothFilesAsTheyWere) {
    WriteFile(Hex(), "old hex");
    WriteFile(Dec(), "old dec");
    const int holder = ::open(Dec().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const Outcome o = Capture(Defaults());
    ::close(holder);
    ExpectFileError(o, Dec(), "文件正被另一次生成使用");
    EXPECT_EQ(ReadFile(Hex()), "old hex");
    EXPECT_EQ(ReadFile(Dec()), "old dec");
}

// No file descriptor left for the decimal file (ulimit -n): the hexadecimal
// file is open by then, but not yet emptied.
TEST_F(FileErrorTest, NoDescriptorForTheDecimalFileLeavesBothFilesAsTheyWere) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' checks open descriptors of their own, and there is none.
    GTEST_SKIP() << "not under the sanitizers";
#endif
    WriteFile(Hex(), "old hex");
    WriteFile(Dec(), "old dec");
    const std::string decName = Dec().string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The lowest free descriptor goes to the hexadecimal file; none is
        // left for the decimal one.
        const int lowest = ::open("/", O_RDONLY);
        ::close(lowest);
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(lowest + 1);
        if (lowest < 0 || ::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(10);
        const Outcome o = Capture(Defaults());
        if (!o.failed) ::_exit(11);
        if (o.fileName != decName) ::_exit(12);
        ::_exit(o.reason == "Too many open files" ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "10: no limit set, 11: reported as success, 12: another file, 13: another reason";
    EXPECT_EQ(ReadFile(Hex()), "old hex");
    EXPECT_EQ(ReadFile(Dec()), "old dec");
}

// What can stand at a table file's name besides a file.
enum class Node { Fifo, FifoWithReader, Socket, BlockDevice };

struct NodeCase {
    Node node;
    bool hexadecimal;  // at the hexadecimal name, or else the decimal one
    const char* reason;
};

void PrintTo(const NodeCase& c, std::ostream* os) {
    *os << c.reason << (c.node == Node::FifoWithReader ? " with a reader" : "") << " at the "
        << (c.hexadecimal ? "hexadecimal" : "decimal") << " name";
}

class NoFileAtATableName : public FileErrorTest, public ::testing::WithParamInterface<NodeCase> {
protected:
    void TearDown() override {
        if (reader_ >= 0) ::close(reader_);
        if (socket_ >= 0) ::close(socket_);
    }
    // Makes the node; false when this user cannot.
    bool Make(Node node, const fs::path& path) {
        switch (node) {
        case Node::Fifo: return ::mkfifo(path.c_str(), 0666) == 0;
        case Node::FifoWithReader:
            if (::mkfifo(path.c_str(), 0666) != 0) return false;
            reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            return reader_ >= 0;
        case Node::Socket: {
            socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (socket_ < 0 || path.native().size() >= sizeof address.sun_path) return false;
            std::memcpy(address.sun_path, path.c_str(), path.native().size());
            return ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        }
        case Node::BlockDevice:
            // A loop device's numbers; never written, the node is refused first.
            return IsRoot() && ::mknod(path.c_str(), S_IFBLK | 0600, ::makedev(7, 0)) == 0;
        }
        return false;
    }

    int reader_ = -1;
    int socket_ = -1;
};

// Refused at once with a file error, never blocking on a FIFO, and the
// other file is left as it was.
TEST_P(NoFileAtATableName, IsRefusedWithoutWaiting) {
    const NodeCase& c = GetParam();
    const fs::path node = c.hexadecimal ? Hex() : Dec();
    const fs::path other = c.hexadecimal ? Dec() : Hex();
    WriteFile(other, "old table");
    if (!Make(c.node, node)) GTEST_SKIP() << "cannot make the node here";
    const fs::file_type type = fs::symlink_status(node).type();
    ExpectFileError(Capture(Defaults()), node, c.reason);
    EXPECT_EQ(ReadFile(other), "old table");
    EXPECT_EQ(fs::symlink_status(node).type(), type);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoFileAtATableName,
    ::testing::Values(NodeCase{Node::Fifo, true, "Is a FIFO"},
                      NodeCase{Node::Fifo, false, "Is a FIFO"},
                      NodeCase{Node::FifoWithReader, true, "Is a FIFO"},
                      NodeCase{Node::FifoWithReader, false, "Is a FIFO"},
                      NodeCase{Node::Socket, true, "Is a socket"},
                      NodeCase{Node::Socket, false, "Is a socket"},
                      NodeCase{Node::BlockDevice, true, "Is a block device"},
                      NodeCase{Node::BlockDevice, false, "Is a block device"}));

}  // namespace
