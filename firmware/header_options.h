#pragma once

#include <string>

#include "timer_target.h"

namespace tesmora {

// --header: the table as a typed C header for a firmware build.
struct HeaderOptions {
    std::string path;  // empty: no header
    std::string name = "SPWMTABLE";
    std::string type = "auto";  // auto, uint8_t ... int32_t
    int perLine = 10;
    bool hexadecimal = true;
    std::string qualifier = "static const";
    double timerClockHz = 0;  // 0: the values are microseconds, not counts
    double prescaler = 1;
    bool prescalerAuto = false;  // --prescaler auto: prescaler is the one it picked
    bool centerAligned = false;
    double minPulseUs = 0;  // 0: no limit
    double maxDuty = 0;     // 0: no limit, else 0 < D <= 1
    TimerTarget target = TimerTarget::Generic;  // --target: whose registers
    double deadTimeUs = 0;  // --dead-time, for a target's dead-time registers
    bool dmaBurst = false;  // --dma-burst: three phases' values interleaved a slot

    bool Wanted() const { return !path.empty(); }
    bool TimerCounts() const { return timerClockHz > 0; }
    bool Registers() const { return target != TimerTarget::Generic && TimerCounts(); }
};

}  // namespace tesmora
