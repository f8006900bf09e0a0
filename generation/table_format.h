#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tesmora {

// The layout the two table files share, the widths in hexadecimal and in
// decimal: the header, a row of ten items at a time, the closing lines in
// code page 936, CR LF line ends. Whoever puts the bytes somewhere (the
// files, or memory) asks it item by item: StartsRow, then Next.
class TableFormat {
public:
    static constexpr std::string_view Header = "SPWMTABLE[]={";
    static constexpr std::string_view LineEnd = "\r\n";
    // After the last item: the line end, "};" and the comment lines.
    static std::string_view Closing();

    // Room for the longest item with its separator, "0x00FFFF ,\t" or
    // "-32768 ,\t", rounded up: an item can be copied as one block this size.
    static constexpr std::size_t ItemRoom = 16;
    struct Item {
        char bytes[ItemRoom] = {};
        std::size_t size = 0;
    };

    // n selects the zero padding of the hexadecimal items.
    explicit TableFormat(std::int16_t n = 0) : n_(n) {}

    // Whether a new row starts before the next item (items 1, 11, 21, ...).
    // This and Next run for every pulse, so both are inline.
    bool StartsRow() const { return count_ % 10 == 0; }
    // Makes the texts of the next item, Hexadecimal() and Decimal().
    void Next(std::int16_t width, bool isLast) {
        // The texts are made only when the width changes: neighbouring
        // pulses often have the same width (in long tables, nearly all do).
        if (width != formattedWidth_ || isLast) Format(width, isLast);
        ++count_;
    }
    const Item& Hexadecimal() const { return hexadecimal_; }
    const Item& Decimal() const { return decimal_; }

private:
    void Format(std::int16_t width, bool isLast);

    static constexpr int NoWidth = -100000;  // no 16-bit width, nor a last item
    std::int16_t n_;
    int count_ = 0;
    int formattedWidth_ = NoWidth;  // whose texts the items hold
    Item hexadecimal_;
    Item decimal_;
};

}  // namespace tesmora
