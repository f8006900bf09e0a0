#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "parallel_runner.h"
#include "usable_cores.h"

namespace tesmora {

// Calls task(k) for k = 0 ... count - 1 on up to the cores the process may
// use, each k once. Each task writes only its own results, so the outcome is
// the same as a serial loop's. The first exception by index is raised again
// here, after every task has ended; tasks after it are not started. A thread
// that cannot be started (no memory, a limit on processes) leaves the work
// to those that did start and to the calling thread; a worker whose task runs
// out of memory stops, and its task is done again on the calling thread once
// the others have ended, so a run short of memory goes on with fewer workers.
template <typename Task>
void ParallelFor(std::size_t count, Task task, std::size_t cores = UsableCores()) {
    const std::size_t workers = std::min(count, std::max<std::size_t>(cores, 1));
    if (workers <= 1) {
        for (std::size_t k = 0; k < count; ++k) task(k);
        return;
    }
    // One exception kept, not one per task: a family's thousand failures
    // would exhaust the runtime's reserve for exceptions thrown out of memory.
    std::mutex mutex;
    std::exception_ptr firstError;
    std::size_t firstFailed = count;
    std::vector<std::size_t> retry;  // out of memory on a worker
    retry.reserve(workers);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k = next++; k < count; k = next++) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (k > firstFailed) return;
            }
            try {
                task(k);
            } catch (const std::bad_alloc&) {
                std::lock_guard<std::mutex> lock(mutex);
                retry.push_back(k);  // reserved: one per worker at most
                return;
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                if (k < firstFailed) {
                    firstFailed = k;
                    firstError = std::current_exception();
                }
            }
        }
    };
    std::vector<std::thread> threads;
    try {
        threads.reserve(workers - 1);
        for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    work();
    for (std::thread& t : threads) t.join();
    // What the workers that stopped left, alone now: a failure here is real.
    std::sort(retry.begin(), retry.end());
    for (const std::size_t k : retry) {
        if (k > firstFailed) break;
        try {
            task(k);
        } catch (...) {
            firstFailed = k;
            firstError = std::current_exception();
            break;
        }
    }
    for (std::size_t k = next; k < count && k < firstFailed; ++k) task(k);
    if (firstError) std::rethrow_exception(firstError);
}

// ParallelFor as the report takes it: the harmonics' orders of one report
// over the cores.
inline const ParallelRunner& CoreRunner() {
    static const ParallelRunner runner = [](std::size_t count, const std::function<void(std::size_t)>& task) {
        ParallelFor(count, task);
    };
    return runner;
}

}  // namespace tesmora
