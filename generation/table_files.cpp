#include "table_files.h"

#include <charconv>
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

}  // namespace

std::string HexadecimalItem(std::int16_t width, std::int16_t n) {
    std::string text = "0x";
    if (width < 16) {
        text += n >= WideTableThreshold ? "0" : "00";
    } else if (width < 256) {
        if (n < WideTableThreshold) text += "0";
    }
    char digits[8];
    const auto bits = static_cast<std::uint16_t>(width);
    auto result = std::to_chars(digits, digits + sizeof digits, bits, 16);
    for (char* p = digits; p != result.ptr; ++p) {
        if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
    }
    text.append(digits, result.ptr);
    return text;
}

std::string DecimalItem(std::int16_t width) {
    std::string text(1, width < 0 ? '-' : ' ');
    char digits[8];
    const int magnitude = width < 0 ? -static_cast<int>(width) : width;
    auto result = std::to_chars(digits, digits + sizeof digits, magnitude);
    text.append(digits, result.ptr);
    text += ' ';
    return text;
}

TableFiles::TableFiles(std::filesystem::path directory) : directory_(std::move(directory)) {}

std::filesystem::path TableFiles::HexadecimalFileName() {
    return std::filesystem::path(u8"SPWM脉宽数组表16进制.txt");
}

std::filesystem::path TableFiles::DecimalFileName() {
    return std::filesystem::path(u8"SPWM脉宽数组表10进制.txt");
}

void TableFiles::Open(std::int16_t n) {
    hexadecimal_.Create(directory_ / HexadecimalFileName());
    decimal_.Create(directory_ / DecimalFileName());
    n_ = n;
    count_ = 0;
    hexadecimal_.Write(Header);
    decimal_.Write(Header);
}

void TableFiles::StartItem() {
    if (count_ % 10 == 0) {
        hexadecimal_.Write(LineEnd);
        decimal_.Write(LineEnd);
    }
}

void TableFiles::Append(std::int16_t width, bool isLast) {
    hexadecimal_.Write(HexadecimalItem(width, n_));
    decimal_.Write(DecimalItem(width));
    hexadecimal_.Write(isLast ? "\t" : " ,\t");
    decimal_.Write(isLast ? "\t" : ",\t");
    ++count_;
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
