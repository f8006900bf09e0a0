#include "bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

extern char** environ;

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory(std::string_view prefix) {
    std::string name = (fs::temp_directory_path() / prefix).string() + "-XXXXXX";
    if (mkdtemp(name.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "cannot make " + name);
    path_ = name;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

ScratchDirectory ProgramScratchDirectory(std::string_view prefix) {
    try {
        return ScratchDirectory(prefix);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::exit(1);
    }
}

namespace {

// posix_spawn takes char* const[] but does not write through it.
std::vector<char*> NullTerminated(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// The file actions a run asks for, released when the spawn is done.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    // Returns 0, or the error that keeps the program from being started so.
    int Set(const RunOptions& options) {
        int error = 0;
        if (!options.directory.empty())
            error = posix_spawn_file_actions_addchdir_np(&actions_, options.directory.c_str());
        if (error == 0 && options.quietStdout)
            error = posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null",
                                                     O_WRONLY, 0);
        if (error == 0 && options.quietStderr)
            error = posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null",
                                                     O_WRONLY, 0);
        return error;
    }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

pid_t StartProgram(const std::vector<std::string>& arguments, const RunOptions& options) {
    if (arguments.empty()) {
        errno = EINVAL;
        return -1;
    }
    FileActions actions;
    int error = actions.Set(options);
    if (error == 0) {
        const std::vector<char*> argv = NullTerminated(arguments);
        const std::vector<char*> envp =
            options.environment ? NullTerminated(*options.environment) : std::vector<char*>();
        pid_t pid = 0;
        error = posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(),
                             options.environment ? envp.data() : environ);
        if (error == 0) return pid;
    }
    errno = error;
    return -1;
}

bool EndsCleanly(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) != pid) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunProgram(const std::vector<std::string>& arguments, const RunOptions& options) {
    const pid_t pid = StartProgram(arguments, options);
    return pid > 0 && EndsCleanly(pid);
}
