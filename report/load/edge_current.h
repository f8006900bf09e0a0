#pragma once

#include <vector>

#include "report_settings.h"

namespace tesmora {

// A voltage that holds `level` volts from `start` seconds to the next
// step's start (the last one to the end of the period).
struct VoltageStep {
    double start = 0;
    double level = 0;
};

// The periodic steady-state current of an R-L load (R > 0, L >= 0, no
// capacitor) driven by one period of a piecewise constant voltage (steps in
// order, the first at 0), at the given instants (ascending, in [0, period)).
// Exact: between two steps the current is an exponential,
// i(t + d) = i(t) e^(-d R / L) + V (1 - e^(-d R / L)) / R, and one period
// later it is where it started. With L = 0 the current is V / R and steps
// with the voltage; at a step it is the mean of the two sides.
std::vector<double> SteadyCurrentAt(const Load& load, const std::vector<VoltageStep>& steps, double period,
                                    const std::vector<double>& instants);

}  // namespace tesmora
