// The Windows half of the usable cores: the process's affinity mask, and the
// CPU rate of a job object it runs in.
#include "usable_cores.h"

#include <bitset>
#include <thread>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace tesmora {
namespace {

std::optional<double> JobLimit() {
    JOBOBJECT_CPU_RATE_CONTROL_INFORMATION rate{};
    if (!QueryInformationJobObject(nullptr, JobObjectCpuRateControlInformation, &rate, sizeof rate,
                                   nullptr)) {
        return std::nullopt;
    }
    if ((rate.ControlFlags & JOB_OBJECT_CPU_RATE_CONTROL_ENABLE) == 0 ||
        (rate.ControlFlags & JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP) == 0 || rate.CpuRate == 0) {
        return std::nullopt;
    }
    // CpuRate is the share of the whole machine in 1/100 of a per cent.
    return rate.CpuRate / 10000.0 * std::thread::hardware_concurrency();
}

}  // namespace

std::size_t UsableCores() {
    std::size_t allowed = std::thread::hardware_concurrency();
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        allowed = std::bitset<sizeof(DWORD_PTR) * 8>(process).count();
    }
    return CoresWithin(allowed, JobLimit());
}

}  // namespace tesmora
