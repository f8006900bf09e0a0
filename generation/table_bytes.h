#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "table_format.h"

namespace tesmora {

// One file's bytes, in a buffer allocated once and left uninitialised: only
// what is written is touched (a fresh page costs more than the writing).
class FileBytes {
public:
    FileBytes() = default;
    explicit FileBytes(std::string_view bytes) { *this = bytes; }
    FileBytes(const FileBytes& other) : FileBytes(other.view()) {}
    FileBytes(FileBytes&& other) noexcept { *this = std::move(other); }
    FileBytes& operator=(const FileBytes& other) {
        if (&other != this) *this = other.view();
        return *this;
    }
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes& operator=(std::string_view bytes);

    std::string_view view() const { return {buffer_.get(), size_}; }
    operator std::string_view() const { return view(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    friend bool operator==(const FileBytes& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const FileBytes& a, const FileBytes& b) { return a.view() == b.view(); }

private:
    friend class TableText;

    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
};

// The two table files of one run as bytes in memory, exactly as the files
// hold them (N = 32767 makes a few hundred kilobytes of each), for a front
// end that writes them itself.
struct TableBytes {
    FileBytes hexadecimal;
    FileBytes decimal;

    // False for a run that failed before the files would have been opened:
    // nothing is to be written then, not even the header.
    bool Started() const { return !hexadecimal.empty(); }
};

// Makes TableBytes as TableFiles writes the files: Open once, then
// StartItem and Append per pulse, then Finish. What a failed run leaves
// in bytes, once this is gone, is what the files written pulse by pulse
// would hold.
class TableText {
public:
    explicit TableText(TableBytes& bytes) : bytes_(bytes) {}
    TableText(const TableText&) = delete;
    TableText& operator=(const TableText&) = delete;
    ~TableText() { Commit(); }

    void Open(std::int16_t n);
    // This and Append run for every pulse, so both are inline.
    void StartItem() {
        if (format_.StartsRow()) {
            hexadecimal_.Put(TableFormat::LineEnd);
            decimal_.Put(TableFormat::LineEnd);
        }
    }
    void Append(std::int16_t width, bool isLast) {
        format_.Next(width, isLast);
        hexadecimal_.Put(format_.Hexadecimal());
        decimal_.Put(format_.Decimal());
    }
    void Finish();

private:
    // Where the next bytes of one file go. The buffer has room for every
    // item copied whole, so nothing is checked per item.
    struct Text {
        char* out = nullptr;

        void Put(std::string_view piece) {
            std::memcpy(out, piece.data(), piece.size());
            out += piece.size();
        }
        void Put(const TableFormat::Item& item) {
            std::memcpy(out, item.bytes, sizeof item.bytes);
            out += item.size;
        }
    };
    // Tells the bytes how much of their buffers is written.
    void Commit() noexcept;

    TableBytes& bytes_;
    TableFormat format_;
    Text hexadecimal_;
    Text decimal_;
};

}  // namespace tesmora
