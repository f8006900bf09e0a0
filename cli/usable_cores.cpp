#include "usable_cores.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tesmora {
namespace {

std::optional<long long> Whole(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> CpuMaxCores(std::string_view cpuMax) {
    while (!cpuMax.empty() && (cpuMax.back() == '\n' || cpuMax.back() == ' ')) cpuMax.remove_suffix(1);
    const std::size_t blank = cpuMax.find(' ');
    const std::string_view quota = cpuMax.substr(0, blank);
    // The period may be left out; it is 100 ms then.
    const std::optional<long long> period =
        blank == std::string_view::npos ? 100000 : Whole(cpuMax.substr(blank + 1));
    const std::optional<long long> q = Whole(quota);
    if (!q || !period || *q <= 0 || *period <= 0) return std::nullopt;
    return static_cast<double>(*q) / static_cast<double>(*period);
}

std::size_t CoresWithin(std::size_t allowed, std::optional<double> limit) {
    std::size_t cores = std::max<std::size_t>(allowed, 1);
    if (limit && *limit > 0 && *limit < static_cast<double>(cores)) {
        cores = static_cast<std::size_t>(std::ceil(*limit));
    }
    return std::max<std::size_t>(cores, 1);
}

std::size_t CoresWithinMemory(std::size_t cores, double freeBytes, double stackBytes) {
    const double spare = freeBytes - WorkerShareBytes;
    if (!(spare > 0)) return 1;
    const double more = std::floor(spare / (stackBytes + WorkerShareBytes));
    return std::clamp<std::size_t>(more + 1 >= static_cast<double>(cores) ? cores
                                                                          : static_cast<std::size_t>(more) + 1,
                                   1, std::max<std::size_t>(cores, 1));
}

}  // namespace tesmora
