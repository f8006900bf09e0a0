// tesmora-tables as a process, where the run cannot go on: a reader that has
// gone away, too little memory for the run or its threads. Each ends with one
// line on stderr and exit status 1 (or, with memory enough, succeeds), never
// with a signal, and leaves no temporary file and the old header in place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "error_line.h"
#include "posix_support.h"
#include "test_support.h"
#include "tesmora_tables_process.h"

namespace {

namespace fs = std::filesystem;
using tesmora::testing::ListDirectory;
using tesmora::testing::ReadFile;
using tesmora::testing::TempDir;
using tesmora::testing::WriteFile;

struct Ended {
    int status = 0;  // as waitpid gives it
    std::string err;
};

// Runs tesmora-tables in cwd with stdout on outFd (-1: /dev/null), stderr
// into a file outside cwd, SIGPIPE at its default as a shell leaves it, and
// an address-space limit in bytes (ulimit -v) unless it is 0.
Ended Launch(const std::vector<std::string>& arguments, const fs::path& cwd, int outFd,
             rlim_t addressLimit = 0) {
    TempDir errDir;
    const std::string errPath = (errDir / "err").string();
    std::vector<std::string> strings{tesmora::testing::TablesProgram.string()};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    const std::string directory = cwd.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(null, 0);
        ::dup2(outFd >= 0 ? outFd : null, 1);
        ::dup2(err, 2);
        std::signal(SIGPIPE, SIG_DFL);
        if (addressLimit > 0) {
            const struct rlimit limit {addressLimit, addressLimit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        if (::chdir(directory.c_str()) == 0) ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Ended ended;
    while (::waitpid(pid, &ended.status, 0) < 0 && errno == EINTR) {
    }
    ended.err = ReadFile(errPath);
    return ended;
}

std::string Described(int status) {
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

bool Exited(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

class TesmoraTablesFailingRun : public tesmora::testing::TesmoraTablesProcess {};

// A reader that went away before the report came: the write fails as on a
// full disk. One table, a family and a bridge, each with a header and a plot.
TEST_F(TesmoraTablesFailingRun, AClosedPipeFailsTheRunWithOneLine) {
    const std::vector<std::vector<std::string>> cases{
        {"--no-files", "--report", "--header", "h.h", "--plot", "p.svg", "50", "200", "300", "220"},
        {"--no-files", "--report=json", "--header", "h.h", "--plot", "p.svg", "--usin-list",
         "100,150,200", "50", "200", "300", "220"},
        {"--modulation", "three-phase", "--report", "--header", "h.h", "--plot", "p.svg", "50", "21",
         "300", "170"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(arguments[1] + " " + arguments[2]);
        const fs::path own = dir_ / ("run-" + arguments[1].substr(2));
        fs::create_directory(own);
        WriteFile(own / "h.h", "old header");
        WriteFile(own / "p.svg", "old plot");
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        ::close(pipeEnds[0]);  // nobody will ever read
        const Ended ended = Launch(arguments, own, pipeEnds[1]);
        ::close(pipeEnds[1]);
        EXPECT_TRUE(Exited(ended.status, 1)) << Described(ended.status);
        EXPECT_EQ(ended.err, "tesmora-tables: cannot write to standard output\n");
        EXPECT_EQ(ListDirectory(own), (std::vector<fs::path>{"h.h", "p.svg"}));
        EXPECT_EQ(ReadFile(own / "h.h"), "old header");
        EXPECT_EQ(ReadFile(own / "p.svg"), "old plot");
    }
}

// From a limit where little more than the program fits up to one where the
// run has room, in steps: every run either succeeds with its header, or
// fails with the one line and leaves the old header; none is killed. Big
// three-phase tables, and a family whose threads cannot all start.
TEST_F(TesmoraTablesFailingRun, TooLittleMemoryEndsWithOneLine) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime needs more address space than any limit here";
#endif
    const std::vector<std::vector<std::string>> cases{
        {"--no-files", "--header", "h.h", "--modulation", "three-phase", "--sampling", "natural",
         "50", "32766", "300", "220"},
        {"--no-files", "--report", "--header", "h.h", "--usin-steps", "10:150:10", "50", "4000",
         "300", "220"},
    };
    constexpr rlim_t MiB = 1024 * 1024;
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(arguments[4] + " " + arguments[5]);
        int failed = 0;
        int succeeded = 0;
        // Fine steps at the low end: what the program needs to start and what
        // the run needs can lie less than a MiB apart.
        for (rlim_t limit = 2 * MiB; limit <= 160 * MiB; limit += limit < 24 * MiB ? MiB / 4 : 8 * MiB) {
            SCOPED_TRACE("ulimit -v " + std::to_string(limit / 1024));
            // Below what the program needs to start at all, nothing is asked of it.
            if (!Exited(Launch({"--version"}, dir_.path(), -1, limit).status, 0)) continue;
            const fs::path own = dir_ / ("limit-" + std::to_string(limit / 1024));
            fs::create_directory(own);
            WriteFile(own / "h.h", "old header");
            const Ended ended = Launch(arguments, own, -1, limit);
            EXPECT_EQ(ListDirectory(own), (std::vector<fs::path>{"h.h"}));
            if (Exited(ended.status, 0)) {
                ++succeeded;
                EXPECT_NE(ReadFile(own / "h.h").find("};"), std::string::npos);
            } else {
                ++failed;
                EXPECT_TRUE(Exited(ended.status, 1)) << Described(ended.status) << "\n" << ended.err;
                EXPECT_EQ(ended.err, tesmora::OutOfMemoryLine);
                EXPECT_EQ(ReadFile(own / "h.h"), "old header");
            }
            fs::remove_all(own);
            if (succeeded >= 2) break;
        }
        EXPECT_GT(failed, 0) << "no limit was too small: the case tested nothing";
        EXPECT_GT(succeeded, 0) << "no limit was large enough";
    }
}

}  // namespace
