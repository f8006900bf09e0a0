#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "table_format.h"

namespace tesmora {

// The two table files of one run as bytes in memory, exactly as the files
// hold them (N = 32767 makes a few hundred kilobytes of each), for a front
// end that writes them itself.
struct TableBytes {
    std::string hexadecimal;
    std::string decimal;

    // False for a run that failed before the files would have been opened:
    // nothing is to be written then, not even the header.
    bool Started() const { return !hexadecimal.empty(); }
};

// Makes TableBytes as TableFiles writes the files: Open once, then
// StartItem and Append per pulse, then Finish. What a failed run leaves
// in bytes is what the files written pulse by pulse would hold.
class TableText {
public:
    explicit TableText(TableBytes& bytes) : bytes_(bytes) {}
    TableText(const TableText&) = delete;
    TableText& operator=(const TableText&) = delete;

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
    // One file's text, in a string with room for all of it: only what is
    // written is touched (a fresh page costs more than the writing).
    struct Text {
        std::string* bytes = nullptr;

        void Put(std::string_view piece) { bytes->append(piece); }
        void Put(const TableFormat::Item& item) { bytes->append(item.bytes, item.size); }
    };

    TableBytes& bytes_;
    TableFormat format_;
    Text hexadecimal_;
    Text decimal_;
};

}  // namespace tesmora
