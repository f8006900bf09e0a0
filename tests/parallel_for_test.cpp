// Tasks over the cores: each once, the first failure by index raised, and a
// worker short of memory leaving its task to the calling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "parallel_for.h"

namespace {

using tesmora::ParallelFor;

TEST(ParallelFor, RunsEachTaskOnceWhateverTheCores) {
    for (const std::size_t cores : {1u, 3u, 16u}) {
        SCOPED_TRACE(cores);
        std::vector<std::atomic<int>> runs(500);
        ParallelFor(runs.size(), [&](std::size_t k) { ++runs[k]; }, cores);
        for (const auto& r : runs) EXPECT_EQ(r.load(), 1);
    }
}

// Every task failing must not keep a thousand exceptions alive (the
// runtime's reserve for those thrown out of memory is small), and the one
// raised is the lowest index's.
TEST(ParallelFor, RaisesTheFirstFailureByIndexAndStartsNoneAfterIt) {
    for (const std::size_t cores : {1u, 4u}) {
        SCOPED_TRACE(cores);
        std::atomic<std::size_t> started{0};
        try {
            ParallelFor(
                1000,
                [&](std::size_t k) {
                    ++started;
                    if (k >= 10) throw std::runtime_error("task " + std::to_string(k));
                },
                cores);
            ADD_FAILURE() << "nothing raised";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "task 10");
        }
        EXPECT_LT(started.load(), 100u);
    }
}

TEST(ParallelFor, ATaskShortOfMemoryOnAWorkerIsDoneAgainOnTheCallingThread) {
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::atomic<int>> done(300);
    std::atomic<int> shortages{0};
    ParallelFor(
        done.size(),
        [&](std::size_t k) {
            if (std::this_thread::get_id() != caller) {
                ++shortages;
                throw std::bad_alloc();
            }
            ++done[k];
        },
        6);
    for (const auto& d : done) EXPECT_EQ(d.load(), 1);
    EXPECT_LE(shortages.load(), 5);  // one each, then the worker stops

    // Short on the calling thread too: that is raised.
    EXPECT_THROW(ParallelFor(
                     10, [](std::size_t k) {
                         if (k == 4) throw std::bad_alloc();
                     },
                     4),
                 std::bad_alloc);
}

}  // namespace
