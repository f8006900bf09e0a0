#pragma once

// Helpers for the tests that need POSIX: other users, child processes.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace tesmora::testing {

// Root ignores permission bits, so cases about them run as this user instead.
constexpr unsigned UnprivilegedId = 65534;
bool IsRoot();
// Hands path to the unprivileged user when running as root.
void GiveToUnprivileged(const std::filesystem::path& path);

// Runs the job and reports how it ended; when root, runs it in a child
// process that has dropped to the unprivileged user.
Outcome RunUnprivileged(const std::function<void()>& job);

// A finished child process.
struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs program with arguments in directory cwd, with nothing on stdin.
// With unprivileged set and running as root, the child drops to the
// unprivileged user first. A fileSizeLimit of 0 or more is set as the
// child's limit in bytes (ulimit -f), with SIGXFSZ at its default action.
ProcessResult RunProcess(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::filesystem::path& cwd, bool unprivileged = false,
                         long long fileSizeLimit = -1);

}  // namespace tesmora::testing
