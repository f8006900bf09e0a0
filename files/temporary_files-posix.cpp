// The POSIX half of the temporary files: sigaction handlers that call only
// unlink, signal and raise, which are safe in a signal handler.
#include "temporary_files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmora {
namespace {

constexpr int Slots = 8;
// Each a path made with malloc, or null; the handler only reads them.
std::atomic<char*> registered[Slots];
static_assert(std::atomic<char*>::is_always_lock_free);

// Every signal whose default action ends the process, sent from outside
// (a terminal, a build tool, kill, a timer). SIGPIPE is not here: it is
// ignored, so a closed pipe fails a write instead. SIGXFSZ neither: it is
// ignored too (file_size_limit.h).
constexpr int Sent[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Those the program raises on itself: abort (an uncaught exception) and the
// faults. They are never held off, which would not stop a fault anyway.
constexpr int Raised[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

extern "C" void RemoveAndStop(int signal) {
    const int saved = errno;
    for (std::atomic<char*>& slot : registered) {
        if (const char* path = slot.load()) ::unlink(path);
    }
    errno = saved;
    // The handler was reset to the default on entry (SA_RESETHAND): the
    // signal raised again ends the program once this handler returns.
    ::raise(signal);
}

template <typename Each>
void ForEachSent(Each each) {
    for (int signal : Sent) each(signal);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
#endif
}

sigset_t SentSet() {
    sigset_t set;
    sigemptyset(&set);
    ForEachSent([&](int signal) { sigaddset(&set, signal); });
    return set;
}

// A signal ignored when the program started stays ignored. A fault keeps a
// handler that was there before (a sanitizer's, which reports it).
void Install(int signal, bool onlyOverDefault) {
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) return;
    if (onlyOverDefault && ((before.sa_flags & SA_SIGINFO) != 0 || before.sa_handler != SIG_DFL)) return;
    struct sigaction action {};
    action.sa_handler = RemoveAndStop;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    // One signal on the way out holds off the others until it has cleaned up.
    ForEachSent([&](int other) { sigaddset(&action.sa_mask, other); });
    sigaction(signal, &action, nullptr);
}

}  // namespace

void RemoveTemporaryFilesOnSignals() {
    ForEachSent([](int signal) { Install(signal, false); });
    for (int signal : Raised) Install(signal, true);
}

SignalsHeld::SignalsHeld() {
    static_assert(sizeof(sigset_t) <= sizeof saved_);
    const sigset_t set = SentSet();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &set, &before);
    std::memcpy(saved_, &before, sizeof before);
}

SignalsHeld::~SignalsHeld() {
    sigset_t before;
    std::memcpy(&before, saved_, sizeof before);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

int RegisterTemporaryFile(const std::filesystem::path& path) {
    static std::once_flag installed;
    std::call_once(installed, RemoveTemporaryFilesOnSignals);
    char* copy = ::strdup(path.c_str());
    if (copy == nullptr) return -1;
    for (int slot = 0; slot < Slots; ++slot) {
        char* empty = nullptr;
        if (registered[slot].compare_exchange_strong(empty, copy)) return slot;
    }
    std::free(copy);
    return -1;
}

void UnregisterTemporaryFile(int slot) noexcept {
    if (slot < 0 || slot >= Slots) return;
    std::free(registered[slot].exchange(nullptr));
}

namespace {

// The name under which an open file can be linked without the privilege
// that linkat's AT_EMPTY_PATH asks for.
std::string ProcessFdPath(std::intptr_t handle) { return "/proc/self/fd/" + std::to_string(handle); }

}  // namespace

std::intptr_t CreateUnnamedFile(const std::filesystem::path& directory) {
#ifdef O_TMPFILE
    int fd;
    do {
        fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    // Unsupported (EOPNOTSUPP, EISDIR before Linux 3.11) or refused: a named
    // file is tried then, and it reports what is wrong with the place.
    if (fd < 0) return -1;
    // Without /proc the file could never be given its name.
    if (::access(ProcessFdPath(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
#else
    (void)directory;
    return -1;
#endif
}

int NameUnnamedFile(std::intptr_t handle, const std::filesystem::path& name) {
    while (::linkat(AT_FDCWD, ProcessFdPath(handle).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

unsigned TemporaryNameNumber() {
    // One call to the kernel: std::random_device first asks the processor
    // what it has, which costs more than the rest of a small header's commit.
    unsigned number = 0;
    if (::getentropy(&number, sizeof number) == 0) return number;
    return std::random_device()();
}

void TakeOwnerOf(std::intptr_t handle, const std::filesystem::path& existing) noexcept {
    struct stat status {};
    if (::stat(existing.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    const int fd = static_cast<int>(handle);
    if (::fchown(fd, status.st_uid, status.st_gid) == 0) return;
    // Not allowed to give the file away: the group, where the user is in it.
    if (::fchown(fd, static_cast<uid_t>(-1), status.st_gid) != 0) return;
}

}  // namespace tesmora
