#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "usable_cores.h"

namespace tesmora {

// Makes item k = 0 ... count - 1 with make(k) on up to the cores the process
// may use, and hands each to take(k, item) on the calling thread in the order
// of k, as soon as it and every one before it are made. At most `window`
// items are made or being made and not yet taken (unless told, one per
// worker and 2 more), so the memory is that of a few items however large
// count is: a family's JSON reports are megabytes each, and with 2 per
// worker a calling thread that fell behind (a loaded machine) had as many
// again waiting as being made. The first exception, from
// make in the order of k or from take, stops the rest and is raised again
// here once every thread has ended. Threads that cannot be started leave
// the work to those that did, or to the calling thread alone. A worker whose
// item runs out of memory stops and the calling thread makes that item
// itself; if it runs out too, every worker is stopped and the rest is made
// on the calling thread alone, so only a shortage that one thread meets as
// well ends the run.
template <typename Item, typename Make, typename Take>
void StreamInOrder(std::size_t count, Make make, Take take, std::size_t cores = UsableCores(),
                   std::size_t window = 0) {
    const std::size_t workers = std::min(count, std::max<std::size_t>(cores, 1));
    if (workers <= 1) {
        for (std::size_t k = 0; k < count; ++k) take(k, make(k));
        return;
    }
    if (window == 0) window = workers + 2;
    struct Slot {
        std::optional<Item> item;
        std::exception_ptr error;
        bool ready = false;
        bool outOfMemory = false;  // its worker stopped: the calling thread makes it
    };
    std::vector<Slot> slots(window);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;    // the next k to make
    std::size_t taken = 0;   // items taken so far
    std::size_t active = 0;  // workers still taking items
    bool stop = false;
    auto work = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            changed.wait(lock, [&] { return stop || next >= count || next < taken + window; });
            if (stop || next >= count) break;
            const std::size_t k = next++;
            lock.unlock();
            std::optional<Item> item;
            std::exception_ptr error;
            bool outOfMemory = false;
            try {
                item.emplace(make(k));
            } catch (const std::bad_alloc&) {
                item.reset();
                outOfMemory = true;
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            Slot& slot = slots[k % window];
            slot.item = std::move(item);
            slot.error = error;
            slot.outOfMemory = outOfMemory;
            slot.ready = true;
            changed.notify_all();
            if (outOfMemory) break;
        }
        --active;
        changed.notify_all();
    };
    std::vector<std::thread> threads;
    try {
        threads.reserve(workers);
        for (std::size_t w = 0; w < workers; ++w) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++active;
            }
            try {
                threads.emplace_back(work);
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                --active;
                throw;
            }
        }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    auto stopWorkers = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
            changed.notify_all();
        }
        for (std::thread& t : threads) t.join();
        threads.clear();
    };
    std::exception_ptr failure;
    try {
        for (std::size_t k = 0; k < count; ++k) {
            std::optional<Item> item;
            bool makeHere = false;
            {
                std::unique_lock<std::mutex> lock(mutex);
                Slot& slot = slots[k % window];
                // With no worker left, an item none of them took is made here.
                changed.wait(lock, [&] { return slot.ready || (active == 0 && next <= k); });
                if (!slot.ready) next = k + 1;
                if (slot.error) std::rethrow_exception(slot.error);
                makeHere = !slot.ready || slot.outOfMemory;
                item = std::move(slot.item);
                slot = Slot{};
                ++taken;
                changed.notify_all();
            }
            if (makeHere) {
                try {
                    item.emplace(make(k));
                } catch (const std::bad_alloc&) {
                    // Alone, with the others' memory given back, once more.
                    item.reset();
                    stopWorkers();
                    item.emplace(make(k));
                }
            }
            take(k, std::move(*item));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    stopWorkers();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace tesmora
