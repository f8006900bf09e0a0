#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "output_file.h"

namespace tesmora {

// A file written under a temporary name beside its place and renamed into
// place only by Commit, so whoever reads it (a build) sees the old file or
// the whole new one, never a half-written one. Without Commit the temporary
// file is removed. Failures raise a file-error RunError with the system's
// reason, naming the file by its place.
class ReplacingFile {
public:
    explicit ReplacingFile(std::filesystem::path path);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    // Creates the temporary file; it never reuses an existing one.
    void Create();
    void Write(std::string_view bytes) { file_.Write(bytes); }
    // Room for up to `size` bytes written in place, as OutputFile::Reserve.
    char* Reserve(std::size_t size) { return file_.Reserve(size); }
    void Commit(const char* end) { file_.Commit(end); }
    void Commit();

private:
    std::filesystem::path path_;
    std::filesystem::path temporary_;
    OutputFile file_;
};

}  // namespace tesmora
