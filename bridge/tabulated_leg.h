#pragma once

#include <vector>

#include "legs_report.h"
#include "parallel_runner.h"

namespace tesmora {

// A leg's slots, every source's, read once and kept: the report reads the
// same slots several times (the command's edges, the plain pass, the short
// gaps, the switching), and a naturally sampled slot is a search for its
// crossings. The slots are read in fixed chunks over the runner's cores
// (none: on the calling thread); each slot is read alone, so the table is
// the same bits on any number of cores.
class TabulatedLeg : public LegSource {
public:
    TabulatedLeg(const LegSource& leg, int slots, int sources, const ParallelRunner* runner);
    LegInterval Slot(int k) const override { return slots_[static_cast<std::size_t>(k)]; }
    LegInterval SlotOf(int source, int k) const override {
        return slots_[static_cast<std::size_t>(source) * count_ + static_cast<std::size_t>(k)];
    }

private:
    std::size_t count_;
    std::vector<LegInterval> slots_;  // source by source
};

}  // namespace tesmora
