#include "table_bytes.h"

#include <utility>

namespace tesmora {

void TableText::Open(std::int16_t n) {
    format_ = TableFormat(n);
    // An item takes at most 9 bytes ("0x7FFF ,\t", "-32768 ,\t") and a row's
    // line end 2 more every ten: each string is allocated once.
    const std::size_t pulses = n > 0 ? static_cast<std::size_t>(n) : 0;
    const std::size_t room = TableFormat::Header.size() + pulses * 10 + TableFormat::Closing().size();
    for (auto [text, bytes] : {std::pair{&hexadecimal_, &bytes_.hexadecimal}, {&decimal_, &bytes_.decimal}}) {
        bytes->clear();
        bytes->reserve(room);
        *text = Text{bytes};
        text->Put(TableFormat::Header);
    }
}

void TableText::Finish() {
    hexadecimal_.Put(TableFormat::Closing());
    decimal_.Put(TableFormat::Closing());
}

}  // namespace tesmora
