#include "pulse_width.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "polynomial_cosine.h"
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

// Values of RoundableMicrosecondsFrom at or beyond this overflow whichever
// cosine made them; below it, they are checked for a nearby tie.
constexpr double Beyond16Bits = 65536.0;

// How far the value r of RoundableMicrosecondsFrom may lie from r', the one
// Seconds(i) * 1000000 gives, with K = k * 1000000 (real product):
// r' = fl(fl(k fl(g1 - g2)) 1e6) for the C library's cosines g1, g2 (or, next
// to a tie, RoundedCosine's, which are within half a unit in the last place
// and so within the C library's bound too), and r the same for the
// polynomial's p1, p2. Each of r and r' is its real
// K (x1 - x2) within three roundings, and |(p1 - p2) - (g1 - g2)| is at
// most 2 (Ep + Eg) by the two bounds, so
//   |r - r'| <= 2 |K| (Ep + Eg) (1 + gamma_3) + 2 gamma_3 (1 + 4u) |r|,
// which the margin below exceeds for |r| < Beyond16Bits (the factors 2.001
// and 6.001 also cover the roundings of the margin itself). If r lies
// farther than that from every half, r and r' lie strictly between the same
// two halves and round to the same integer; ToInt16's limits 32767.5 and
// -32768.5 are halves too, so both overflow or neither does.
double TieMarginFor(double k) {
    constexpr double U = 0x1p-53;
    return 2.001 * std::fabs(k * 1000000.0) *
               (PolynomialCosineErrorBound + LibraryCosineErrorBound) +
           6.001 * U * Beyond16Bits;
}

// Where the loader picks among builds of a function (x86-64 ELF), the fast
// widths also get one for AVX2: four lanes instead of two. Both do the same
// IEEE operations in the same order, none fused, so both give the same bits.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__)
#define TESMORA_WITH_AVX2_CLONE [[gnu::target_clones("avx2", "default")]]
#else
#define TESMORA_WITH_AVX2_CLONE
#endif

// RoundableMicrosecondsFrom for pulses first ... first + size - 1 of n,
// all within 1 ... n, with the shared factor k and the margin; a pulse near a
// tie takes the exact route of widths.
TESMORA_WITH_AVX2_CLONE
std::size_t FastMicroseconds(const PulseWidths& widths, int first, int n, double k, double margin,
                             std::span<double> microseconds) {
    // Some pulses at a time: first all their cosines, then the widths and
    // their distances from the nearest half, each a loop without branches so
    // that both take vector instructions; then the rare pulse near a tie.
    constexpr std::size_t Chunk = 64;
    std::array<double, Chunk + 1> cosines;
    std::array<double, Chunk> fromTie;
    std::size_t fallbacks = 0;
    for (std::size_t done = 0; done < microseconds.size(); done += Chunk) {
        const std::size_t count = std::min(Chunk, microseconds.size() - done);
        const int startIndex = first - 1 + static_cast<int>(done);
        for (std::size_t j = 0; j <= count; ++j) {
            const double angle = (static_cast<double>(startIndex + static_cast<int>(j)) / n) * Pi;
            cosines[j] = PolynomialCosine(angle);
        }
        double* const out = microseconds.data() + done;
        for (std::size_t j = 0; j < count; ++j) {
            const double r = (k * (cosines[j] - cosines[j + 1])) * 1000000.0;
            out[j] = r;
            // The nearest integer (for |r| below 2^51), then the distance to
            // the nearer half; both steps are exact where it matters.
            constexpr double Shifter = 0x1.8p52;
            const double nearest = (r + Shifter) - Shifter;
            fromTie[j] = std::fabs(std::fabs(r - nearest) - 0.5);
        }
        for (std::size_t j = 0; j < count; ++j) {
            if (fromTie[j] > margin || !(std::fabs(out[j]) < Beyond16Bits)) continue;
            double seconds = 0;
            widths.SecondsFrom(static_cast<std::int16_t>(startIndex + static_cast<int>(j) + 1),
                               std::span(&seconds, 1));
            out[j] = seconds * 1000000.0;
            ++fallbacks;
        }
    }
    return fallbacks;
}

}  // namespace

PulseWidths::PulseWidths(std::int16_t n, std::int16_t f, std::int16_t udc, std::int16_t usin)
    : n_(n),
      divisionByZero_(n == 0 || udc == 0 || f == 0),
      // The order of the divisions is part of the result: each step rounds.
      k_(divisionByZero_ ? 0.0
                         : (((static_cast<double>(usin) / udc) / 2.0) / Pi) / f),
      tieMargin_(std::fabs(k_) * 1000000.0 * TieMargin),
      fastMargin_(TieMarginFor(k_)) {}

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

std::size_t PulseWidths::RoundableMicrosecondsFrom(std::int16_t first,
                                                   std::span<double> microseconds) const {
    if (divisionByZero_) throw RunError::ArithmeticFault();
    // The polynomial covers the angles of pulses 1 ... n only.
    if (first < 1 || static_cast<int>(first - 1 + microseconds.size()) > n_) {
        SecondsFrom(first, microseconds);
        for (double& r : microseconds) r *= 1000000.0;
        return microseconds.size();
    }
    return FastMicroseconds(*this, first, n_, k_, fastMargin_, microseconds);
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
