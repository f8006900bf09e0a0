/*
 * Fills the whole table in the constructor over one flat index, source after source; each chunk
 * writes only its own entries, so chunks may run in any order.
 */
#include "tabulated_leg.h"

#include <algorithm>

namespace tesmora {

TabulatedLeg::TabulatedLeg(const LegSource& leg, int slots, int sources, const ParallelRunner* runner)
    : count_(static_cast<std::size_t>(std::max(slots, 0))),
      slots_(count_ * static_cast<std::size_t>(std::max(sources, 1))) {
    constexpr std::size_t Chunk = 2048;
    const std::size_t chunks = (slots_.size() + Chunk - 1) / Chunk;
    auto read = [&](std::size_t c) {
        // With 3000 slots, index 4000 is source 1, slot 1000. No slots means no chunks, so count_
        // never divides as zero.
        for (std::size_t i = c * Chunk; i < std::min(slots_.size(), (c + 1) * Chunk); ++i) {
            const int source = static_cast<int>(i / count_), k = static_cast<int>(i % count_);
            slots_[i] = source == 0 ? leg.Slot(k) : leg.SlotOf(source, k);
        }
    };
    if (runner && chunks > 1) {
        (*runner)(chunks, read);
    } else {
        for (std::size_t c = 0; c < chunks; ++c) read(c);
    }
}

}  // namespace tesmora
