// The Windows half of OutputFile: wide file names, and the system's own
// wording for errors.
#include "output_file.h"

#include "run_error.h"

#include <algorithm>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace tesmora {
namespace {

// The system's own wording for a Windows error code, as UTF-8.
std::string SystemReason(DWORD code) {
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    if (length > 0 && text != nullptr) {
        while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' ||
                              text[length - 1] == L' ' || text[length - 1] == L'.' ||
                              text[length - 1] == L'\x3002')) {
            --length;
        }
        int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                       nullptr, nullptr);
        reason.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), reason.data(), size,
                            nullptr, nullptr);
    }
    if (text != nullptr) LocalFree(text);
    if (reason.empty()) reason = "Windows error " + std::to_string(code);
    return reason;
}

HANDLE ToHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The lock covers every byte the file can ever have.
constexpr DWORD WholeFile = MAXDWORD;

}  // namespace

void OutputFile::OpenHandle(const std::filesystem::path& path) {
    // Shared for writing so that another run gets as far as the lock and
    // waits there; the lock then keeps everyone else's writes out.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) Fail(SystemReason(GetLastError()));
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    // A disk file or a device such as NUL takes a table; a pipe does not.
    const DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_CHAR) {
        Fail(type == FILE_TYPE_PIPE ? "Is a pipe" : "Is not a disk file");
    }
}

bool OutputFile::OpenNewHandle(const std::filesystem::path& path) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_EXISTS) return false;
        Fail(SystemReason(code));
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    return true;
}

// A Windows file has attributes, not mode bits: the new file keeps the
// normal ones, so that it can be removed again if the run fails.
void OutputFile::TakePermissionsOf(const std::filesystem::path&) {}

void OutputFile::RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        Fail(SystemReason(GetLastError()));
    }
}

bool OutputFile::TryLock() {
    OVERLAPPED from{};
    if (LockFileEx(ToHandle(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                   WholeFile, WholeFile, &from)) {
        return true;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_LOCK_VIOLATION) return false;
    // A network share or a device without locks: written unlocked.
    if (code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION) {
        unlocked_ = true;
        return true;
    }
    Fail(SystemReason(code));
}

void OutputFile::Truncate() {
    HANDLE handle = ToHandle(handle_);
    if (GetFileType(handle) != FILE_TYPE_DISK) return;
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
        Fail(SystemReason(GetLastError()));
    }
}

void OutputFile::SyncHandle() {
    if (!FlushFileBuffers(ToHandle(handle_))) Fail(SystemReason(GetLastError()));
}

std::size_t OutputFile::WriteSome(const char* bytes, std::size_t size) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(ToHandle(handle_), bytes, chunk, &written, nullptr)) {
        Fail(SystemReason(GetLastError()));
    }
    if (written == 0) Fail(SystemReason(ERROR_WRITE_FAULT));
    return written;
}

void OutputFile::CloseHandle() noexcept {
    if (handle_ == NoHandle) return;
    HANDLE handle = ToHandle(handle_);
    handle_ = NoHandle;
    // Unlocked first: a lock left to the close may linger for a while.
    OVERLAPPED from{};
    UnlockFileEx(handle, 0, WholeFile, WholeFile, &from);
    ::CloseHandle(handle);
}

void OutputFile::CloseHandleChecked() {
    HANDLE handle = ToHandle(handle_);
    handle_ = NoHandle;
    OVERLAPPED from{};
    UnlockFileEx(handle, 0, WholeFile, WholeFile, &from);
    if (!::CloseHandle(handle)) Fail(SystemReason(GetLastError()));
}

}  // namespace tesmora
