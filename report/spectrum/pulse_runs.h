#pragma once

#include <array>

#include "odd_harmonics.h"

namespace tesmora {

// Pulses slot by slot into an OddHarmonics, where pulses of the same width
// and height in consecutive slots are gathered into runs: a long run is
// summed in closed form (AddRun), a short one pulse by pulse exactly as
// without this. Slot i's pulse starts at the same place in its slot for
// every i, so a run's pulses stand one slot apart.
class PulseRuns {
public:
    // From this many pulses on, a run costs less in closed form.
    static constexpr int MinRun = 8;

    // target must outlive this; angles of the fundamental are seconds * toAngle.
    PulseRuns(OddHarmonics& target, double toAngle, double slotSeconds);

    void Add(int slot, double startSeconds, double widthSeconds, double height);
    // Sums what is gathered so far; call before reading the target.
    void Flush();

private:
    struct Pulse {
        double start, width, height;
    };
    void AddOne(const Pulse& p);

    OddHarmonics* target_;
    double toAngle_;
    double slot_;
    std::array<Pulse, MinRun> first_{};  // the run's first pulses, while it is short
    int count_ = 0;
    int lastSlot_ = 0;
};

}  // namespace tesmora
