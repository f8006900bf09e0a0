#include "to_int16.h"

#include "run_error.h"

namespace tesmora {

std::int16_t ToInt16(double x) {
    // Exactly the values that round into range; written so that NaN fails.
    // -32768.5 is in because its even neighbour is -32768.
    if (!(x >= -32768.5 && x < 32767.5)) throw RunError::Overflow();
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
