// The POSIX half of the usable cores: the affinity mask, and the CPU limit
// of the process's cgroup (v2 cpu.max, or v1 cpu.cfs_quota_us and
// cpu.cfs_period_us) and of every cgroup above it.
#include "usable_cores.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace tesmora {
namespace {

std::string Contents(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<double> Lower(std::optional<double> a, std::optional<double> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

// The limit at a cgroup directory and every one above it up to the root of
// the mount (a limit set higher up holds too).
template <typename At>
std::optional<double> AlongPath(const std::string& mount, std::string path, At at) {
    std::optional<double> limit;
    while (true) {
        limit = Lower(limit, at(mount + path));
        if (path.empty() || path == "/") break;
        const std::size_t slash = path.rfind('/');
        path = slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
    }
    return limit;
}

std::optional<double> CgroupLimit() {
    std::istringstream lines(Contents("/proc/self/cgroup"));
    std::optional<double> limit;
    for (std::string line; std::getline(lines, line);) {
        // "0::/path" for v2; "4:cpu,cpuacct:/path" for v1.
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (controllers.empty()) {
            limit = Lower(limit, AlongPath("/sys/fs/cgroup", path, [](const std::string& dir) {
                              return CpuMaxCores(Contents(dir + "/cpu.max"));
                          }));
            continue;
        }
        std::istringstream names(controllers);
        for (std::string name; std::getline(names, name, ',');) {
            if (name != "cpu") continue;
            for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"}) {
                limit = Lower(limit, AlongPath(mount, path, [](const std::string& dir) {
                                  std::string quota = Contents(dir + "/cpu.cfs_quota_us");
                                  std::string period = Contents(dir + "/cpu.cfs_period_us");
                                  while (!quota.empty() && quota.back() == '\n') quota.pop_back();
                                  while (!period.empty() && period.back() == '\n') period.pop_back();
                                  if (quota.empty() || period.empty()) return std::optional<double>();
                                  return CpuMaxCores(quota + " " + period);
                              }));
            }
        }
    }
    return limit;
}

// Under a finite address-space limit, how much of it is left and how large
// a thread's stack is; none without a limit.
std::optional<std::pair<double, double>> AddressSpace() {
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return std::nullopt;
    // statm's first figure: the pages mapped now.
    std::istringstream statm(Contents("/proc/self/statm"));
    double pages = 0;
    if (!(statm >> pages)) return std::nullopt;
    const double used = pages * static_cast<double>(sysconf(_SC_PAGESIZE));
    rlimit stack{};
    // Threads get the main stack's limit as their size, 8 MiB without one.
    double stackBytes = 8.0 * 1024 * 1024;
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY) {
        stackBytes = static_cast<double>(stack.rlim_cur);
    }
    return std::pair{static_cast<double>(space.rlim_cur) - used, stackBytes};
}

}  // namespace

std::size_t UsableCores() {
    std::size_t allowed = std::thread::hardware_concurrency();
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) allowed = static_cast<std::size_t>(CPU_COUNT(&set));
    const std::size_t cores = CoresWithin(allowed, CgroupLimit());
    if (const auto space = AddressSpace()) return CoresWithinMemory(cores, space->first, space->second);
    return cores;
}

}  // namespace tesmora
