#pragma once

#include <cstdint>

namespace tesmora {

[[noreturn]] void RaiseOverflow();

// Rounds to the nearest integer, an exact half to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Raises an overflow RunError when the
// result is outside -32768..32767, or when x is not a number.
// Inline: a run rounds every width.
inline std::int16_t ToInt16(double x) {
    // Exactly the values that round into range; written so that NaN fails.
    // -32768.5 is in because its even neighbour is -32768.
    if (!(x >= -32768.5 && x < 32767.5)) RaiseOverflow();
    // Rounded by hand rather than with nearbyint so the result never depends
    // on the floating-point rounding mode someone else may have set.
    int floor = static_cast<int>(x);  // toward zero
    if (x < floor) --floor;
    const double rest = x - floor;  // exact: both are close and below 2^16
    int rounded = floor;
    if (rest > 0.5 || (rest == 0.5 && (floor & 1) != 0)) ++rounded;
    return static_cast<std::int16_t>(rounded);
}

}  // namespace tesmora
