#include "output_file.h"

#include "run_error.h"

#include <algorithm>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#endif

namespace tesmora {
namespace {

std::string ToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

#ifdef _WIN32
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
#else
std::string SystemReason(int code) { return std::generic_category().message(code); }
#endif

}  // namespace

OutputFile::OutputFile() : buffer_(std::make_unique_for_overwrite<char[]>(BufferSize)) {}

OutputFile::~OutputFile() {
    try {
        Flush();
    } catch (...) {
        // Already failing: the first error is the one that is reported.
    }
    CloseHandle();
}

void OutputFile::Fail(std::string reason) {
    used_ = 0;  // what could not be written is gone; never retry it
    throw RunError::FileError(name_, std::move(reason));
}

#ifdef _WIN32

void OutputFile::Create(const std::filesystem::path& path) {
    name_ = ToUtf8(path);
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) Fail(SystemReason(GetLastError()));
    handle_ = handle;
}

void OutputFile::Flush() {
    if (handle_ == nullptr) {
        used_ = 0;
        return;
    }
    std::size_t done = 0;
    while (done < used_) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(used_ - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(static_cast<HANDLE>(handle_), buffer_.get() + done, chunk, &written,
                       nullptr)) {
            Fail(SystemReason(GetLastError()));
        }
        done += written;
    }
    used_ = 0;
}

void OutputFile::CloseHandle() noexcept {
    if (handle_ != nullptr) {
        ::CloseHandle(static_cast<HANDLE>(handle_));
        handle_ = nullptr;
    }
}

void OutputFile::Close() {
    if (handle_ == nullptr) return;
    try {
        Flush();
    } catch (...) {
        CloseHandle();
        throw;
    }
    HANDLE handle = static_cast<HANDLE>(handle_);
    handle_ = nullptr;
    if (!::CloseHandle(handle)) Fail(SystemReason(GetLastError()));
}

#else

void OutputFile::Create(const std::filesystem::path& path) {
    name_ = ToUtf8(path);
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) Fail(SystemReason(errno));
    fd_ = fd;
}

void OutputFile::Flush() {
    if (fd_ < 0) {
        used_ = 0;
        return;
    }
    std::size_t done = 0;
    while (done < used_) {
        ssize_t written = ::write(fd_, buffer_.get() + done, used_ - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail(SystemReason(errno));
        }
        done += static_cast<std::size_t>(written);
    }
    used_ = 0;
}

void OutputFile::CloseHandle() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void OutputFile::Close() {
    if (fd_ < 0) return;
    try {
        Flush();
    } catch (...) {
        CloseHandle();
        throw;
    }
    int fd = fd_;
    fd_ = -1;
    // Not retried on EINTR: on Linux the descriptor is gone either way.
    if (::close(fd) != 0 && errno != EINTR) Fail(SystemReason(errno));
}

#endif

void OutputFile::WriteThrough(std::string_view bytes) {
    while (!bytes.empty()) {
        if (used_ == BufferSize) Flush();
        const std::size_t chunk = std::min(bytes.size(), BufferSize - used_);
        std::memcpy(buffer_.get() + used_, bytes.data(), chunk);
        used_ += chunk;
        bytes.remove_prefix(chunk);
    }
}

}  // namespace tesmora
