// The POSIX half of OutputFile.
#include "output_file.h"

#include "run_error.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tesmora {
namespace {

std::string SystemReason(int code) { return std::generic_category().message(code); }

// Why a file of this type takes no table, in the words of the system's own
// "Is a directory"; empty for the types that do.
std::string RefusedType(mode_t mode) {
    if (S_ISFIFO(mode)) return "Is a FIFO";
    if (S_ISSOCK(mode)) return "Is a socket";
    if (S_ISBLK(mode)) return "Is a block device";
    if (S_ISDIR(mode)) return SystemReason(EISDIR);
    if (!S_ISREG(mode) && !S_ISCHR(mode)) return "Is not a regular file";
    return {};
}

}  // namespace

void OutputFile::OpenHandle(const std::filesystem::path& path) {
    // Without blocking: opening a FIFO for writing would wait for a reader
    // for ever. Blocking writes are restored once the file is known to be
    // one that takes a table.
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int code = errno;
        // A FIFO with no reader and a socket both say only "No such device
        // or address"; say what the name is instead.
        struct stat status {};
        if (code == ENXIO && ::stat(path.c_str(), &status) == 0) {
            if (std::string refused = RefusedType(status.st_mode); !refused.empty()) {
                Fail(std::move(refused));
            }
        }
        Fail(SystemReason(code));
    }
    handle_ = fd;
    struct stat status {};
    if (::fstat(fd, &status) != 0) Fail(SystemReason(errno));
    if (std::string refused = RefusedType(status.st_mode); !refused.empty()) {
        Fail(std::move(refused));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) Fail(SystemReason(errno));
}

bool OutputFile::OpenNewHandle(const std::filesystem::path& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        Fail(SystemReason(errno));
    }
    handle_ = fd;
    return true;
}

void OutputFile::TakePermissionsOf(const std::filesystem::path& existing) {
    struct stat status {};
    if (::stat(existing.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    // The read, write and execute bits; set-user-ID and the like are not
    // carried over to a file the user did not make so.
    if (::fchmod(static_cast<int>(handle_), status.st_mode & 0777) != 0) Fail(SystemReason(errno));
}

void OutputFile::RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) Fail(SystemReason(errno));
}

bool OutputFile::TryLock() {
    // flock, not fcntl locks: those belong to the process, so two runs in
    // one process (two windows, a test) would not exclude each other.
    while (::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return false;
        // A file system without locks (some FUSE and network mounts): the
        // files are still written, as they were before there were locks.
        if (errno == EOPNOTSUPP || errno == ENOSYS || errno == ENOLCK) {
            unlocked_ = true;
            return true;
        }
        if (errno != EINTR) Fail(SystemReason(errno));
    }
    return true;
}

void OutputFile::Truncate() {
    const int fd = static_cast<int>(handle_);
    struct stat status {};
    if (::fstat(fd, &status) != 0) Fail(SystemReason(errno));
    if (!S_ISREG(status.st_mode)) return;
    while (::ftruncate(fd, 0) != 0) {
        if (errno != EINTR) Fail(SystemReason(errno));
    }
}

void OutputFile::SyncHandle() {
    while (::fsync(static_cast<int>(handle_)) != 0) {
        if (errno != EINTR) Fail(SystemReason(errno));
    }
}

std::size_t OutputFile::WriteSome(const char* bytes, std::size_t size) {
    for (;;) {
        const ssize_t written = ::write(static_cast<int>(handle_), bytes, size);
        if (written > 0) return static_cast<std::size_t>(written);
        if (written < 0 && errno == EINTR) continue;
        // write returns 0 only for an empty request, which never comes here.
        Fail(SystemReason(written < 0 ? errno : EIO));
    }
}

void OutputFile::CloseHandle() noexcept {
    if (handle_ != NoHandle) {
        ::close(static_cast<int>(handle_));
        handle_ = NoHandle;
    }
}

void OutputFile::CloseHandleChecked() {
    const int fd = static_cast<int>(handle_);
    handle_ = NoHandle;
    // Not retried on EINTR: on Linux the descriptor is gone either way.
    if (::close(fd) != 0 && errno != EINTR) Fail(SystemReason(errno));
}

}  // namespace tesmora
