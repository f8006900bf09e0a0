#pragma once

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tesmora {

// A file created anew and written through a buffer, where every failure,
// the last flush and the close included, raises a file-error RunError with
// the system's reason. Bytes go out exactly as given: no line-end conversion.
class OutputFile {
public:
    OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // A file left open by a failed run keeps what was written before the
    // failure: the buffer is flushed here, and errors can only be ignored.
    ~OutputFile();

    // Creates or truncates the file.
    void Create(const std::filesystem::path& path);
    // Inline: a run calls this for every item of both files.
    void Write(std::string_view bytes) {
        if (bytes.size() <= BufferSize - used_) {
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
    // Flushes and closes; the file is closed afterwards even if that fails.
    void Close();

private:
    static constexpr std::size_t BufferSize = 64 * 1024;

    void WriteThrough(std::string_view bytes);
    void Flush();
    void CloseHandle() noexcept;
    [[noreturn]] void Fail(std::string reason);

    std::string name_;  // UTF-8, for error messages
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace tesmora
