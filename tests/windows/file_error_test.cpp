// Table files that cannot be created on Windows: the reason is the system's
// own text for the right error, and the files are left as on Linux.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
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
using tesmora::testing::Golden;
using tesmora::testing::HexName;
using tesmora::testing::ListDirectory;
using tesmora::testing::Outcome;
using tesmora::testing::ReadFile;
using tesmora::testing::TempDir;
using tesmora::testing::WriteFile;

// What the system itself says for code, as UTF-8 and untrimmed.
std::string SystemText(DWORD code) {
    wchar_t text[512];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, text, 512, nullptr);
    const std::u8string utf8 = fs::path(std::wstring(text, length)).u8string();
    return std::string(utf8.begin(), utf8.end());
}

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

class WindowsFileErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = dir_ / "work";
        fs::create_directory(work_);
    }
    void TearDown() override {
        // A read-only file would stop the temporary directory from going away.
        for (const fs::path& file : {Hex(), Dec()}) {
            std::error_code ec;
            fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, ec);
        }
    }

    Outcome Run(const fs::path& directory) const {
        return Capture([&] { GenerateTables("50", "3", "300", "220", directory); });
    }

    // The reason is the start of the system's text for code (the message
    // may lose its final full stop and line end).
    static void ExpectFileError(const Outcome& o, const fs::path& file, DWORD code) {
        ASSERT_TRUE(o.failed) << "reported as success";
        EXPECT_EQ(o.kind, RunError::Kind::FileError);
        EXPECT_EQ(o.fileName, Utf8(file));
        const std::string system = SystemText(code);
        ASSERT_FALSE(system.empty()) << "no system text for " << code;
        EXPECT_FALSE(o.reason.empty());
        EXPECT_EQ(system.substr(0, o.reason.size()), o.reason) << "system says: " << system;
        EXPECT_EQ(o.message, tesmora::DescribeRunError(o.kind, o.fileName, o.reason));
    }

    fs::path Hex() const { return work_ / HexName; }
    fs::path Dec() const { return work_ / DecName; }

    TempDir dir_;
    fs::path work_;
};

// Held open without sharing, as an editor or a spreadsheet may hold it.
class LockedFile {
public:
    explicit LockedFile(const fs::path& path)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~LockedFile() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    bool locked() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

TEST_F(WindowsFileErrorTest, ReadOnlyHexadecimalFile) {
    WriteFile(Hex(), "old table");
    fs::permissions(Hex(), fs::perms::owner_write, fs::perm_options::remove);
    HANDLE probe = CreateFileW(Hex().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        GTEST_SKIP() << "the read-only attribute is not enforced here (Wine run as root)";
    }
    ExpectFileError(Run(work_), Hex(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadFile(Hex()), "old table");
    EXPECT_FALSE(fs::exists(Dec())) << "the decimal file comes second";
}

TEST_F(WindowsFileErrorTest, HexadecimalFileOpenElsewhere) {
    WriteFile(Hex(), "old table");
    {
        LockedFile lock(Hex());
        ASSERT_TRUE(lock.locked());
        ExpectFileError(Run(work_), Hex(), ERROR_SHARING_VIOLATION);
    }
    EXPECT_EQ(ReadFile(Hex()), "old table");
    EXPECT_FALSE(fs::exists(Dec())) << "the decimal file comes second";
}

TEST_F(WindowsFileErrorTest, DecimalFileOpenElsewhereLeavesBothFilesAsTheyWere) {
    WriteFile(Hex(), "old hex");
    WriteFile(Dec(), "old dec");
    {
        LockedFile lock(Dec());
        ASSERT_TRUE(lock.locked());
        ExpectFileError(Run(work_), Dec(), ERROR_SHARING_VIOLATION);
    }
    EXPECT_EQ(ReadFile(Hex()), "old hex");
    EXPECT_EQ(ReadFile(Dec()), "old dec");
}

TEST_F(WindowsFileErrorTest, DirectoryOfTheHexadecimalName) {
    fs::create_directory(Hex());
    ExpectFileError(Run(work_), Hex(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::is_empty(Hex()));
    EXPECT_FALSE(fs::exists(Dec()));
}

TEST_F(WindowsFileErrorTest, MissingDirectoryWithAChineseName) {
    const fs::path missing = work_ / u8"没有这个目录";
    ExpectFileError(Run(missing), missing / HexName, ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(ListDirectory(work_).empty());
}

// The wide file API: a Chinese directory and both Chinese file names, exactly.
TEST_F(WindowsFileErrorTest, ChineseDirectoryHoldsBothFiles) {
    const fs::path out = work_ / u8"输出目录";
    fs::create_directory(out);
    const Outcome o = Run(out);
    ASSERT_FALSE(o.failed) << o.message;
    EXPECT_EQ(ListDirectory(out), (std::vector<fs::path>{DecName, HexName}));
    EXPECT_EQ(ReadFile(out / HexName), Golden("50_3_300_220", "hex"));
    EXPECT_EQ(ReadFile(out / DecName), Golden("50_3_300_220", "dec"));
    // The names as the wide API spells them, not as the code under test does.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((out / L"*16*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    EXPECT_EQ(std::wstring(found.cFileName),
              L"SPWM\x8109\x5BBD\x6570\x7EC4\x8868" L"16\x8FDB\x5236.txt");
}

}  // namespace
