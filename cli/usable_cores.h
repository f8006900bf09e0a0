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

}  // namespace tesmora
