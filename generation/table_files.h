#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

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

    // Creates the hexadecimal file, then the decimal file, and writes the
    // header to both. n selects the zero padding of the hexadecimal items.
    void Open(std::int16_t n);
    // Starts a new row before items 1, 11, 21, ...
    void StartItem();
    void Append(std::int16_t width, bool isLast);
    // Writes the closing lines and closes the hexadecimal, then the decimal file.
    void Finish();

    static std::filesystem::path HexadecimalFileName();
    static std::filesystem::path DecimalFileName();

private:
    std::filesystem::path directory_;
    OutputFile hexadecimal_;
    OutputFile decimal_;
    std::int16_t n_ = 0;
    int count_ = 0;
};

// One item's text without its separator: "0x" with the zero padding n calls
// for, then upper-case digits (a negative width as its 16-bit two's complement).
std::string HexadecimalItem(std::int16_t width, std::int16_t n);
// A blank or a minus sign, the digits of |width|, then a blank.
std::string DecimalItem(std::int16_t width);

}  // namespace tesmora
