// The threads a run takes: the cores in the affinity mask, within a cgroup's
// CPU limit.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "usable_cores.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

using tesmora::CoresWithin;
using tesmora::CpuMaxCores;

TEST(UsableCores, CpuMaxReadsQuotaOverPeriod) {
    const struct {
        const char* text;
        std::optional<double> cores;
    } cases[] = {
        {"200000 100000\n", 2.0},
        {"150000 100000", 1.5},
        {"50000 100000\n", 0.5},
        {"400000", 4.0},  // the period left out: 100 ms
        {"max 100000\n", std::nullopt},
        {"max", std::nullopt},
        {"", std::nullopt},
        {"-1 100000", std::nullopt},  // cgroup v1's "no limit"
        {"100000 0", std::nullopt},
        {"1e5 100000", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CpuMaxCores(c.text), c.cores) << c.text;
    }
}

TEST(UsableCores, TheLimitRoundsUpWithinTheAllowedCores) {
    EXPECT_EQ(CoresWithin(15, std::nullopt), 15u);
    EXPECT_EQ(CoresWithin(15, 2.0), 2u);
    EXPECT_EQ(CoresWithin(15, 1.5), 2u);
    EXPECT_EQ(CoresWithin(15, 0.25), 1u);
    EXPECT_EQ(CoresWithin(4, 8.0), 4u);  // a limit above the mask changes nothing
    EXPECT_EQ(CoresWithin(0, std::nullopt), 1u);
}

TEST(UsableCores, AnAddressSpaceLimitLeavesRoomForEachThreadsStackAndShare) {
    constexpr double MiB = 1024.0 * 1024;
    const double share = tesmora::WorkerShareBytes;
    const double stack = 8 * MiB;
    const struct {
        std::size_t cores;
        double freeBytes;
        std::size_t expected;
    } cases[] = {
        {15, 1e15, 15},                           // no real limit: every core
        {15, share + 3 * (stack + share), 4},     // the caller's share and three more
        {15, share + 3 * (stack + share) - 1, 3}, // a byte short of the third
        {15, share, 1},                           // room for the caller alone
        {15, 0.5 * share, 1},                     // less than that: still one
        {15, -1e9, 1},                            // already over the limit
        {2, share + 9 * (stack + share), 2},      // never more than the cores
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freeBytes);
        EXPECT_EQ(tesmora::CoresWithinMemory(c.cores, c.freeBytes, stack), c.expected);
    }
}

#if defined(__linux__)
// As under taskset -c: a thread allowed one core counts one, not the machine's.
TEST(UsableCores, FollowsTheAffinityMask) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    const std::size_t before = tesmora::UsableCores();
    EXPECT_LE(before, static_cast<std::size_t>(CPU_COUNT(&all)));
    std::size_t alone = 0;
    std::thread probe([&] {
        int first = 0;
        while (!CPU_ISSET(first, &all)) ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0) alone = tesmora::UsableCores();
    });
    probe.join();
    EXPECT_EQ(alone, 1u);
}
#endif

}  // namespace
