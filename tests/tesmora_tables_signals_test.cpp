// tesmora-tables --header --plot stopped at random moments by each signal
// whose default ends a program, many runs at a time: no temporary file is
// ever left, and the header and the plot are each the old file or the whole
// new one. SIGKILL, which no handler sees, leaves no name either.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "posix_support.h"
#include "temporary_files.h"
#include "test_support.h"
#include "tesmora_tables_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tesmora::testing::ListDirectory;
using tesmora::testing::ReadFile;
using tesmora::testing::TempDir;
using tesmora::testing::WriteFile;

// What a terminal, a build tool, kill or a timer may send.
const int Signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                       SIGPROF, SIGXCPU, SIGPOLL, SIGPWR, SIGRTMIN, SIGRTMAX};

std::vector<std::string> Arguments(const char* pulses) {
    return {"--no-files", "--header", "h.h", "--plot", "p.svg", "50", pulses, "300", "220"};
}

// Starts tesmora-tables (or program) in directory, its output going
// nowhere, or its standard output into stdoutFd.
pid_t Start(const fs::path& directory, const std::vector<std::string>& arguments, int stdoutFd = -1,
            const char* program = nullptr) {
    std::vector<std::string> strings{program != nullptr ? std::string(program) : tesmora::testing::TablesProgram.string()};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    const std::string cwd = directory.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd : {0, 1, 2}) ::dup2(null, fd);
        if (stdoutFd >= 0) ::dup2(stdoutFd, 1);
        // As from a terminal, even when the tests run where these are ignored
        // (a background job of a shell ignores SIGINT).
        for (int signal : Signals) std::signal(signal, SIG_DFL);
        // SIGQUIT and SIGXCPU would leave a core file.
        const struct rlimit noCore {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (::chdir(cwd.c_str()) == 0) ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

struct Output {
    std::string header;
    std::string plot;
};

TEST(TesmoraTablesSignals, SignalledRunsLeaveNoTemporaryFileAndNoPartialOutput) {
    TempDir dir;
    // The output of an older run, and of the run that is stopped, each left alone.
    auto alone = [&](const char* name, const char* pulses) {
        const fs::path own = dir / name;
        fs::create_directory(own);
        const tesmora::testing::ProcessResult r =
            tesmora::testing::RunProcess(tesmora::testing::TablesProgram, Arguments(pulses), own);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return Output{ReadFile(own / "h.h"), ReadFile(own / "p.svg")};
    };
    const Output before = alone("before", "20");
    const Output after = alone("after", "4000");
    ASSERT_NE(before.header, after.header);

    // The moments to stop at spread over a whole run, from its start to a
    // little past its end.
    std::vector<Clock::duration> durations;
    for (int k = 0; k < 5; ++k) {
        const fs::path own = dir / ("timing-" + std::to_string(k));
        fs::create_directory(own);
        const auto start = Clock::now();
        ASSERT_EQ(Wait(Start(own, Arguments("4000"))), 0);
        durations.push_back(Clock::now() - start);
    }
    std::sort(durations.begin(), durations.end());
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(durations[2]) * 3 / 2;

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long long> moment(0, span.count());

    constexpr int Runs = 500;
    constexpr int Batch = 25;  // at a time
    int stopped = 0;
    int finished = 0;
    for (int first = 0; first < Runs; first += Batch) {
        struct Run {
            fs::path directory;
            pid_t pid;
            Clock::time_point stopAt;
            int signal;
        };
        std::vector<Run> runs;
        for (int k = first; k < first + Batch; ++k) {
            const fs::path own = dir / ("run-" + std::to_string(k));
            fs::create_directory(own);
            WriteFile(own / "h.h", before.header);
            WriteFile(own / "p.svg", before.plot);
            const auto started = Clock::now();
            const pid_t pid = Start(own, Arguments("4000"));
            ASSERT_GT(pid, 0);
            // Each signal in turn, so that every one is sent many times.
            runs.push_back({own, pid, started + std::chrono::microseconds(moment(random)),
                            Signals[k % std::size(Signals)]});
        }
        std::vector<Run*> byMoment;
        for (Run& run : runs) byMoment.push_back(&run);
        std::sort(byMoment.begin(), byMoment.end(),
                  [](const Run* a, const Run* b) { return a->stopAt < b->stopAt; });
        for (const Run* run : byMoment) {
            std::this_thread::sleep_until(run->stopAt);
            ::kill(run->pid, run->signal);
        }
        for (const Run& run : runs) {
            const int status = Wait(run.pid);
            if (WIFSIGNALED(status)) {
                EXPECT_EQ(WTERMSIG(status), run.signal);
                ++stopped;
            } else {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                ++finished;
            }
            SCOPED_TRACE(run.directory.filename().string());
            EXPECT_EQ(ListDirectory(run.directory), (std::vector<fs::path>{"h.h", "p.svg"}));
            const std::string header = ReadFile(run.directory / "h.h");
            const std::string plot = ReadFile(run.directory / "p.svg");
            EXPECT_TRUE(header == before.header || header == after.header)
                << "a header of " << header.size() << " bytes";
            EXPECT_TRUE(plot == before.plot || plot == after.plot)
                << "a plot of " << plot.size() << " bytes";
        }
        if (::testing::Test::HasFailure()) break;
    }
    ::testing::Test::RecordProperty("stopped", stopped);
    ::testing::Test::RecordProperty("finished", finished);
    std::printf("%d runs stopped by a signal, %d finished\n", stopped, finished);
    EXPECT_GT(stopped, 0) << "no run was stopped: the test tested nothing";
}

// A run of --report --header --plot whose report goes into a pipe that
// holds far less than it: the run waits on its reader, with the header and
// the plot made but not yet in place.
class WaitingRun {
public:
    WaitingRun(const fs::path& directory, const char* program, const char* preload) {
        EXPECT_EQ(::pipe2(report_, O_CLOEXEC), 0);
        EXPECT_GE(::fcntl(report_[0], F_SETPIPE_SZ, 4096), 0);
        std::vector<std::string> arguments = Arguments("2000");
        arguments.insert(arguments.begin(), "--report");
        // Under AddressSanitizer the preloaded library comes before its
        // runtime, which it would refuse.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string asanBefore = asan != nullptr ? asan : "";
        if (preload != nullptr) {
            ::setenv("LD_PRELOAD", preload, 1);
            ::setenv("ASAN_OPTIONS", (asanBefore.empty() ? "" : asanBefore + ":").append("verify_asan_link_order=0").c_str(), 1);
        }
        pid_ = Start(directory, arguments, report_[1], program);
        if (preload != nullptr) {
            ::unsetenv("LD_PRELOAD");
            if (asan != nullptr) {
                ::setenv("ASAN_OPTIONS", asanBefore.c_str(), 1);
            } else {
                ::unsetenv("ASAN_OPTIONS");
            }
        }
        ::close(report_[1]);
        // The report's first bytes: both files have been written by now.
        pollfd readable{report_[0], POLLIN, 0};
        EXPECT_EQ(::poll(&readable, 1, -1), 1);
        char first[64];
        EXPECT_GT(::read(report_[0], first, sizeof first), 0);
    }
    ~WaitingRun() { ::close(report_[0]); }
    WaitingRun(const WaitingRun&) = delete;
    WaitingRun& operator=(const WaitingRun&) = delete;

    // Ends the run with the signal; its wait status.
    int Stop(int signal) {
        ::kill(pid_, signal);
        return Wait(pid_);
    }
    // Reads the whole report; the run's wait status.
    int Drain() {
        char buffer[65536];
        while (::read(report_[0], buffer, sizeof buffer) > 0) {
        }
        return Wait(pid_);
    }

private:
    int report_[2] = {-1, -1};
    pid_t pid_ = -1;
};

// Killed while its report goes out: nothing but the old files, whose text is
// unchanged, is ever beside them, neither while it waits nor after SIGKILL.
TEST(TesmoraTablesSignals, AKilledRunLeavesNoName) {
    TempDir dir;
    WriteFile(dir / "h.h", "old header");
    WriteFile(dir / "p.svg", "old plot");
    WaitingRun run(dir.path(), nullptr, nullptr);
    EXPECT_EQ(ListDirectory(dir.path()), (std::vector<fs::path>{"h.h", "p.svg"}));
    const int status = run.Stop(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended before it was killed: " << status;
    EXPECT_EQ(ListDirectory(dir.path()), (std::vector<fs::path>{"h.h", "p.svg"}));
    EXPECT_EQ(ReadFile(dir / "h.h"), "old header");
    EXPECT_EQ(ReadFile(dir / "p.svg"), "old plot");
}

// Where the system makes no unnamed file, the new files wait under names of
// their own beside the old ones, which a signal removes, and a run that goes
// through puts the same bytes in place.
TEST(TesmoraTablesSignals, WithoutUnnamedFilesTheTemporaryNamesGoWithTheRun) {
    TempDir dir;
    for (const char* name : {"h.h", "p.svg"}) WriteFile(dir / name, "old");
    {
        WaitingRun run(dir.path(), TESMORA_PRELOADABLE_TABLES_PATH, TESMORA_NO_TMPFILE_PATH);
        const std::vector<fs::path> waiting = ListDirectory(dir.path());
        ASSERT_EQ(waiting.size(), 4u) << "the named temporaries are beside their targets";
        EXPECT_EQ(waiting[0], "h.h");
        EXPECT_EQ(waiting[1].string().rfind("h.h.tmp", 0), 0u) << waiting[1];
        EXPECT_EQ(waiting[2], "p.svg");
        EXPECT_EQ(waiting[3].string().rfind("p.svg.tmp", 0), 0u) << waiting[3];
        const int status = run.Stop(SIGTERM);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    }
    EXPECT_EQ(ListDirectory(dir.path()), (std::vector<fs::path>{"h.h", "p.svg"}));
    EXPECT_EQ(ReadFile(dir / "h.h"), "old");
    TempDir unnamed;
    for (const fs::path& where : {dir.path(), unnamed.path()}) {
        WaitingRun run(where, TESMORA_PRELOADABLE_TABLES_PATH, where == dir.path() ? TESMORA_NO_TMPFILE_PATH : nullptr);
        const int status = run.Drain();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(ListDirectory(dir.path()), (std::vector<fs::path>{"h.h", "p.svg"}));
    EXPECT_EQ(ReadFile(dir / "h.h"), ReadFile(unnamed / "h.h"));
    EXPECT_EQ(ReadFile(dir / "p.svg"), ReadFile(unnamed / "p.svg"));
}

}  // namespace

namespace {

// Whether the process has a handler for SIGTERM, from its SigCgt mask.
bool CatchesTerm(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    ADD_FAILURE() << "no SigCgt for " << pid;
    return false;
}

// Starts tesmora-tables in directory with its standard output into a pipe;
// returns the pipe's reading end once the first byte has come (the run is
// then in its report, which fills the pipe and waits for a reader).
int StartReport(const fs::path& directory, std::vector<std::string> arguments, pid_t& pid) {
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    std::vector<std::string> strings{tesmora::testing::TablesProgram.string()};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    const std::string cwd = directory.string();
    pid = ::fork();
    if (pid == 0) {
        ::dup2(ends[1], 1);
        ::close(ends[0]);
        if (::chdir(cwd.c_str()) == 0) ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    char first;
    if (::read(ends[0], &first, 1) != 1) ADD_FAILURE() << "no report";
    return ends[0];
}

// Reads the rest and waits for the run's end; its exit status.
int Finish(int reader, pid_t pid) {
    char buffer[65536];
    while (::read(reader, buffer, sizeof buffer) > 0) {}
    ::close(reader);
    const int status = Wait(pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A report alone makes no temporary file and installs no handler; the
// first registered temporary file brings them (in a child of its own, as
// a program starts with none).
TEST(TesmoraTablesSignals, TheHandlersComeWithTheFirstTemporaryFile) {
    const TempDir dir;
    pid_t pid = 0;
    const int reader = StartReport(dir.path(), {"--no-files", "--report=json", "50", "2000", "300", "220"}, pid);
    EXPECT_FALSE(CatchesTerm(pid));
    EXPECT_EQ(Finish(reader, pid), 0);

    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGTERM, SIG_DFL);
        const bool before = CatchesTerm(::getpid());
        const int slot = tesmora::RegisterTemporaryFile(dir / "named.tmp");
        const bool after = CatchesTerm(::getpid());
        tesmora::UnregisterTemporaryFile(slot);
        ::_exit(!before && after ? 0 : 1);
    }
    const int status = Wait(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
