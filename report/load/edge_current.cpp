#include "edge_current.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace tesmora {

std::vector<double> SteadyCurrentAt(const Load& load, const std::vector<VoltageStep>& steps, double period,
                                    const std::vector<double>& instants) {
    std::vector<double> current;
    current.reserve(instants.size());
    if (steps.empty()) {
        current.assign(instants.size(), 0.0);
        return current;
    }
    const double r = load.ohms, l = load.henry;
    auto end = [&](std::size_t j) { return j + 1 < steps.size() ? steps[j + 1].start : period; };
    if (!(l > 0)) {
        // The current follows the voltage; at a step, halfway between.
        std::size_t j = 0;
        for (double t : instants) {
            while (j + 1 < steps.size() && steps[j + 1].start <= t) ++j;
            const double before = j > 0 ? steps[j - 1].level : steps.back().level;
            current.push_back(t == steps[j].start ? (before + steps[j].level) / (2 * r) : steps[j].level / r);
        }
        return current;
    }
    // Over d seconds the current keeps e^(-x) of itself, x = d R / L, and
    // gains V (1 - e^(-x)) / R: expm1 keeps the digits where x is small.
    auto keep = [&](double d) { return std::exp(-d * r / l); };
    auto gain = [&](double d) { return -std::expm1(-d * r / l) / r; };
    // From 0 at the start, one period on: i(T) = e^(-T R / L) i(0) + B.
    // Each whole step's two factors are kept for the second run.
    std::vector<double> keeps(steps.size()), gains(steps.size());
    double b = 0;
    for (std::size_t j = 0; j < steps.size(); ++j) {
        const double d = end(j) - steps[j].start;
        keeps[j] = keep(d);
        gains[j] = gain(d);
        b = b * keeps[j] + steps[j].level * gains[j];
    }
    double i = b / -std::expm1(-period * r / l);  // i(0) of the steady state
    std::size_t j = 0;
    for (double t : instants) {
        while (j + 1 < steps.size() && steps[j + 1].start <= t) {
            i = i * keeps[j] + steps[j].level * gains[j];
            ++j;
        }
        const double d = t - steps[j].start;
        current.push_back(d == 0 ? i : i * keep(d) + steps[j].level * gain(d));
    }
    return current;
}

}  // namespace tesmora
