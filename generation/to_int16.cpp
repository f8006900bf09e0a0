#include "to_int16.h"

#include <cmath>

#include "run_error.h"

namespace tesmora {

std::int16_t ToInt16(double x) {
    // Done by hand rather than with nearbyint so the result never depends on
    // the floating-point rounding mode someone else may have set.
    double floor = std::floor(x);
    double rest = x - floor;  // exact for every finite double
    double rounded = floor;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(floor, 2.0) != 0.0)) {
        rounded = floor + 1.0;
    }
    // Written so that NaN and infinities fail the test too.
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
        throw RunError::Overflow();
    }
    return static_cast<std::int16_t>(rounded);
}

}  // namespace tesmora
