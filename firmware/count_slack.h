#pragma once

namespace tesmora {

// Products such as 0.95 * 1000 or a dead time of 1e-6 * 72e6 land a hair
// off the whole number of counts they stand for; this much relative slack
// keeps that whole number.
inline constexpr double Slack = 1e-9;

}  // namespace tesmora
