#pragma once

#include <cstdint>
#include <filesystem>

namespace tesmora {

// Temporary files that must not outlive a program stopped by a signal
// (Ctrl+C, a build tool giving up, a closed terminal, kill with any signal
// whose default ends the program, an abort): each registered file is removed
// by the signal's handler, which then ends the program as the signal would
// have. The platform halves are temporary_files-posix.cpp and
// temporary_files-win32.cpp.

// Installs the handlers (a hundred calls to sigaction on Linux); the first
// RegisterTemporaryFile does it, so a run that makes no temporary file
// (--version, --help, the classic files alone) installs none. A signal that
// was ignored then stays ignored.
void RemoveTemporaryFilesOnSignals();

// Holds off the signals sent from outside while it lives, so that a file is never created
// without being registered, nor registered after it is gone.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    unsigned char saved_[256];  // the signal mask before, where there is one
};

// Registers a temporary file for removal on a signal; -1 when every place is
// taken (the file is then only removed by its owner).
int RegisterTemporaryFile(const std::filesystem::path& path);
// Forgets a registered file: it was renamed into place or removed.
void UnregisterTemporaryFile(int slot) noexcept;

// A file opened for writing in directory without a name (Linux's
// O_TMPFILE), so that a program killed in any way, SIGKILL and a power cut
// included, leaves no name behind; -1 where the system or the file system
// makes none (a named temporary file is made then). Never raises.
std::intptr_t CreateUnnamedFile(const std::filesystem::path& directory);
// Gives a file made by CreateUnnamedFile its first name: 0, or the errno
// (EEXIST when the name is taken: a link replaces nothing).
int NameUnnamedFile(std::intptr_t handle, const std::filesystem::path& name);
// A number for a temporary file's name that no other program can tell in
// advance, drawn from the system's random source.
unsigned TemporaryNameNumber();
// Gives an open file the owner and group of the regular file at existing,
// as far as the process may: root keeps both, another user the group where
// it is in it. Without a file there, or where files have no owner, nothing.
void TakeOwnerOf(std::intptr_t handle, const std::filesystem::path& existing) noexcept;

}  // namespace tesmora
