#include "replacing_file.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "run_error.h"
#include "temporary_files.h"

namespace tesmora {
namespace {

namespace fs = std::filesystem;

std::string TypeName(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory: return "directory";
    case fs::file_type::character: return "character device";
    case fs::file_type::block: return "block device";
    case fs::file_type::fifo: return "FIFO";
    case fs::file_type::socket: return "socket";
    default: return "unknown kind of file";
    }
}

std::string Utf8(const fs::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// The first of up to 100 names beside target that take accepts; take makes
// its file exclusively, so that no name someone planted (a file or a link)
// is ever opened. Empty when every one was taken.
template <typename Take>
fs::path FreeName(const fs::path& target, Take take) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = target;
        candidate += ".tmp" + std::to_string(TemporaryNameNumber() % 1000000);
        if (take(candidate)) return candidate;
    }
    return {};
}

[[noreturn]] void Refuse(const fs::path& path, int code) {
    throw RunError::FileError(Utf8(path), std::generic_category().message(code));
}

}  // namespace

ReplacingFile::ReplacingFile(fs::path path) : path_(std::move(path)) {}

ReplacingFile::~ReplacingFile() { RemoveTemporary(); }

void ReplacingFile::RemoveTemporary() noexcept {
    if (temporary_.empty() && !unnamed_) return;
    SignalsHeld held;
    file_.Discard();  // closed first: Windows removes no open file
    unnamed_ = false;
    if (temporary_.empty()) return;
    std::error_code ignored;
    fs::remove(temporary_, ignored);
    temporary_.clear();
    UnregisterTemporaryFile(registration_);
    registration_ = -1;
}

std::string ReplacingFile::Obstacle(const fs::path& path) {
    std::error_code error;
    const fs::file_status own = fs::symlink_status(path, error);
    // Nothing there, or a path the creation of the file will report on.
    if (error || own.type() == fs::file_type::not_found) return {};
    if (own.type() == fs::file_type::regular) return {};
    if (own.type() != fs::file_type::symlink) return TypeName(own.type());
    const fs::file_status target = fs::status(path, error);
    if (target.type() == fs::file_type::regular) return {};
    if (target.type() == fs::file_type::not_found) return "dangling symbolic link";
    if (error) return "symbolic link that cannot be followed";
    return "symbolic link to a " + TypeName(target.type());
}

void ReplacingFile::Check() {
    CreateTemporary();
    RemoveTemporary();
}

void ReplacingFile::Prepare(std::string_view bytes) {
    Begin();
    Append(bytes);
    Finish();
}

void ReplacingFile::Begin() { CreateTemporary(); }

void ReplacingFile::Finish() {
    // An unnamed file stays open: closed, it would be gone.
    if (unnamed_) {
        file_.Sync();
    } else {
        file_.CloseSynced();
    }
}

void ReplacingFile::CreateTemporary() {
    RemoveTemporary();
    // Checked again here, right before anything is made: the rename would
    // put a regular file in place of whatever is there.
    if (const std::string obstacle = Obstacle(path_); !obstacle.empty()) {
        throw RunError::FileError(Utf8(path_), "Not a regular file (" + obstacle + ")");
    }
    target_ = path_;
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path_, error))) {
        target_ = fs::canonical(path_, error);
        if (error) throw RunError::FileError(Utf8(path_), error.message());
    }
    const fs::path directory = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    if (const std::intptr_t handle = CreateUnnamedFile(directory); handle >= 0) {
        file_.Adopt(handle, path_);
        unnamed_ = true;
    } else {
        CreateNamedTemporary();
    }
    // A file that is replaced keeps its owner and its mode (a header kept
    // private, or shared with a group, stays so); the owner first, as a
    // change of owner may clear mode bits.
    TakeOwnerOf(file_.handle(), target_);
    file_.TakePermissionsOf(target_);
}

void ReplacingFile::CreateNamedTemporary() {
    SignalsHeld held;
    temporary_ = FreeName(target_, [&](const fs::path& name) { return file_.CreateNew(name, path_); });
    if (temporary_.empty()) Refuse(path_, EEXIST);
    registration_ = RegisterTemporaryFile(temporary_);
}

void ReplacingFile::NameTemporary() {
    temporary_ = FreeName(target_, [&](const fs::path& name) {
        const int code = NameUnnamedFile(file_.handle(), name);
        if (code != 0 && code != EEXIST) Refuse(path_, code);
        return code == 0;
    });
    if (temporary_.empty()) Refuse(path_, EEXIST);
}

void ReplacingFile::CommitUnnamed() {
    SignalsHeld held;
    const int code = NameUnnamedFile(file_.handle(), target_);
    if (code != 0 && code != EEXIST) Refuse(path_, code);
    // A link replaces nothing: over an old file the new one has a name of
    // its own for the moment of the rename (the one moment a SIGKILL could
    // leave a name). The signals are held meanwhile, so the name needs no
    // handlers: installing them would cost more than the rest of a commit.
    if (code == EEXIST) {
        NameTemporary();
        try {
            file_.Rename(temporary_, target_);
        } catch (...) {
            RemoveTemporary();  // while the signals are still held
            throw;
        }
        temporary_.clear();
    }
    file_.Discard();  // on the disk already
    unnamed_ = false;
}

void ReplacingFile::Commit() {
    if (unnamed_) {
        CommitUnnamed();
        return;
    }
    SignalsHeld held;
    file_.Rename(temporary_, target_);
    temporary_.clear();
    UnregisterTemporaryFile(registration_);
    registration_ = -1;
}

}  // namespace tesmora
