#pragma once

#include <cstdint>

#include "generate_tables.h"

namespace tesmora {

// The inverter output that a table stands for. Over one period T = 1/|f| the
// converter switches the supply to +-|Udc|: slot i of the first half
// (i = 1 ... N, slot length Ts = T / 2N) holds one pulse of height
// |Udc| * sign(w) and width min(|w|, Ts), centred in its slot, where w is the
// width as written in the files. The second half repeats the first with the
// opposite sign, f(t + T/2) = -f(t); elsewhere the output is 0. With edge
// alignment (an up-counting timer) each pulse starts at its slot's start
// instead of sitting in its middle.

// Seconds; infinite when f = 0.
double PeriodSeconds(const TableInputs& inputs);
// Seconds; only meaningful when N >= 1 and f != 0.
double SlotSeconds(const TableInputs& inputs);

// Pulse i of the first half as the output model sees it.
struct OutputPulse {
    double startSeconds = 0;
    double widthSeconds = 0;  // min(|w|, Ts)
    double height = 0;        // +-|Udc|, 0 for a zero width
    bool clipped = false;     // |w| > Ts: the pulse fills its slot
};

// Needs N >= 1 and f != 0 (a run with a pulse has both).
OutputPulse PulseInSlot(const TableInputs& inputs, std::int16_t i, std::int16_t widthUs,
                        bool edgeAligned = false);

}  // namespace tesmora
