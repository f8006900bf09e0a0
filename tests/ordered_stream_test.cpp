// Items made on several threads and taken in order, with a bounded number
// waiting; the first failure stops the rest.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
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

}  // namespace
