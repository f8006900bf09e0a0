#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "output_file.h"

namespace tesmora {

// The two table files of one run, the widths in hexadecimal and in decimal,
// each laid out as the initializer of SPWMTABLE[] in code page 936 with
// CR LF line ends. Call Open once, then StartItem and Append per pulse,
// then Finish.
class TableFiles {
public:
    // The files go into directory; an empty path means the current directory.
    explicit TableFiles(std::filesystem::path directory = {});
    TableFiles(const TableFiles&) = delete;
    TableFiles& operator=(const TableFiles&) = delete;
    // Only a failed run gets here with its files open. They keep what the
    // run wrote before the failure; after a failed write nothing more goes
    // to either file.
    ~TableFiles();

    // Opens or creates the hexadecimal file, then the decimal file, locks
    // both, and only then empties both and writes the header to each, so a
    // run that fails before that leaves both files as they were. n selects
    // the zero padding of the hexadecimal items. Both files stay locked until
    // they are closed, so a run that writes the same files at the same time
    // waits for this one, up to OutputFile::LockWait for both locks together
    // (always taking the hexadecimal file first, so two runs never wait for
    // each other).
    void Open(std::int16_t n);
    // True when the file system took no lock for either file: a run at the
    // same time may then mix its bytes with this one's.
    bool unlocked() const noexcept { return hexadecimal_.unlocked() || decimal_.unlocked(); }
    // Starts a new row before items 1, 11, 21, ...
    // This and Append run for every pulse, so both are inline.
    void StartItem() {
        if (count_ % 10 == 0) StartRow();
    }
    void Append(std::int16_t width, bool isLast) {
        // The texts are made only when the width changes, and each goes into
        // the file's buffer as one fixed-size copy.
        if (width != formattedWidth_ || isLast) FormatItem(width, isLast);
        char* hexadecimal = hexadecimal_.Reserve(sizeof hexadecimalItem_.bytes);
        std::memcpy(hexadecimal, hexadecimalItem_.bytes, sizeof hexadecimalItem_.bytes);
        hexadecimal_.Commit(hexadecimal + hexadecimalItem_.size);
        char* decimal = decimal_.Reserve(sizeof decimalItem_.bytes);
        std::memcpy(decimal, decimalItem_.bytes, sizeof decimalItem_.bytes);
        decimal_.Commit(decimal + decimalItem_.size);
        ++count_;
    }
    // Writes the closing lines and closes the hexadecimal, then the decimal file.
    void Finish();

    static std::filesystem::path HexadecimalFileName();
    static std::filesystem::path DecimalFileName();

private:
    std::filesystem::path directory_;
    OutputFile hexadecimal_;
    OutputFile decimal_;
    // The texts of the last item, separators included: neighbouring pulses
    // often have the same width (in long tables, nearly all of them do).
    struct ItemText {
        char bytes[16] = {};
        std::size_t size = 0;
    };
    void FormatItem(std::int16_t width, bool isLast);
    void StartRow();

    std::int16_t n_ = 0;
    int count_ = 0;
    int formattedWidth_ = NoWidth;  // whose texts hexadecimalItem_ and decimalItem_ hold
    ItemText hexadecimalItem_;
    ItemText decimalItem_;
    static constexpr int NoWidth = -100000;  // no 16-bit width, nor a last item
};

}  // namespace tesmora
