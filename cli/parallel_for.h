#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "parallel_runner.h"
#include "usable_cores.h"

namespace tesmora {

// Calls task(k) for k = 0 ... count - 1 on up to the cores the process may
// use, each k once. Each task writes only its own results, so the outcome is
// the same as a serial loop's. The first exception by index is raised again
// here, after every task has ended. A thread that cannot be started (no
// memory, a limit on processes) leaves the work to those that did start and
// to the calling thread, so the run still ends with the same results.
template <typename Task>
void ParallelFor(std::size_t count, Task task, std::size_t cores = UsableCores()) {
    const std::size_t workers = std::min(count, std::max<std::size_t>(cores, 1));
    std::vector<std::exception_ptr> errors(count);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k = next++; k < count; k = next++) {
            try {
                task(k);
            } catch (...) {
                errors[k] = std::current_exception();
            }
        }
    };
    if (workers <= 1) {
        work();
    } else {
        std::vector<std::thread> threads;
        try {
            threads.reserve(workers - 1);
            for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work);
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        work();
        for (std::thread& t : threads) t.join();
    }
    for (const std::exception_ptr& e : errors) {
        if (e) std::rethrow_exception(e);
    }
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
