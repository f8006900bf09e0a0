#include "steady_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tesmora {
namespace {

// (e^x - 1) / x, 1 at x = 0.
double Phi1(double x) {
    if (std::fabs(x) < 1e-5) return 1 + x / 2 + x * x / 6;
    return std::expm1(x) / x;
}

// (e^x - 1 - x) / x^2, 1/2 at x = 0.
double Phi2(double x) {
    if (std::fabs(x) < 1e-3) return 0.5 + x / 6 + x * x / 24 + x * x * x / 120;
    if (std::isinf(x)) return 0;
    return (std::expm1(x) - x) / (x * x);
}

using Matrix = std::array<double, 4>;  // row by row

// e^(A s) for the L-C filter's A = [[0, -1/L], [1/C, -1/(RC)]]: with
// mu = tr A / 2 and d^2 = mu^2 - det A, e^(mu s) (cosh(d s) I + sinh(d s) / d (A - mu I)),
// the circular functions when d^2 < 0.
Matrix Propagator(const Load& load, double s) {
    const double a = 0, b = -1 / load.henry, c = 1 / load.farad, d = -1 / (load.ohms * load.farad);
    const double mu = (a + d) / 2;
    const double d2 = mu * mu - (a * d - b * c);
    double cPart = 0, sPart = 0;  // e^(mu s) cosh(d s), e^(mu s) sinh(d s) / d
    if (d2 < 0) {
        const double w = std::sqrt(-d2);
        const double e = std::exp(mu * s);
        cPart = e * std::cos(w * s);
        sPart = e * std::sin(w * s) / w;
    } else {
        const double root = std::sqrt(d2);
        if (root * s < 1e-4) {
            const double e = std::exp(mu * s), z = root * s;
            cPart = e * (1 + z * z / 2);
            sPart = e * s * (1 + z * z / 6);
        } else {
            const double e = std::exp((mu + root) * s);
            cPart = e * (1 + std::exp(-2 * root * s)) / 2;
            sPart = -e * std::expm1(-2 * root * s) / (2 * root);
        }
    }
    return {cPart + sPart * (a - mu), sPart * b, sPart * c, cPart + sPart * (d - mu)};
}

// f(k) for k = 0 ... count - 1, in chunks of a fixed size on the runner's
// cores where there is one.
template <typename F>
void InChunks(std::size_t count, const ParallelRunner* runner, F f) {
    constexpr std::size_t Chunk = 8192;
    const std::size_t chunks = (count + Chunk - 1) / Chunk;
    auto task = [&](std::size_t c) {
        for (std::size_t k = c * Chunk; k < std::min(count, (c + 1) * Chunk); ++k) f(k);
    };
    if (runner && chunks > 1) {
        (*runner)(chunks, task);
    } else {
        for (std::size_t c = 0; c < chunks; ++c) task(c);
    }
}

Matrix Times(const Matrix& x, const Matrix& y) {
    return {x[0] * y[0] + x[1] * y[2], x[0] * y[1] + x[1] * y[3], x[2] * y[0] + x[3] * y[2],
            x[2] * y[1] + x[3] * y[3]};
}

}  // namespace

LoadState Advance(const Load& load, LoadState from, double level, double seconds, bool held) {
    const double r = load.ohms, l = load.henry;
    if (load.farad > 0 && l > 0) {
        if (held) return {0, from.capacitor * std::exp(-seconds / (r * load.farad))};
        const Matrix p = Propagator(load, seconds);
        const double y0 = from.current - level / r, y1 = from.capacitor - level;
        return {p[0] * y0 + p[1] * y1 + level / r, p[2] * y0 + p[3] * y1 + level};
    }
    if (held) return {0, 0};
    if (!(l > 0)) return {level / r, 0};
    const double x = -seconds * r / l;
    return {from.current * std::exp(x) + level * seconds / l * Phi1(x), 0};
}

LoadState SteadyState::StateAt(double t) const {
    if (segments_.empty()) return {};
    const std::size_t k = SegmentAt(t);
    const double s = t - segments_[k].start;
    if (load_.farad > 0 && load_.henry > 0) {
        const Matrix p = Propagator(load_, s);
        const double r = load_.ohms;
        const double y0 = first_[k] - level_[k] / r, y1 = second_[k] - level_[k];
        return {p[0] * y0 + p[1] * y1 + level_[k] / r, p[2] * y0 + p[3] * y1 + level_[k]};
    }
    return {CurrentIn(k, t), 0};
}

