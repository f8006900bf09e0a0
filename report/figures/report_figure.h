#pragma once

#include <cmath>
#include <optional>

namespace tesmora {

// A figure as the report keeps it: + 0.0 turns -0 into 0, which would
// print as "-0" in the text and the JSON.
inline double Clean(double x) { return x + 0.0; }

// A figure that is not finite is left out rather than printed.
inline std::optional<double> Finite(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    return Clean(x);
}

}  // namespace tesmora
