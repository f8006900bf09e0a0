#include "table_format.h"

#include <algorithm>
#include <charconv>

namespace tesmora {
namespace {

// The closing lines in code page 936, held as bytes so the source's own
// encoding cannot change them: "};", then
// "//表中的数是一个脉冲周期中脉宽的宽度，单位是微妙",
// "//脉冲周期是正弦波的周期除以脉冲个数" and a rule.
constexpr std::string_view ClosingLines =
    "\r\n};"
    "//\xB1\xED\xD6\xD0\xB5\xC4\xCA\xFD\xCA\xC7\xD2\xBB\xB8\xF6\xC2\xF6\xB3\xE5\xD6\xDC"
    "\xC6\xDA\xD6\xD0\xC2\xF6\xBF\xED\xB5\xC4\xBF\xED\xB6\xC8\xA3\xAC\xB5\xA5\xCE\xBB"
    "\xCA\xC7\xCE\xA2\xC3\xEE"
    "\r\n"
    "//\xC2\xF6\xB3\xE5\xD6\xDC\xC6\xDA\xCA\xC7\xD5\xFD\xCF\xD2\xB2\xA8\xB5\xC4\xD6\xDC"
    "\xC6\xDA\xB3\xFD\xD2\xD4\xC2\xF6\xB3\xE5\xB8\xF6\xCA\xFD"
    "\r\n"
    "//------------------------------------------------------"
    "\r\n";

// Tables of 39 pulses or more have small widths, so they get less padding.
constexpr std::int16_t WideTableThreshold = 39;

// The formatters write into the item's bytes: they run twice per new
// width, and building a string each time doubled the cost of the files.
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

std::string_view TableFormat::Closing() { return ClosingLines; }

void TableFormat::Format(std::int16_t width, bool isLast) {
    char* end = Put(PutHexadecimal(hexadecimal_.bytes, width, n_), isLast ? "\t" : " ,\t");
    hexadecimal_.size = static_cast<std::size_t>(end - hexadecimal_.bytes);
    end = Put(PutDecimal(decimal_.bytes, width), isLast ? "\t" : ",\t");
    decimal_.size = static_cast<std::size_t>(end - decimal_.bytes);
    // The last item's separator differs, so its texts are never reused.
    formattedWidth_ = isLast ? NoWidth : width;
}

}  // namespace tesmora
