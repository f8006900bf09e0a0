#include "output_file.h"

#include "run_error.h"

#include <algorithm>
#include <thread>

namespace tesmora {
namespace {

std::string ToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

// Left uninitialised: every byte is written before it goes out.
OutputFile::OutputFile() : buffer_(new char[BufferSize]) {}

OutputFile::~OutputFile() { CloseHandle(); }

void OutputFile::Fail(std::string reason) {
    used_ = 0;  // what could not be written is gone; never retry it
    failed_ = true;
    throw RunError::FileError(name_, std::move(reason));
}

void OutputFile::Open(const std::filesystem::path& path) {
    name_ = ToUtf8(path);
    used_ = 0;
    failed_ = false;
    unlocked_ = false;
    OpenHandle(path);
}

void OutputFile::Lock(std::chrono::steady_clock::time_point deadline) {
    // Another run holds the lock only for as long as it writes its table,
    // so polling is enough; the pause grows to keep many waiters cheap.
    std::chrono::milliseconds pause{1};
    while (!TryLock()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            Fail("文件正被另一次生成使用");
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds{20});
    }
}

void OutputFile::Empty() { Truncate(); }

bool OutputFile::CreateNew(const std::filesystem::path& path,
                           const std::filesystem::path& reportedAs) {
    name_ = ToUtf8(reportedAs);
    used_ = 0;
    failed_ = false;
    return OpenNewHandle(path);
}

void OutputFile::Adopt(std::intptr_t handle, const std::filesystem::path& reportedAs) {
    CloseHandle();
    name_ = ToUtf8(reportedAs);
    used_ = 0;
    failed_ = false;
    handle_ = handle;
}

void OutputFile::Sync() {
    if (handle_ == NoHandle) return;
    Flush();
    SyncHandle();
}

void OutputFile::CloseSynced() {
    if (handle_ == NoHandle) return;
    try {
        Sync();
    } catch (...) {
        CloseHandle();
        throw;
    }
    CloseHandleChecked();
}

void OutputFile::Rename(const std::filesystem::path& path, const std::filesystem::path& target) {
    RenameFile(path, target);
}

void OutputFile::Flush() {
    if (handle_ == NoHandle || failed_) {
        used_ = 0;
        return;
    }
    std::size_t done = 0;
    while (done < used_) done += WriteSome(buffer_.get() + done, used_ - done);
    used_ = 0;
}

bool OutputFile::TryFlush() noexcept {
    if (failed_) return false;
    try {
        Flush();
        return true;
    } catch (...) {
        return false;
    }
}

void OutputFile::Close() {
    if (handle_ == NoHandle) return;
    try {
        Flush();
    } catch (...) {
        CloseHandle();
        throw;
    }
    CloseHandleChecked();
}

void OutputFile::WriteThrough(std::string_view bytes) {
    if (bytes.size() >= BufferSize / 2) {
        Flush();
        if (handle_ == NoHandle || failed_) return;
        std::size_t done = 0;
        while (done < bytes.size()) done += WriteSome(bytes.data() + done, bytes.size() - done);
        return;
    }
    while (!bytes.empty()) {
        if (used_ == BufferSize) Flush();
        const std::size_t chunk = std::min(bytes.size(), BufferSize - used_);
        std::memcpy(buffer_.get() + used_, bytes.data(), chunk);
        used_ += chunk;
        bytes.remove_prefix(chunk);
    }
}

}  // namespace tesmora
