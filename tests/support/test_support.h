#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "run_error.h"

namespace tesmora::testing {

// The two table file names, spelled out here rather than taken from the code
// under test.
inline const std::filesystem::path HexName{u8"SPWM脉宽数组表16进制.txt"};
inline const std::filesystem::path DecName{u8"SPWM脉宽数组表10进制.txt"};

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end (permissions that a test took away included).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// The names in a directory, sorted.
std::vector<std::filesystem::path> ListDirectory(const std::filesystem::path& path);

// The expected bytes of tests/golden/<name>.hex.txt or .dec.txt.
std::string Golden(const std::string& name, const std::string& suffix);

// What a generation run ended with.
struct Outcome {
    bool failed = false;
    RunError::Kind kind = RunError::Kind::Overflow;
    std::string fileName;
    std::string reason;
    std::string message;
};

// Runs the job and reports how it ended.
Outcome Capture(const std::function<void()>& job);

}  // namespace tesmora::testing
