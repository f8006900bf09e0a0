#pragma once

#include <cstdint>

namespace tesmora {

// Width in microseconds of pulse i (1 <= i <= n) of the n pulses in one half
// period of a sine of frequency f, by the equal-area rule: a pulse of height
// udc covers the same area as a sine of amplitude usin over its slot.
// Raises an arithmetic-fault RunError when udc or f is 0, and an overflow
// RunError when the width does not fit in 16 bits.
std::int16_t PulseWidth(std::int16_t i, std::int16_t n, std::int16_t f, std::int16_t udc,
                        std::int16_t usin);

}  // namespace tesmora