SteadyState::SteadyState(const Load& load, const std::vector<Segment>& segments, double period,
                         const ParallelRunner* runner)
    : load_(load), segments_(segments), period_(period), turn_(period) {
    const std::size_t n = segments_.size();
    first_.assign(n, 0.0);
    // The capacitor's voltage only for the filter.
    if (load.farad > 0 && load.henry > 0) second_.assign(n, 0.0);
    level_.assign(n, 0.0);
    if (n == 0 || !(period > 0)) return;
    auto length = [&](std::size_t k) { return SegmentEnd(k) - segments_[k].start; };
    const double r = load.ohms, l = load.henry;
    if (load.farad > 0 && l > 0) {
        // The filter: x = (i, vc) settles towards (v / R, v) in each segment.
        Matrix m{1, 0, 0, 1};
        std::array<double, 2> b{0, 0};
        for (std::size_t k = 0; k < n; ++k) {
            const double v = segments_[k].level;
            level_[k] = v;
            const Matrix p = Propagator(load, length(k));
            const double e0 = v / r, e1 = v;
            // x' = P (x - e) + e, and x = M x0 + b so far.
            m = Times(p, m);
            const double y0 = b[0] - e0, y1 = b[1] - e1;
            b = {p[0] * y0 + p[1] * y1 + e0, p[2] * y0 + p[3] * y1 + e1};
        }
        // (I - M) x0 = b.
        const double a00 = 1 - m[0], a01 = -m[1], a10 = -m[2], a11 = 1 - m[3];
        const double det = a00 * a11 - a01 * a10;
        double i = (a11 * b[0] - a01 * b[1]) / det;
        double vc = (a00 * b[1] - a10 * b[0]) / det;
        for (std::size_t k = 0; k < n; ++k) {
            first_[k] = i;
            second_[k] = vc;
            const Matrix p = Propagator(load, length(k));
            const double y0 = i - level_[k] / r, y1 = vc - level_[k];
            i = p[0] * y0 + p[1] * y1 + level_[k] / r;
            vc = p[2] * y0 + p[3] * y1 + level_[k];
        }
        double area = 0;
        for (std::size_t k = 0; k < n; ++k) area += segments_[k].level * length(k);
        dc_ = area / period / r;
        const double mu = -1 / (2 * r * load.farad);
        const double d2 = mu * mu - 1 / (l * load.farad);
        if (d2 < 0) turn_ = std::min(period, 2 * std::numbers::pi / std::sqrt(-d2));
        return;
    }
    if (!(l > 0)) {
        for (std::size_t k = 0; k < n; ++k) first_[k] = segments_[k].level / r;
        return;
    }
    // R-L: the mean voltage, unless it is only the rounding of the levels.
    double area = 0, scale = 0;
    for (std::size_t k = 0; k < n; ++k) {
        area += segments_[k].level * length(k);
        scale = std::max(scale, std::fabs(segments_[k].level));
    }
    double v0 = area / period;
    if (std::fabs(v0) <= 1e-12 * scale) v0 = 0;
    mean_ = v0 != 0 ? v0 / r : 0.0;
    // Each segment's exponentials alone, in fixed chunks over the runner's
    // cores; the sums then run in order, so the bits do not depend on them.
    // first_ holds e^(-start R / L) until c is known.
    struct Factors {
        double keep, phi1, phi2;
    };
    std::vector<Factors> f(n);
    InChunks(n, runner, [&](std::size_t k) {
        const double x = -length(k) * r / l;
        f[k] = {std::exp(x), Phi1(x), Phi2(x)};
        first_[k] = std::exp(-segments_[k].start * r / l);
    });
    // w: the varying part started from 0; the steady state is w + c e^(-t R / L).
    std::vector<double> w(n + 1, 0.0);
    double meanW = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double d = length(k);
        const double u = segments_[k].level - v0;
        level_[k] = u;
        w[k + 1] = w[k] * f[k].keep + u * d / l * f[k].phi1;
        meanW += w[k] * d * f[k].phi1 + u * d * d / l * f[k].phi2;
    }
    meanW /= period;
    const double whole = -period * r / l;
    // Periodic: c = c e^whole + w(T). Where e^whole is near 1 that is a
    // quotient of two small figures, and the mean of 0 says the same well.
    const double c = -whole > 1 ? w[n] / -std::expm1(whole) : -meanW / Phi1(whole);
    for (std::size_t k = 0; k < n; ++k) first_[k] = c * first_[k] + w[k];
}

std::size_t SteadyState::SegmentAt(double t) const {
    const auto after = std::upper_bound(segments_.begin(), segments_.end(), t,
                                        [](double x, const Segment& s) { return x < s.start; });
    return after == segments_.begin() ? 0 : static_cast<std::size_t>(after - segments_.begin() - 1);
}

double SteadyState::CurrentIn(std::size_t k, double t) const { return mean_ + VaryingIn(k, t); }

double SteadyState::VaryingIn(std::size_t k, double t) const {
    const double s = t - segments_[k].start;
    const double r = load_.ohms, l = load_.henry;
    if (load_.farad > 0 && l > 0) {
        const Matrix p = Propagator(load_, s);
        const double y0 = first_[k] - level_[k] / r, y1 = second_[k] - level_[k];
        return p[0] * y0 + p[1] * y1 + level_[k] / r;
    }
    if (!(l > 0)) return first_[k];
    const double x = -s * r / l;
    return first_[k] * std::exp(x) + level_[k] * s / l * Phi1(x);
}

double SteadyState::SlopeIn(std::size_t k, double t) const {
    const double s = t - segments_[k].start;
    const double r = load_.ohms, l = load_.henry;
    if (load_.farad > 0 && l > 0) {
        const Matrix p = Propagator(load_, s);
        const double y0 = first_[k] - level_[k] / r, y1 = second_[k] - level_[k];
        const double vc = p[2] * y0 + p[3] * y1 + level_[k];
        return (level_[k] - vc) / l;
    }
    if (!(l > 0)) return 0;
    const double x = -s * r / l;
    const double varying = first_[k] * std::exp(x) + level_[k] * s / l * Phi1(x);
    return (level_[k] - r * varying) / l;
}

double SteadyState::AlternatingIn(std::size_t k, double t) const {
    // R-L: the varying part is driven by v - V0 and has no mean.
    if (load_.farad > 0 && load_.henry > 0) return VaryingIn(k, t) - dc_;
    return load_.henry > 0 ? VaryingIn(k, t) : VaryingIn(k, t) - dc_;
}

double SteadyState::Current(double t) const {
    if (segments_.empty()) return 0;
    return CurrentIn(SegmentAt(t), t);
}

double SteadyState::Slope(double t) const {
    if (segments_.empty()) return 0;
    return SlopeIn(SegmentAt(t), t);
}

}  // namespace tesmora
