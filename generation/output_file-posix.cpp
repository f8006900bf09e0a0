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

}  // namespace

void OutputFile::OpenHandle(const std::filesystem::path& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) Fail(SystemReason(errno));
    handle_ = fd;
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

void OutputFile::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) Fail(SystemReason(errno));
}

bool OutputFile::TryLock() {
    // flock, not fcntl locks: those belong to the process, so two runs in
    // one process (two windows, a test) would not exclude each other.
    while (::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return false;
        // A file system without locks (some FUSE and network mounts): the
        // files are still written, as they were before there were locks.
        if (errno == EOPNOTSUPP || errno == ENOSYS || errno == ENOLCK) return true;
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
