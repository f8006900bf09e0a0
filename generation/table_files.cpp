#include "table_files.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>

namespace tesmora {
namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view Header = "SPWMTABLE[]={";
constexpr std::string_view Closing = "};";

// The comment lines in code page 936, held as bytes so the source's own
// encoding cannot change them:
// "//表中的数是一个脉冲周期中脉宽的宽度，单位是微妙"
constexpr std::string_view FirstComment =
    "//\xB1\xED\xD6\xD0\xB5\xC4\xCA\xFD\xCA\xC7\xD2\xBB\xB8\xF6\xC2\xF6\xB3\xE5\xD6\xDC"
    "\xC6\xDA\xD6\xD0\xC2\xF6\xBF\xED\xB5\xC4\xBF\xED\xB6\xC8\xA3\xAC\xB5\xA5\xCE\xBB"
    "\xCA\xC7\xCE\xA2\xC3\xEE";
// "//脉冲周期是正弦波的周期除以脉冲个数"
constexpr std::string_view SecondComment =
    "//\xC2\xF6\xB3\xE5\xD6\xDC\xC6\xDA\xCA\xC7\xD5\xFD\xCF\xD2\xB2\xA8\xB5\xC4\xD6\xDC"
    "\xC6\xDA\xB3\xFD\xD2\xD4\xC2\xF6\xB3\xE5\xB8\xF6\xCA\xFD";
constexpr std::string_view Rule = "//------------------------------------------------------";

// Tables of 39 pulses or more have small widths, so they get less padding.
constexpr std::int16_t WideTableThreshold = 39;

// Room for the longest item with its separator, "0x00FFFF ,\t" or "-32768 ,\t",
// rounded up: Append copies an item as one block of this size.
constexpr std::size_t ItemRoom = 16;

// The formatters write into the file's buffer: they run twice per pulse,
// and building a string each time doubled the cost of writing the files.
char* PutHexadecimal(char* out, std::int16_t width, std::int16_t n) {
    *out++ = '0';
    *out++ = 'x';
    if (width < 16) {
        *out++ = '0';
        if (n < WideTableThreshold) *out++ = '0';
    } else if (width < 256 && n < WideTableThreshold) {
        *out++ = '0';
    }
    constexpr char Digits[] = "0123456789ABCDEF";
    const auto bits = static_cast<std::uint16_t>(width);
    int shift = 12;
    while (shift > 0 && (bits >> shift) == 0) shift -= 4;
    for (; shift >= 0; shift -= 4) *out++ = Digits[(bits >> shift) & 0xF];
    return out;
}

char* PutDecimal(char* out, std::int16_t width) {
    *out++ = width < 0 ? '-' : ' ';
    const int magnitude = width < 0 ? -static_cast<int>(width) : width;
    out = std::to_chars(out, out + 8, magnitude).ptr;
    *out++ = ' ';
    return out;
}

char* Put(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }

}  // namespace

TableFiles::TableFiles(std::filesystem::path directory) : directory_(std::move(directory)) {}

TableFiles::~TableFiles() {
    // A run that stopped on an overflow or a division by zero still owes
    // the files what it buffered. One that stopped on a failed write must
    // not go on writing the other file: it would end complete, as if the
    // run had worked.
    if (!hexadecimal_.failed() && !decimal_.failed() && hexadecimal_.TryFlush()) {
        decimal_.TryFlush();
    }
}

std::filesystem::path TableFiles::HexadecimalFileName() {
    return std::filesystem::path(u8"SPWM脉宽数组表16进制.txt");
}

std::filesystem::path TableFiles::DecimalFileName() {
    return std::filesystem::path(u8"SPWM脉宽数组表10进制.txt");
}

void TableFiles::Open(std::int16_t n) {
    // Nothing is emptied before both files are open and locked: a run that
    // cannot have the second file leaves the first one as it was.
    hexadecimal_.Open(directory_ / HexadecimalFileName());
    decimal_.Open(directory_ / DecimalFileName());
    const auto deadline = std::chrono::steady_clock::now() + OutputFile::LockWait;
    hexadecimal_.Lock(deadline);
    decimal_.Lock(deadline);
    hexadecimal_.Empty();
    decimal_.Empty();
    n_ = n;
    count_ = 0;
    formattedWidth_ = NoWidth;
    hexadecimal_.Write(Header);
    decimal_.Write(Header);
}

void TableFiles::StartRow() {
    hexadecimal_.Write(LineEnd);
    decimal_.Write(LineEnd);
}

void TableFiles::FormatItem(std::int16_t width, bool isLast) {
    static_assert(sizeof(ItemText::bytes) == ItemRoom);
    char* end = Put(PutHexadecimal(hexadecimalItem_.bytes, width, n_), isLast ? "\t" : " ,\t");
    hexadecimalItem_.size = static_cast<std::size_t>(end - hexadecimalItem_.bytes);
    end = Put(PutDecimal(decimalItem_.bytes, width), isLast ? "\t" : ",\t");
    decimalItem_.size = static_cast<std::size_t>(end - decimalItem_.bytes);
    // The last item's separator differs, so its texts are never reused.
    formattedWidth_ = isLast ? NoWidth : width;
}

void TableFiles::Finish() {
    for (OutputFile* file : {&hexadecimal_, &decimal_}) {
        file->Write(LineEnd);
        file->Write(Closing);
        file->Write(FirstComment);
        file->Write(LineEnd);
        file->Write(SecondComment);
        file->Write(LineEnd);
        file->Write(Rule);
        file->Write(LineEnd);
    }
    hexadecimal_.Close();
    decimal_.Close();
}

}  // namespace tesmora
