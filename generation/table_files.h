#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "output_file.h"
#include "table_bytes.h"
#include "table_format.h"

namespace tesmora {

// The two table files of one run, the widths in hexadecimal and in decimal,
// each laid out as the initializer of SPWMTABLE[] in code page 936 with
// CR LF line ends (table_format.h). Call Open once, then StartItem and
// Append per pulse, then Finish; or Write, for bytes made in memory.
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
        if (format_.StartsRow()) StartRow();
    }
    void Append(std::int16_t width, bool isLast) {
        // Each text goes into the file's buffer as one fixed-size copy.
        format_.Next(width, isLast);
        Copy(hexadecimal_, format_.Hexadecimal());
        Copy(decimal_, format_.Decimal());
    }
    // Writes the closing lines and closes the hexadecimal, then the decimal file.
    void Finish();

    // Opens, locks and empties both files as Open does, writes the bytes of
    // a run made in memory (the header and closing lines included) and
    // closes them as Finish does. Bytes without a header's worth, those of a
    // run that failed before the files would have been opened, leave both
    // files alone.
    void Write(const TableBytes& bytes);

    static std::filesystem::path HexadecimalFileName();
    static std::filesystem::path DecimalFileName();

private:
    static void Copy(OutputFile& file, const TableFormat::Item& item) {
        char* out = file.Reserve(sizeof item.bytes);
        std::memcpy(out, item.bytes, sizeof item.bytes);
        file.Commit(out + item.size);
    }
    // Opens, locks and empties both files, in that order.
    void OpenEmpty();
    void StartRow();
    void Close();

    std::filesystem::path directory_;
    OutputFile hexadecimal_;
    OutputFile decimal_;
    TableFormat format_;
};

}  // namespace tesmora
