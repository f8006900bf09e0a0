/*
 * Runs a family's tasks through ParallelFor or StreamInOrder, each time after MapLargeBlocks, so
 * that the allocator is set before the worker threads make their tables.
 */
#include "core_workers.h"

#include "console.h"
#include "ordered_stream.h"
#include "parallel_for.h"

namespace tesmora {
namespace {

class Cores : public FamilyWorkers {
public:
    void ForEach(std::size_t count, const std::function<void(std::size_t)>& task) const override {
        MapLargeBlocks();
        ParallelFor(count, task);
    }
    void InOrder(std::size_t count, const std::function<Item(std::size_t)>& make,
                 const std::function<void(std::size_t, Item)>& take) const override {
        MapLargeBlocks();
        StreamInOrder<Item>(count, make, take);
    }
};

}  // namespace

const FamilyWorkers& CoreWorkers() {
    // Cores holds no state, so one instance, built on the first call, serves every caller.
    static const Cores cores;
    return cores;
}

}  // namespace tesmora
