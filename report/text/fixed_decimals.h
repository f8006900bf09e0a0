#pragma once

#include <optional>
#include <string>

namespace tesmora {

// x with the given number of decimals, "." as the point whatever the locale,
// never "-0.00". An absent figure is "—".
std::string Fixed(double x, int decimals);
std::string Fixed(const std::optional<double>& x, int decimals);

}  // namespace tesmora
