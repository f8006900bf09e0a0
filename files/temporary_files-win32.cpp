// The Windows half of the temporary files: Ctrl+C and Ctrl+Break arrive as
// SIGINT and SIGBREAK on a thread of their own, where removing a file is safe;
// abort (an uncaught exception) raises SIGABRT.
#include "temporary_files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <random>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace tesmora {
namespace {

constexpr int Slots = 8;
std::atomic<wchar_t*> registered[Slots];

void RemoveAndStop(int signal) {
    for (std::atomic<wchar_t*>& slot : registered) {
        if (const wchar_t* path = slot.load()) DeleteFileW(path);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void RemoveTemporaryFilesOnSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGBREAK, SIGABRT}) {
        if (std::signal(signal, RemoveAndStop) == SIG_IGN) std::signal(signal, SIG_IGN);
    }
}

// No signal masks on Windows: the handler's thread may run at any time.
SignalsHeld::SignalsHeld() : saved_{} {}
SignalsHeld::~SignalsHeld() = default;

int RegisterTemporaryFile(const std::filesystem::path& path) {
    static std::once_flag installed;
    std::call_once(installed, RemoveTemporaryFilesOnSignals);
    wchar_t* copy = _wcsdup(path.c_str());
    if (copy == nullptr) return -1;
    for (int slot = 0; slot < Slots; ++slot) {
        wchar_t* empty = nullptr;
        if (registered[slot].compare_exchange_strong(empty, copy)) return slot;
    }
    std::free(copy);
    return -1;
}

void UnregisterTemporaryFile(int slot) noexcept {
    if (slot < 0 || slot >= Slots) return;
    std::free(registered[slot].exchange(nullptr));
}

// rand_s underneath: no question to the processor first.
unsigned TemporaryNameNumber() { return std::random_device()(); }

// Windows has no file without a name: the named temporary file is made,
// which a killed program leaves behind. Its files have no POSIX owner.
std::intptr_t CreateUnnamedFile(const std::filesystem::path&) { return -1; }
int NameUnnamedFile(std::intptr_t, const std::filesystem::path&) { return ENOSYS; }
void TakeOwnerOf(std::intptr_t, const std::filesystem::path&) noexcept {}

}  // namespace tesmora
