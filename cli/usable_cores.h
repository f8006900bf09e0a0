#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tesmora {

// How many threads a run should use: the cores this process may run on (its
// affinity mask: taskset, a container's cpuset) within its CPU limit (a
// cgroup's quota, a Windows job's rate), at least 1. The platform halves
// are usable_cores-posix.cpp and usable_cores-win32.cpp.
std::size_t UsableCores();

// A cgroup v2 cpu.max ("200000 100000": quota and period in microseconds)
// as cores, 2.0; none for "max" (no limit) or a text that is not one.
std::optional<double> CpuMaxCores(std::string_view cpuMax);

// The cores for threads: those allowed, within a limit of cores rounded up,
// at least 1.
std::size_t CoresWithin(std::size_t allowed, std::optional<double> limit);

// The cores for threads within free bytes of address space (ulimit -v):
// each worker beyond the calling thread takes its stack and a working
// share, and the calling thread keeps a share of its own; at least 1.
std::size_t CoresWithinMemory(std::size_t cores, double freeBytes, double stackBytes);

// The working share of one thread in CoresWithinMemory: a family's table
// with its report, header and plot needs a few megabytes, and glibc gives
// each thread a malloc arena that reserves 64 MiB of address space.
#if defined(__GLIBC__)
constexpr double WorkerShareBytes = (16.0 + 64.0) * 1024 * 1024;
#else
constexpr double WorkerShareBytes = 16.0 * 1024 * 1024;
#endif

}  // namespace tesmora
