#include "pulse_width.h"

#include <cmath>

#include "rounded_cosine.h"
#include "run_error.h"
#include "to_int16.h"

namespace tesmora {
namespace {

// Eight significant digits on purpose: existing tables were made with this
// value, and changing it would move some widths by one.
constexpr double Pi = 3.1415926;

// C libraries' cosines disagree in the last bit now and then (glibc's and
// the one in a browser's WebAssembly do). That bit moves a width by far less
// than this share of the widths' scale, so only a width this close to a
// rounding tie can differ between them; it is worked out again with the
// cosines that are the same everywhere.
constexpr double TieMargin = 0x1p-44;

double Angle(int i, std::int16_t n) { return (static_cast<double>(i) / n) * Pi; }

// How far r lies from the nearest tie x.5. Adding and taking away 1.5 * 2^52
// rounds to a whole number in two additions, where floor would be a call
// of the C library per pulse; |r| stays far below 2^51 here.
double DistanceFromTie(double r) {
    constexpr double Rounder = 0x1.8p52;
    const double t = r + 0.5;
    return std::fabs(t - ((t + Rounder) - Rounder));
}

}  // namespace

PulseWidths::PulseWidths(std::int16_t n, std::int16_t f, std::int16_t udc, std::int16_t usin)
    : n_(n),
      divisionByZero_(n == 0 || udc == 0 || f == 0),
      // The order of the divisions is part of the result: each step rounds.
      k_(divisionByZero_ ? 0.0
                         : (((static_cast<double>(usin) / udc) / 2.0) / Pi) / f),
      tieMargin_(std::fabs(k_) * 1000000.0 * TieMargin) {}

double PulseWidths::Seconds(std::int16_t i) const {
    double seconds = 0;
    SecondsFrom(i, std::span(&seconds, 1));
    return seconds;
}

void PulseWidths::SecondsFrom(std::int16_t first, std::span<double> seconds) const {
    if (divisionByZero_) throw RunError::ArithmeticFault();
    // Pulse i ends at the angle where pulse i + 1 starts, by the same
    // expression, so each cosine is taken once and passed on.
    double start = std::cos(Angle(first - 1, n_));
    int i = first;
    for (double& width : seconds) {
        const double end = std::cos(Angle(i, n_));
        width = k_ * (start - end);
        start = end;
        ++i;
    }
    // Apart from the cosines, so that their loop stays as short as it was.
    i = first;
    for (double& width : seconds) {
        const double r = width * 1000000.0;
        if (DistanceFromTie(r) <= tieMargin_ + std::fabs(r) * TieMargin) {
            width = k_ * (RoundedCosine(Angle(i - 1, n_)) - RoundedCosine(Angle(i, n_)));
        }
        ++i;
    }
}

std::int16_t PulseWidths::Microseconds(std::int16_t i) const {
    const double r = Seconds(i) * 1000000.0;
    return ToInt16(r);
}

std::int16_t PulseWidth(std::int16_t i, std::int16_t n, std::int16_t f, std::int16_t udc,
                        std::int16_t usin) {
    return PulseWidths(n, f, udc, usin).Microseconds(i);
}

}  // namespace tesmora
