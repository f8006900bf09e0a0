// Items made on several threads and taken in order, with a bounded number
// waiting; the first failure stops the rest.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ordered_stream.h"

namespace {

using tesmora::StreamInOrder;

TEST(StreamInOrder, TakesEveryItemOnceInOrderWithFewWaiting) {
    for (const std::size_t cores : {1u, 2u, 4u, 16u}) {
        SCOPED_TRACE(cores);
        constexpr std::size_t Count = 300;
        const std::size_t window = 3;
        std::atomic<std::size_t> made{0};
        std::size_t taken = 0;
        std::size_t mostWaiting = 0;
        std::vector<std::size_t> order;
        std::mt19937 random(7);
        std::vector<int> pauses(Count);
        for (int& p : pauses) p = static_cast<int>(random() % 200);
        StreamInOrder<std::string>(
            Count,
            [&](std::size_t k) {
                std::this_thread::sleep_for(std::chrono::microseconds(pauses[k]));
                ++made;
                return std::to_string(k);
            },
            [&](std::size_t k, std::string item) {
                EXPECT_EQ(item, std::to_string(k));
                order.push_back(k);
                ++taken;
                mostWaiting = std::max(mostWaiting, made.load() - taken);
            },
            cores, window);
        ASSERT_EQ(order.size(), Count);
        for (std::size_t k = 0; k < Count; ++k) EXPECT_EQ(order[k], k);
        // Those made and not yet taken, and those being made.
        EXPECT_LE(mostWaiting, window + cores);
    }
}

TEST(StreamInOrder, TheFirstFailureStopsTheRestAndIsRaisedAgain) {
    for (const std::size_t cores : {1u, 4u}) {
        SCOPED_TRACE(cores);
        std::vector<std::size_t> taken;
        std::atomic<std::size_t> made{0};
        EXPECT_THROW(StreamInOrder<int>(
                         1000,
                         [&](std::size_t k) {
                             ++made;
                             if (k == 10) throw std::runtime_error("table 10");
                             return static_cast<int>(k);
                         },
                         [&](std::size_t k, int) { taken.push_back(k); }, cores, 4),
                     std::runtime_error);
        EXPECT_EQ(taken.size(), 10u);  // 0 ... 9, each in order
        EXPECT_LT(made.load(), 40u);   // the rest never made

        std::size_t after = 0;
        EXPECT_THROW(StreamInOrder<int>(
                         1000, [&](std::size_t k) { return static_cast<int>(k); },
                         [&](std::size_t k, int) {
                             if (k == 5) throw std::logic_error("stdout lost");
                             ++after;
                         },
                         cores, 4),
                     std::logic_error);
        EXPECT_EQ(after, 5u);
    }
}

// As under ulimit -v: the workers run out of memory, the calling thread does
// not; every item is still made once and taken in order.
TEST(StreamInOrder, ItemsThatRunOutOfMemoryOnAWorkerAreMadeByTheCallingThread) {
    const std::thread::id caller = std::this_thread::get_id();
    for (const bool everyWorker : {false, true}) {
        SCOPED_TRACE(everyWorker);
        std::vector<std::size_t> order;
        std::atomic<int> shortages{0};
        StreamInOrder<std::size_t>(
            200,
            [&](std::size_t k) {
                if (std::this_thread::get_id() != caller && (everyWorker || k % 7 == 3)) {
                    ++shortages;
                    throw std::bad_alloc();
                }
                return k * k;
            },
            [&](std::size_t k, std::size_t item) {
                EXPECT_EQ(item, k * k);
                order.push_back(k);
            },
            4, 3);
        ASSERT_EQ(order.size(), 200u);
        for (std::size_t k = 0; k < order.size(); ++k) EXPECT_EQ(order[k], k);
        // A worker that ran short stops: at most one shortage each.
        EXPECT_LE(shortages.load(), 4);
        EXPECT_GE(shortages.load(), 1);
    }
}

// Short on the calling thread too, while the workers hold memory: once the
// workers are stopped it makes the item alone; a shortage alone is raised.
TEST(StreamInOrder, AShortageTheCallingThreadMeetsAloneIsRaised) {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> callerTries{0};
    std::vector<std::size_t> order;
    StreamInOrder<int>(
        50,
        [&](std::size_t k) {
            if (std::this_thread::get_id() != caller) throw std::bad_alloc();
            if (k == 0 && callerTries++ == 0) throw std::bad_alloc();
            return static_cast<int>(k);
        },
        [&](std::size_t k, int) { order.push_back(k); }, 4, 3);
    EXPECT_EQ(order.size(), 50u);
    EXPECT_EQ(callerTries.load(), 2);

    std::size_t taken = 0;
    EXPECT_THROW(StreamInOrder<int>(
                     50,
                     [&](std::size_t k) -> int {
                         if (k == 20) throw std::bad_alloc();
                         return static_cast<int>(k);
                     },
                     [&](std::size_t, int) { ++taken; }, 4, 3),
                 std::bad_alloc);
    EXPECT_EQ(taken, 20u);
}

}  // namespace
