#include "reference_signal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tesmora {
namespace {

constexpr double Pi = std::numbers::pi;

// Nodes and weights of the 10-point Gauss-Legendre rule on [-1, 1]; on a
// piece of at most 30 degrees of these sinusoids its error is below 1e-16.
constexpr std::array<double, 5> Nodes{0.1488743389816312, 0.4333953941292472, 0.6794095682990244,
                                      0.8650633666889845, 0.9739065285171717};
constexpr std::array<double, 5> Weights{0.2955242247147529, 0.2692667193099963, 0.2190863625159820,
                                        0.1494513491505806, 0.0666713443086881};

// How far from a sample the side of a jump is read: far above the rounding
// of the tie at the jump itself, far below any slot (1e-9 rad is 3 ps at 50 Hz).
constexpr double SideStep = 1e-9;

// The three phases index * sin(theta - p 120 deg), from one sine and cosine.
std::array<double, 3> Phases(double index, double theta) {
    const double a = index * std::sin(theta);
    const double half = -0.5 * a;
    const double across = index * (std::numbers::sqrt3 / 2) * std::cos(theta);
    return {a, half - across, half + across};
}

bool FollowsShiftedPeak(ReferenceKind kind) {
    return kind == ReferenceKind::Dpwm0 || kind == ReferenceKind::Dpwm1 || kind == ReferenceKind::Dpwm2 ||
           kind == ReferenceKind::Gdpwm;
}

double ShiftOf(ReferenceKind kind, double clampAngleDeg) {
    switch (kind) {
    case ReferenceKind::Dpwm0: return -Pi / 6;
    case ReferenceKind::Dpwm2: return Pi / 6;
    // In steps of 30 degrees, so that -30, 0 and 30 are dpwm0, 1 and 2 to the bit.
    case ReferenceKind::Gdpwm: return clampAngleDeg / 30 * (Pi / 6);
    default: return 0;
    }
}

}  // namespace

ReferenceSignal::ReferenceSignal(ReferenceKind kind, double index, double clampAngleDeg)
    : kind_(kind), index_(index), shift_(ShiftOf(kind, clampAngleDeg)) {}

double ReferenceSignal::At(double theta, int side) const {
    return Value(theta, theta + (side < 0 ? -SideStep : SideStep));
}

double ReferenceSignal::Value(double theta, double selectAt) const {
    if (kind_ == ReferenceKind::Sine) return index_ * std::sin(theta);
    if (kind_ == ReferenceKind::ThirdHarmonic) return index_ * std::sin(theta) + index_ / 6 * std::sin(3 * theta);
    const std::array<double, 3> p = Phases(index_, theta);
    const double high = std::max({p[0], p[1], p[2]});
    const double low = std::min({p[0], p[1], p[2]});
    // The clamped phase lands on its rail exactly, not a rounding beside it,
    // and so does phase A where it ties with the clamped one (a kink of r).
    const double tie = 1e-14 * std::fabs(index_);
    auto onRail = [&p, tie](std::size_t clamped, double rail) {
        return clamped == 0 || std::fabs(p[0] - p[clamped]) <= tie ? rail : p[0] + rail - p[clamped];
    };
    auto indexOf = [&p](double value) {
        return static_cast<std::size_t>(std::find(p.begin(), p.end(), value) - p.begin());
    };
    switch (kind_) {
    case ReferenceKind::MinMax: return p[0] - (high + low) / 2;
    case ReferenceKind::DpwmMin: return onRail(indexOf(low), -1.0);
    case ReferenceKind::DpwmMax: return onRail(indexOf(high), 1.0);
    default: break;
    }
    // Which phase is clamped, and to which rail, from unit sines at
    // selectAt: a jump's side does not depend on rounding at the jump.
    const std::array<double, 3> q = Phases(index_ < 0 ? -1.0 : 1.0, selectAt - shift_);
    std::array<std::size_t, 3> order{0, 1, 2};
    std::sort(order.begin(), order.end(),
              [&q](std::size_t x, std::size_t y) { return std::fabs(q[x]) > std::fabs(q[y]); });
    // dpwm3 clamps the phase of middle magnitude, the others the largest.
    const std::size_t clamped = kind_ == ReferenceKind::Dpwm3 ? order[1] : order[0];
    return onRail(clamped, q[clamped] < 0 ? -1.0 : 1.0);
}

double ReferenceSignal::NextJump(double left) const {
    // Jumps at psi + k 60 deg; dpwm3's at multiples of 60 deg.
    // Off the 30 degree grid only for gdpwm at an angle that is no multiple of 30.
    if (kind_ != ReferenceKind::Gdpwm || std::fabs(std::remainder(shift_, Pi / 6)) < 1e-12) return INFINITY;
    const double step = Pi / 3;
    double next = shift_ + (std::floor((left - shift_) / step + 1e-12) + 1) * step;
    if (next <= left) next += step;
    return next;
}

double ReferenceSignal::NextBreak(double left) const {
    const double step = Pi / 6;
    // The next multiple of 30 degrees after left (guarding against a
    // left that sits a rounding below one).
    double right = (std::floor(left / step + 1e-12) + 1) * step;
    if (right <= left) right = left + step;
    return std::min(right, NextJump(left));
}

double ReferenceSignal::Mean(double from, double to) const {
    double sum = 0;
    // Whether every node sat on one rail: the mean is then that rail exactly,
    // where the weights' rounding would leave a sliver beside it.
    double rail = 0;
    bool onOneRail = true;
    double left = from;
    while (left < to) {
        double right = std::min(NextBreak(left), to);
        // A range that ends a rounding past a jump (a slot of a leg shifted
        // by 120 degrees) would add a piece of the other side.
        if (to - right < BreakRounding) right = to;
        if (right - left < BreakRounding && right < to) {  // and one that starts a rounding before one
            left = right;
            continue;
        }
        const double half = (right - left) / 2;
        const double middle = (left + right) / 2;
        double piece = 0;
        for (std::size_t k = 0; k < Nodes.size(); ++k) {
            const double x = Value(middle - half * Nodes[k], middle), y = Value(middle + half * Nodes[k], middle);
            if (rail == 0) rail = x;
            onOneRail = onOneRail && x == rail && y == rail && (rail == 1 || rail == -1);
            piece += Weights[k] * (x + y);
        }
        sum += piece * half;
        left = right;
    }
    return onOneRail ? rail : sum / (to - from);
}

bool ReferenceSignal::MirrorsQuarterPeriod() const {
    return !FollowsShiftedPeak(kind_) || std::fabs(shift_) < 1e-12;
}

}  // namespace tesmora
