#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tesmora {

// A file written anew through a buffer, where every failure, the last flush
// and the close included, raises a file-error RunError with the system's
// reason. Bytes go out exactly as given: no line-end conversion.
//
// Two runs writing the same file at once would mix their bytes, so the file
// is opened without truncating it, locked for this writer alone, and only
// then emptied; the lock is held until the file is closed. Open, Lock and
// Empty are separate steps so that a writer of several files can hold every
// lock before it empties any file.
//
// The platform halves are output_file-posix.cpp and output_file-win32.cpp.
class OutputFile {
public:
    // How long Create waits for a lock held by another run before it fails.
    static constexpr std::chrono::seconds LockWait{5};

    OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Closes the file without writing what is still buffered: after a failed
    // run only the owner knows whether those bytes may still go out.
    ~OutputFile();

    // Opens or creates the file for writing, keeping what it holds. Only a
    // regular file or a device is taken: a FIFO would block the run, and a
    // socket or a block device is no place for a table. Never blocks.
    void Open(const std::filesystem::path& path);
    // Waits until deadline for the lock of the opened file, then fails. On a
    // file system that takes no locks it goes on unlocked (see unlocked()).
    void Lock(std::chrono::steady_clock::time_point deadline);
    // True when the file system refused to lock the file at all.
    bool unlocked() const noexcept { return unlocked_; }
    // Empties the locked file (a device such as /dev/full has nothing to empty).
    void Empty();
    // Creates a file that does not exist yet, without a lock: false if one
    // does. Errors name reportedAs, for a file made under a temporary name
    // and known to the user by the name it will take (see ReplacingFile).
    bool CreateNew(const std::filesystem::path& path, const std::filesystem::path& reportedAs);
    // Gives the file made by CreateNew the permissions of the regular file
    // at existing, if one is there, so that a file replaced by it keeps its
    // mode (on Windows, where files have no mode bits, it does nothing).
    void TakePermissionsOf(const std::filesystem::path& existing);
    // Takes a file opened elsewhere for writing, such as one that has no
    // name yet; errors name reportedAs.
    void Adopt(std::intptr_t handle, const std::filesystem::path& reportedAs);
    // The open file's descriptor or HANDLE, -1 when none is open.
    std::intptr_t handle() const noexcept { return handle_; }
    // Flushes and waits until the system has the file on disk; it stays open.
    void Sync();
    // Flushes the file made by CreateNew, waits until the system has it on
    // disk (a crash then leaves the old target or the whole new one, never an
    // empty one) and closes it.
    void CloseSynced();
    // Renames the closed file from path to target, replacing target.
    void Rename(const std::filesystem::path& path, const std::filesystem::path& target);
    // Inline: a run calls this for every item of both files. Half a
    // buffer or more goes out without being copied into it.
    void Write(std::string_view bytes) {
        if (bytes.size() <= BufferSize - used_ && bytes.size() < BufferSize / 2) {
            std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
        } else {
            WriteThrough(bytes);
        }
    }
    // Room for up to `size` bytes (no more than the buffer holds) written in
    // place, handed back with Commit: table items go straight into the buffer.
    char* Reserve(std::size_t size) {
        if (size > BufferSize - used_) Flush();
        return buffer_.get() + used_;
    }
    void Commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
    // Writes out what is buffered without raising. False when that fails, and
    // when a write of this file has failed before: nothing goes out after that.
    bool TryFlush() noexcept;
    // True once a write, the lock or the close of this file has failed.
    bool failed() const noexcept { return failed_; }
    // Flushes and closes; the file is closed afterwards even if that fails.
    void Close();
    // Closes at once, dropping what is buffered.
    void Discard() noexcept {
        used_ = 0;
        CloseHandle();
    }

private:
    static constexpr std::size_t BufferSize = 64 * 1024;
    // A file descriptor, or a Windows HANDLE; -1 is neither.
    using Handle = std::intptr_t;
    static constexpr Handle NoHandle = -1;

    void WriteThrough(std::string_view bytes);
    void Flush();
    [[noreturn]] void Fail(std::string reason);

    // The platform halves. Those that can fail raise through Fail.
    // Opens or creates the file for writing, keeping what it holds.
    void OpenHandle(const std::filesystem::path& path);
    // Creates the file for writing; false if it exists already.
    bool OpenNewHandle(const std::filesystem::path& path);
    // Renames a closed file, replacing the target.
    void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);
    // Takes the lock if no one else holds it; false if someone does. Sets
    // unlocked_ and returns true where the file system has no locks.
    bool TryLock();
    // Empties the file (a device has nothing to empty).
    void Truncate();
    // Has the system write the file's data out to the disk.
    void SyncHandle();
    // Writes some of the bytes, at least one; returns how many.
    std::size_t WriteSome(const char* bytes, std::size_t size);
    // Closes and forgets the handle, ignoring any error.
    void CloseHandle() noexcept;
    // Closes and forgets the handle; raises if the system reports an error.
    void CloseHandleChecked();

    std::string name_;  // UTF-8, for error messages
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
    bool unlocked_ = false;
    Handle handle_ = NoHandle;
};

}  // namespace tesmora
