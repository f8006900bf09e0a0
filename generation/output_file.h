#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tesmora {

// A file created anew and written through a buffer, where every failure,
// the last flush and the close included, raises a file-error RunError with
// the system's reason. Bytes go out exactly as given: no line-end conversion.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // A file left open by a failed run keeps what was written before the
    // failure: the buffer is flushed here, and errors can only be ignored.
    ~OutputFile();

    // Creates or truncates the file.
    void Create(const std::filesystem::path& path);
    void Write(std::string_view bytes);
    // Flushes and closes; the file is closed afterwards even if that fails.
    void Close();

private:
    void Flush();
    void CloseHandle() noexcept;
    [[noreturn]] void Fail(std::string reason);

    std::string name_;  // UTF-8, for error messages
    std::string buffer_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace tesmora
