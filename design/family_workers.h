#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace tesmora {

// How a family's tables are made: tesmora-tables on the cores the process
// may use, the page one after another. Either way each k is made once and
// the first failure by k is raised once every table has ended.
class FamilyWorkers {
public:
    using Item = std::shared_ptr<void>;
    virtual ~FamilyWorkers() = default;

    // task(k) for k = 0 ... count - 1, in any order.
    virtual void ForEach(std::size_t count, const std::function<void(std::size_t)>& task) const = 0;
    // make(k) in any order, take(k, item) on the calling thread in the order
    // of k, with a few made items waiting at the most.
    virtual void InOrder(std::size_t count, const std::function<Item(std::size_t)>& make,
                         const std::function<void(std::size_t, Item)>& take) const = 0;
};

// One table after another, on the calling thread.
class SerialWorkers : public FamilyWorkers {
public:
    void ForEach(std::size_t count, const std::function<void(std::size_t)>& task) const override {
        for (std::size_t k = 0; k < count; ++k) task(k);
    }
    void InOrder(std::size_t count, const std::function<Item(std::size_t)>& make,
                 const std::function<void(std::size_t, Item)>& take) const override {
        for (std::size_t k = 0; k < count; ++k) take(k, make(k));
    }
};

// InOrder with items of type T, made by make(k) and taken as T&&.
template <typename T, typename Make, typename Take>
void MadeInOrder(const FamilyWorkers& workers, std::size_t count, Make make, Take take) {
    workers.InOrder(
        count, [&](std::size_t k) -> FamilyWorkers::Item { return std::make_shared<T>(make(k)); },
        [&](std::size_t k, FamilyWorkers::Item item) { take(k, std::move(*static_cast<T*>(item.get()))); });
}

}  // namespace tesmora
