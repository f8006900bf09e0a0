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

}  // namespace

double ReferenceSignal::At(double theta) const {
    const double a = index_ * std::sin(theta);
    if (kind_ == ReferenceKind::Sine) return a;
    if (kind_ == ReferenceKind::ThirdHarmonic) return a + index_ / 6 * std::sin(3 * theta);
    // sin(theta - 120 deg) and sin(theta - 240 deg) from one sine and cosine.
    const double half = -0.5 * a;
    const double across = index_ * (std::numbers::sqrt3 / 2) * std::cos(theta);
    const double b = half - across;
    const double c = half + across;
    const double high = std::max({a, b, c});
    const double low = std::min({a, b, c});
    // The clamped phase lands on its rail exactly, not a rounding beside it.
    auto onRail = [a](double extreme, double rail) { return a == extreme ? rail : a + rail - extreme; };
    switch (kind_) {
    case ReferenceKind::MinMax: return a - (high + low) / 2;
    case ReferenceKind::DpwmMin: return onRail(low, -1.0);
    case ReferenceKind::DpwmMax: return onRail(high, 1.0);
    case ReferenceKind::Dpwm1:
        return std::fabs(high) >= std::fabs(low) ? onRail(high, 1.0) : onRail(low, -1.0);
    default: return a;
    }
}

double ReferenceSignal::Mean(double from, double to) const {
    const double step = Pi / 6;
    double sum = 0;
    double left = from;
    while (left < to) {
        // The next multiple of 30 degrees after left (guarding against a
        // left that sits a rounding below one).
        double right = (std::floor(left / step + 1e-12) + 1) * step;
        if (right <= left) right = left + step;
        right = std::min(right, to);
        const double half = (right - left) / 2;
        const double middle = (left + right) / 2;
        double piece = 0;
        for (std::size_t k = 0; k < Nodes.size(); ++k) {
            piece += Weights[k] * (At(middle - half * Nodes[k]) + At(middle + half * Nodes[k]));
        }
        sum += piece * half;
        left = right;
    }
    return sum / (to - from);
}

}  // namespace tesmora
