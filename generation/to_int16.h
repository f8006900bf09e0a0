#pragma once

#include <cstdint>

namespace tesmora {

// Rounds to the nearest integer, an exact half to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Raises an overflow RunError when the
// result is outside -32768..32767, or when x is not a number.
std::int16_t ToInt16(double x);

}  // namespace tesmora
