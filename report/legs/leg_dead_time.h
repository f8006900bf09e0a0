#pragma once

#include <functional>
#include <vector>

namespace tesmora {

// One pulse of a bridge leg's command: its upper switch on from `on` to
// `off` (seconds), its lower switch on otherwise.
struct LegPulse {
    double on = 0;
    double off = 0;
};

// What the leg's output really does with a dead time: the stretches it sits
// on the positive rail. After each command edge both switches are off for
// the dead time, and meanwhile the output follows the load current (the
// usual first-order model): on the negative rail while the current flows
// out of the leg, on the positive rail while it flows in. So a rising edge
// comes the dead time late while current(t) > 0 at it, a falling edge while
// current(t) < 0 at it. A pulse left with no length is lost; pulses that
// now touch merge, and each such gap is counted in lostGaps (the off-pulse
// is lost). commands are in time order and do not overlap.
std::vector<LegPulse> LegWithDeadTime(const std::vector<LegPulse>& commands, double deadTime,
                                      const std::function<double(double)>& current,
                                      int* lostGaps = nullptr);

}  // namespace tesmora
