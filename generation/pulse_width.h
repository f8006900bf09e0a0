#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tesmora {

// The pulse widths of one run: n pulses in one half period of a sine of
// frequency f, by the equal-area rule (a pulse of height udc covers the same
// area as a sine of amplitude usin over its slot). The factor that all pulses
// share is worked out once, by the same chain of divisions as for a single
// pulse, so every width is bit for bit what PulseWidth gives. A width that
// lies within a hair of a rounding tie is worked out with RoundedCosine, so
// that it comes out the same whatever C library the program runs on.
class PulseWidths {
public:
    PulseWidths(std::int16_t n, std::int16_t f, std::int16_t udc, std::int16_t usin);

    // Width of pulse i (1 <= i <= n) in seconds, before any rounding.
    // Raises an arithmetic-fault RunError when udc or f is 0.
    double Seconds(std::int16_t i) const;
    // The same width in whole microseconds, as the table files hold it.
    // Also raises an overflow RunError when it does not fit in 16 bits.
    std::int16_t Microseconds(std::int16_t i) const;
    // The seconds of pulses first, first + 1, ... (as many as `seconds`
    // holds, none past n), each exactly what Seconds gives. For a whole run:
    // pulse i ends at the angle where pulse i + 1 starts, so each cosine is
    // taken once, and the cosines run back to back. Raises as Seconds does.
    void SecondsFrom(std::int16_t first, std::span<double> seconds) const;

    // The microseconds of pulses first, first + 1, ... before rounding, by a
    // faster route than SecondsFrom: each value rounds (ToInt16) to exactly
    // the width Microseconds gives, and overflows exactly where it does, but
    // may differ from Seconds(i) * 1000000 in its last bits. Returns how many
    // pulses lay so close to a rounding tie that they took SecondsFrom's
    // route after all. Raises as SecondsFrom does.
    std::size_t RoundableMicrosecondsFrom(std::int16_t first,
                                          std::span<double> microseconds) const;
    // How far, at most, a value of RoundableMicrosecondsFrom below 65536 in
    // magnitude lies from Seconds(i) * 1000000; a value nearer than this to
    // a half is worked out again by SecondsFrom's route.
    double FastRouteMargin() const { return fastMargin_; }

private:
    std::int16_t n_;
    bool divisionByZero_;
    double k_;
    double tieMargin_;  // microseconds: how near a tie a width is worked out again
    double fastMargin_;  // microseconds: how far the fast route may be off
};

// Width in microseconds of pulse i (1 <= i <= n); see PulseWidths.
std::int16_t PulseWidth(std::int16_t i, std::int16_t n, std::int16_t f, std::int16_t udc,
                        std::int16_t usin);

}  // namespace tesmora
