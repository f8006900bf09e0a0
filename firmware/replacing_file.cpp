#include "replacing_file.h"

#include <cerrno>
#include <random>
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

}  // namespace

ReplacingFile::ReplacingFile(fs::path path) : path_(std::move(path)) {}

ReplacingFile::~ReplacingFile() { RemoveTemporary(); }

void ReplacingFile::RemoveTemporary() noexcept {
    if (temporary_.empty()) return;
    SignalsHeld held;
    file_.Discard();  // closed first: Windows removes no open file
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

void ReplacingFile::Finish() { file_.CloseSynced(); }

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
    // A name no one can have planted: created exclusively, never opened if
    // it is there already (a file or a link of someone else's).
    std::random_device device;
    {
        SignalsHeld held;
        for (int attempt = 0; attempt < 100 && temporary_.empty(); ++attempt) {
            fs::path candidate = target_;
            candidate += ".tmp" + std::to_string(device() % 1000000);
            if (file_.CreateNew(candidate, path_)) {
                temporary_ = std::move(candidate);
                registration_ = RegisterTemporaryFile(temporary_);
            }
        }
    }
    if (temporary_.empty()) {
        throw RunError::FileError(Utf8(path_), std::generic_category().message(EEXIST));
    }
    // A file that is replaced keeps its mode (a header kept private, or
    // shared with a group, stays so).
    file_.TakePermissionsOf(target_);
}

void ReplacingFile::Commit() {
    SignalsHeld held;
    file_.Rename(temporary_, target_);
    temporary_.clear();
    UnregisterTemporaryFile(registration_);
    registration_ = -1;
}

}  // namespace tesmora
