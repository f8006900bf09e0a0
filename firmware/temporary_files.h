#pragma once

#include <filesystem>

namespace tesmora {

// Temporary files that must not outlive a program stopped by a signal
// (Ctrl+C, a build tool giving up, a closed terminal, kill with any signal
// whose default ends the program, an abort): each registered file is removed
// by the signal's handler, which then ends the program as the signal would
// have. The platform halves are temporary_files-posix.cpp and
// temporary_files-win32.cpp.

// Installs the handlers; a program calls this at its start. A signal that
// was ignored when the program started stays ignored.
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

}  // namespace tesmora
