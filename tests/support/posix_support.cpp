#include "posix_support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace tesmora::testing {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// In a forked child: give up root for good.
bool DropPrivileges() {
    return setgroups(0, nullptr) == 0 && setgid(UnprivilegedId) == 0 &&
           setuid(UnprivilegedId) == 0;
}

void WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::string ReadAll(int fd) {
    std::string bytes;
    char chunk[4096];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
}

int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An Outcome as length-prefixed fields, to pass it out of a child process.
std::string Encode(const Outcome& o) {
    std::string text;
    for (const std::string& field :
         {std::string(o.failed ? "1" : "0"), std::to_string(static_cast<int>(o.kind)),
          o.fileName, o.reason, o.message}) {
        text += std::to_string(field.size()) + ":" + field;
    }
    return text;
}

Outcome Decode(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t colon = text.find(':', pos);
        if (colon == std::string::npos) break;
        std::size_t length = std::stoul(text.substr(pos, colon - pos));
        fields.push_back(text.substr(colon + 1, length));
        pos = colon + 1 + length;
    }
    if (fields.size() != 5) throw std::runtime_error("child sent no outcome: " + text);
    Outcome o;
    o.failed = fields[0] == "1";
    o.kind = static_cast<RunError::Kind>(std::stoi(fields[1]));
    o.fileName = fields[2];
    o.reason = fields[3];
    o.message = fields[4];
    return o;
}

}  // namespace

bool IsRoot() { return geteuid() == 0; }

void GiveToUnprivileged(const fs::path& path) {
    if (IsRoot() && lchown(path.c_str(), UnprivilegedId, UnprivilegedId) != 0) {
        ThrowErrno("chown " + path.string());
    }
}

Outcome RunUnprivileged(const std::function<void()>& job) {
    if (!IsRoot()) return Capture(job);

    int fds[2];
    if (pipe(fds) != 0) ThrowErrno("pipe");
    pid_t pid = fork();
    if (pid < 0) ThrowErrno("fork");
    if (pid == 0) {
        close(fds[0]);
        std::string text;
        if (!DropPrivileges()) {
            text = std::string("cannot drop privileges: ") + std::strerror(errno);
        } else {
            try {
                text = Encode(Capture(job));
            } catch (const std::exception& e) {
                text = std::string("unexpected exception: ") + e.what();
            }
        }
        WriteAll(fds[1], text);
        _exit(0);
    }
    close(fds[1]);
    const std::string text = ReadAll(fds[0]);
    close(fds[0]);
    Wait(pid);
    return Decode(text);
}

ProcessResult RunProcess(const fs::path& program, const std::vector<std::string>& arguments,
                         const fs::path& cwd, bool unprivileged, long long fileSizeLimit) {
    int out[2];
    int err[2];
    if (pipe(out) != 0) ThrowErrno("pipe");
    if (pipe(err) != 0) ThrowErrno("pipe");

    // Everything the child needs is made before fork.
    std::vector<std::string> argvStrings{program.string()};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);
    const std::string directory = cwd.string();
    const bool drop = unprivileged && IsRoot();

    pid_t pid = fork();
    if (pid < 0) ThrowErrno("fork");
    if (pid == 0) {
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
        const char* failed = nullptr;
        if (drop && !DropPrivileges()) failed = "cannot drop privileges";
        if (!failed && fileSizeLimit >= 0) {
            // The limit as a shell's ulimit sets it, whatever this process ignores.
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{static_cast<rlim_t>(fileSizeLimit),
                               static_cast<rlim_t>(fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) failed = "cannot limit the file size";
        }
        if (!failed && chdir(directory.c_str()) != 0) failed = "cannot change directory";
        if (!failed) {
            execv(argv[0], argv.data());
            failed = "cannot run the program";
        }
        WriteAll(2, std::string("test harness: ") + failed + ": " + std::strerror(errno));
        _exit(127);
    }
    close(out[1]);
    close(err[1]);

    ProcessResult result;
    pollfd polls[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int remaining = 2;
    while (remaining > 0) {
        if (poll(polls, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int k = 0; k < 2; ++k) {
            if (polls[k].fd < 0 || polls[k].revents == 0) continue;
            char chunk[4096];
            ssize_t n = read(polls[k].fd, chunk, sizeof chunk);
            if (n > 0) {
                sinks[k]->append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(polls[k].fd);
                polls[k].fd = -1;
                --remaining;
            }
        }
    }
    for (const pollfd& p : polls) {
        if (p.fd >= 0) close(p.fd);
    }
    result.exitCode = Wait(pid);
    return result;
}

}  // namespace tesmora::testing
