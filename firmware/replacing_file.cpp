#include "replacing_file.h"

#include <cerrno>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "run_error.h"

namespace tesmora {

ReplacingFile::ReplacingFile(std::filesystem::path path) : path_(std::move(path)) {}

ReplacingFile::~ReplacingFile() {
    if (temporary_.empty()) return;
    file_.Discard();  // closed first: Windows removes no open file
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
}

void ReplacingFile::Create() {
    // A name no one can have planted: created exclusively, never opened if
    // it is there already (a file or a link of someone else's).
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = path_;
        candidate += ".tmp" + std::to_string(device() % 1000000);
        if (file_.CreateNew(candidate, path_)) {
            temporary_ = std::move(candidate);
            return;
        }
    }
    const std::u8string name = path_.u8string();
    throw RunError::FileError(std::string(name.begin(), name.end()),
                              std::generic_category().message(EEXIST));
}

void ReplacingFile::Commit() {
    file_.CloseAndRename(temporary_, path_);
    temporary_.clear();
}

}  // namespace tesmora
