#include "table_bytes.h"

#include <algorithm>
#include <utility>

namespace tesmora {

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    buffer_ = std::move(other.buffer_);
    size_ = std::exchange(other.size_, 0);
    return *this;
}

FileBytes& FileBytes::operator=(std::string_view bytes) {
    // Not make_unique_for_overwrite: the page's compiler lacks it.
    std::unique_ptr<char[]> copy(new char[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());  // memcpy takes no null, even for none
    buffer_ = std::move(copy);
    size_ = bytes.size();
    return *this;
}

void TableText::Open(std::int16_t n) {
    format_ = TableFormat(n);
    // Every item is copied as a block of ItemRoom bytes and holds no more
    // (a negative width's hexadecimal item takes 11, "0x00FFE3 ,\t"), and a
    // row's line end comes before every ten: the bound of what is written.
    // Pages of it that are never written are never touched.
    const std::size_t pulses = n > 0 ? static_cast<std::size_t>(n) : 0;
    const std::size_t room = TableFormat::Header.size() + (pulses + 9) / 10 * TableFormat::LineEnd.size() +
                             pulses * TableFormat::ItemRoom + TableFormat::Closing().size();
    for (auto [text, bytes] : {std::pair{&hexadecimal_, &bytes_.hexadecimal}, {&decimal_, &bytes_.decimal}}) {
        // Uninitialised, as only what is written is read.
        bytes->buffer_.reset(new char[room]);
        bytes->size_ = 0;
        text->out = bytes->buffer_.get();
        text->Put(TableFormat::Header);
    }
}

void TableText::Finish() {
    hexadecimal_.Put(TableFormat::Closing());
    decimal_.Put(TableFormat::Closing());
    Commit();
}

void TableText::Commit() noexcept {
    for (auto [text, bytes] : {std::pair{&hexadecimal_, &bytes_.hexadecimal}, {&decimal_, &bytes_.decimal}}) {
        if (text->out) bytes->size_ = static_cast<std::size_t>(text->out - bytes->buffer_.get());
    }
}

}  // namespace tesmora
