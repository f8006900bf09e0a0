#include "replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include "run_error.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tesmora {
namespace {

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string Reason(int code) {
#ifdef _WIN32
    return std::system_category().message(code);
#else
    return std::generic_category().message(code);
#endif
}

int LastError() {
#ifdef _WIN32
    return static_cast<int>(GetLastError());
#else
    return errno;
#endif
}

}  // namespace

ReplacingFile::ReplacingFile(std::filesystem::path path) : path_(std::move(path)) {}

ReplacingFile::~ReplacingFile() {
    if (temporary_.empty()) return;
    CloseHandle();
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
}

void ReplacingFile::Fail(const std::filesystem::path& path, int code) {
    buffer_.clear();
    throw RunError::FileError(Utf8(path), Reason(code));
}

void ReplacingFile::Create() {
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = path_;
        candidate += ".tmp" + std::to_string(device() % 1000000);
#ifdef _WIN32
        HANDLE handle = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            Fail(path_, LastError());
        }
        handle_ = handle;
#else
        int fd;
        do {
            fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            Fail(path_, LastError());
        }
        fd_ = fd;
#endif
        temporary_ = std::move(candidate);
        buffer_.reserve(BufferSize);
        return;
    }
    Fail(path_, EEXIST);
}

void ReplacingFile::Write(std::string_view bytes) {
    buffer_ += bytes;
    if (buffer_.size() >= BufferSize) Flush();
}

void ReplacingFile::Flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
#ifdef _WIN32
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(buffer_.size() - done, 1u << 30));
        if (!WriteFile(static_cast<HANDLE>(handle_), buffer_.data() + done, chunk, &written,
                       nullptr)) {
            Fail(path_, LastError());
        }
#else
        const ssize_t written = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail(path_, LastError());
        }
#endif
        done += static_cast<std::size_t>(written);
    }
    buffer_.clear();
}

void ReplacingFile::CloseHandle() noexcept {
#ifdef _WIN32
    if (handle_ != nullptr) ::CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
#else
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
#endif
}

void ReplacingFile::Commit() {
    Flush();
#ifdef _WIN32
    HANDLE handle = static_cast<HANDLE>(handle_);
    handle_ = nullptr;
    if (!::CloseHandle(handle)) Fail(path_, LastError());
    if (!MoveFileExW(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        Fail(path_, LastError());
    }
#else
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(path_, LastError());
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) Fail(path_, LastError());
#endif
    temporary_.clear();
}

}  // namespace tesmora
