#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tesmora {

// A file written under a temporary name beside its place and renamed into
// place only by Commit, so whoever reads it (a build) sees the old file or
// the whole new one, never a half-written one. Without Commit the temporary
// file is removed. Failures raise a file-error RunError with the system's
// reason.
class ReplacingFile {
public:
    explicit ReplacingFile(std::filesystem::path path);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    // Creates the temporary file; it never reuses an existing one.
    void Create();
    void Write(std::string_view bytes);
    void Commit();

private:
    static constexpr std::size_t BufferSize = 64 * 1024;

    void Flush();
    void CloseHandle() noexcept;
    [[noreturn]] void Fail(const std::filesystem::path& path, int code);

    std::filesystem::path path_;
    std::filesystem::path temporary_;
    std::string buffer_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace tesmora
