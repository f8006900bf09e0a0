#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A fresh folder under the temp directory, named prefix-XXXXXX, removed with
// all that is in it when the object goes. Throws std::system_error when it
// cannot be made.
class ScratchDirectory {
public:
    explicit ScratchDirectory(std::string_view prefix);
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A benchmark program's own scratch folder, made once at start: prints why
// and exits with 1 when it cannot be made, as the program cannot run without
// it. Held in a variable of static storage, it goes at exit.
ScratchDirectory ProgramScratchDirectory(std::string_view prefix);

// Every member has a default: GCC 12 warns on a designated initializer that
// leaves out one without.
struct RunOptions {
    std::filesystem::path directory = {};  // where the program runs; empty: here
    bool quietStdout = false;              // its stdout to /dev/null
    bool quietStderr = false;              // its stderr to /dev/null
    // "NAME=value" each; none: this program's own environment.
    std::optional<std::vector<std::string>> environment = std::nullopt;
};

// Starts a program: arguments[0] is its path, or a name looked up in PATH.
// Returns its pid, or -1 with errno set when it cannot be started.
pid_t StartProgram(const std::vector<std::string>& arguments, const RunOptions& options = {});

// Waits for a started program to end; true when it exits with 0.
bool EndsCleanly(pid_t pid);

// Starts a program and waits for it; true when it exits with 0.
bool RunProgram(const std::vector<std::string>& arguments, const RunOptions& options = {});
