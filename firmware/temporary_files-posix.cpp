// The POSIX half of the temporary files: sigaction handlers that call only
// unlink, signal and raise, which are safe in a signal handler.
#include "temporary_files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <unistd.h>

namespace tesmora {
namespace {

constexpr int Slots = 8;
// Each a path made with malloc, or null; the handler only reads them.
std::atomic<char*> registered[Slots];
static_assert(std::atomic<char*>::is_always_lock_free);

constexpr int Stopping[] = {SIGINT, SIGTERM, SIGHUP};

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

sigset_t StoppingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : Stopping) sigaddset(&set, signal);
    return set;
}

}  // namespace

void RemoveTemporaryFilesOnSignals() {
    for (int signal : Stopping) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = RemoveAndStop;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

SignalsHeld::SignalsHeld() {
    static_assert(sizeof(sigset_t) <= sizeof saved_);
    const sigset_t set = StoppingSet();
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

}  // namespace tesmora
