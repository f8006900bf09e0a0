// The bridge's dead time against the time-step simulation of the circuit
// in tests/support/bridge_simulation.h. The report's exact steady state
// must agree with it in the current's fundamental and its 3rd, 5th and 7th
// harmonic, within the simulation's own error.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <iostream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bridge_simulation.h"
#include "legs_model.h"
#include "table_inputs.h"
#include "legs_report.h"
#include "modulated_leg.h"
#include "switched_leg.h"

namespace {

using namespace tesmora;
using tesmora::testing::Inputs;
using tesmora::testing::SimulatedSpectrum;
using tesmora::testing::SimulateBridge;
using tesmora::testing::SlotsOf;
constexpr double Pi = std::numbers::pi;

using Spectrum = SimulatedSpectrum;

Spectrum Simulate(const ModulatedLeg& leg, const Load& load, double deadTime, double step) {
    return SimulateBridge(leg, SlotsOf(leg), load, deadTime, step);
}

// The current's order h as a report gives it (0 where it lists none).
double Reported(const ReportFigures& r, int h) {
    if (h == 1) return r.current->fundamentalA;
    for (const HarmonicFigure& f : r.current->harmonics) {
        if (f.order == h) return f.amplitudeV;
    }
    return 0.0;
}

// The simulation's own error at order h. The step's: where a current that
// reaches 0 in a gap is stopped at the end of its piece, up to a step late;
// that error scales with the step, so 3 times the change from the doubled
// step covers it. And what is left of the start from rest: the current
// starts up to Udc / R from its steady state and has 20 L / R to settle,
// e^-20 of that in the period summed, twice that in any order's amplitude.
double SimulationError(const Spectrum& fine, const Spectrum& coarse, int h, const Load& load, double udc) {
    const std::size_t n = static_cast<std::size_t>(h);
    return 3 * std::abs(std::abs(fine[n]) - std::abs(coarse[n])) + 2 * std::exp(-20.0) * udc / load.ohms;
}

struct Case {
    std::string name;
    ModulationKind kind;
    PulseAlignment alignment;
    int n, usin;
    Load load;
    double deadTimeUs;
};

TEST(DeadTimeSimulation, TheExactSteadyStateIsTheCircuits) {
    const Case cases[] = {
        {"bipolar 20 deg", ModulationKind::Bipolar, PulseAlignment::Center, 99, 220, {10, 0.0116, 0}, 2},
        {"bipolar 60 deg", ModulationKind::Bipolar, PulseAlignment::Center, 60, 220, {5, 0.0275, 0}, 3},
        {"bipolar edge-aligned", ModulationKind::Bipolar, PulseAlignment::Edge, 99, 220, {10, 0.02, 0}, 2},
        {"bipolar light load", ModulationKind::Bipolar, PulseAlignment::Center, 99, 220, {200, 0.05, 0}, 2},
        {"unipolar 60 deg", ModulationKind::Unipolar, PulseAlignment::Center, 60, 220, {5, 0.0275, 0}, 3},
        {"unipolar light", ModulationKind::Unipolar, PulseAlignment::Center, 40, 200, {100, 0.01, 0}, 3},
        {"unipolar edge-aligned light", ModulationKind::Unipolar, PulseAlignment::Edge, 40, 200, {100, 0.01, 0}, 3},
        {"three-phase 20 deg", ModulationKind::ThreePhase, PulseAlignment::Center, 60, 120, {10, 0.0116, 0}, 3},
        {"three-phase 60 deg", ModulationKind::ThreePhase, PulseAlignment::Center, 99, 120, {3, 0.0165, 0}, 3},
        {"three-phase light", ModulationKind::ThreePhase, PulseAlignment::Edge, 60, 120, {100, 0.01, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModulatedLeg leg({c.kind, ReferenceKind::Sine, SamplingRule::EqualArea, c.alignment},
                               Inputs(50, c.n, 300, c.usin));
        const LegsModel model = ModelOfLeg(leg);
        const ReportFigures exact = LegsReport(model, ReportedLeg(leg), 0, c.deadTimeUs, nullptr, &c.load);
        const ReportFigures first =
            LegsReport(model, ReportedLeg(leg), 0, c.deadTimeUs, nullptr, &c.load, DeadTimeModel::FirstOrder);
        ASSERT_TRUE(exact.current && first.current);
        ASSERT_TRUE(exact.deadTimeSolution);
        EXPECT_EQ(exact.deadTimeSolution->model, "exact");
        EXPECT_TRUE(exact.deadTimeSolution->converged);
        const double step = 4e-9;
        const Spectrum fine = Simulate(leg, c.load, c.deadTimeUs * 1e-6, step);
        const Spectrum coarse = Simulate(leg, c.load, c.deadTimeUs * 1e-6, 2 * step);
        for (int h : {1, 3, 5, 7}) {
            SCOPED_TRACE(h);
            // (The first-order model misses by 4e-3 of I1 and more.)
            EXPECT_NEAR(Reported(exact, h), std::abs(fine[static_cast<std::size_t>(h)]),
                        SimulationError(fine, coarse, h, c.load, 300))
                << "first-order " << Reported(first, h);
        }
        EXPECT_NEAR(*exact.current->phaseDeg, std::arg(fine[1]) * 180 / Pi, 0.01);
    }
}

// The shortest stretch between two of leg A's edges over the period: a
// dead time up to it leaves every switch some on-time.
double ShortestPulseSeconds(const ModulatedLeg& leg) {
    const LegCommand c = CommandOf(ReportedLeg(leg), leg.Slots());
    double shortest = leg.Slots();
    for (std::size_t e = 0; e < c.edges.size(); ++e) {
        const double next = e + 1 < c.edges.size() ? c.edges[e + 1] : c.edges.front() + leg.Slots();
        shortest = std::min(shortest, next - c.edges[e]);
    }
    return shortest * leg.SlotSeconds();
}

struct Design {
    ModulationKind kind;
    PulseAlignment alignment;
    int n, usin;
    Load load;
    double deadTimeUs;
    std::string CommandLine() const {
        std::ostringstream s;
        s.precision(17);
        s << "tesmora-tables --no-files --report --modulation " << Name(kind) << " --alignment " << Name(alignment)
          << " --load R=" << load.ohms << ",L=" << load.henry << " --dead-time " << deadTimeUs << " 400 " << n
          << " 300 " << usin;
        return s.str();
    }
};

// The worst seen: per order |I_report - I_simulated|, and the largest
// share of the simulation's error that a deviation took.
struct Worst {
    std::array<double, 8> deviation{};
    double shareOfError = 0;
};

// The report's current against the simulation, order by order, within the
// simulation's own error.
void ExpectTheCircuits(const Design& d, Worst& worst) {
    SCOPED_TRACE(d.CommandLine());
    const ModulatedLeg leg({d.kind, ReferenceKind::Sine, SamplingRule::EqualArea, d.alignment},
                           Inputs(400, d.n, 300, d.usin));
    const LegsModel model = ModelOfLeg(leg);
    ReportFigures exact;
    ASSERT_NO_THROW(exact = LegsReport(model, ReportedLeg(leg), 0, d.deadTimeUs, nullptr, &d.load));
    ASSERT_TRUE(exact.current && exact.deadTimeSolution);
    EXPECT_TRUE(exact.deadTimeSolution->converged);
    const double step = 2e-9;
    const Spectrum fine = Simulate(leg, d.load, d.deadTimeUs * 1e-6, step);
    const Spectrum coarse = Simulate(leg, d.load, d.deadTimeUs * 1e-6, 2 * step);
    for (int h : {1, 3, 5, 7}) {
        if (h > exact.highestOrder) break;  // N = 1 reports up to 4N + 1
        SCOPED_TRACE(h);
        const double reported = Reported(exact, h), simulated = std::abs(fine[static_cast<std::size_t>(h)]);
        const double error = SimulationError(fine, coarse, h, d.load, 300);
        EXPECT_NEAR(reported, simulated, error);
        const double deviation = std::fabs(reported - simulated);
        worst.deviation[static_cast<std::size_t>(h)] = std::max(worst.deviation[static_cast<std::size_t>(h)], deviation);
        worst.shareOfError = std::max(worst.shareOfError, deviation / error);
    }
}

Design RandomDesign(std::mt19937& random) {
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
    Design d{};
    d.kind = std::array{ModulationKind::Bipolar, ModulationKind::Unipolar, ModulationKind::ThreePhase}[pick(0, 2)];
    d.alignment = pick(0, 1) == 0 ? PulseAlignment::Center : PulseAlignment::Edge;
    const bool three = d.kind == ModulationKind::ThreePhase;
    // Tiny N half the time.
    d.n = pick(0, 1) == 0 ? pick(1, 4) : pick(5, 40);
    // Three phases: one shared table at multiples of 3, else one a leg.
    if (three && pick(0, 1) == 0) d.n = 3 * std::max(1, d.n / 3);
    d.usin = pick(0, 3) == 0 ? 0 : pick(1, three ? 150 : 280);
    // Heavy to light loads, L / R from a twentieth of the period to half of it.
    d.load.ohms = std::exp(uniform(std::log(2.0), std::log(200.0)));
    d.load.henry = d.load.ohms * uniform(0.05, 0.5) / 400;
    return d;
}

TEST(DeadTimeSimulation, RandomDesignsUpToTheShortestPulse) {
    // A fixed seed, and one of this run's own, printed when a design fails
    // (TESMORA_SEED=N runs seed N again).
    const unsigned fixed = 20270105;
    std::vector<unsigned> seeds{fixed};
    if (const char* chosen = std::getenv("TESMORA_SEED")) {
        seeds.push_back(static_cast<unsigned>(std::stoul(chosen)));
    } else {
        seeds.push_back(std::random_device{}());
    }
    Worst worst;
    int designs = 0;
    for (unsigned seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        for (int k = 0; k < 8; ++k) {
            Design d = RandomDesign(random);
            const ModulatedLeg leg({d.kind, ReferenceKind::Sine, SamplingRule::EqualArea, d.alignment},
                                   Inputs(400, d.n, 300, d.usin));
            // A dead time up to the shortest pulse, the whole of it now and then.
            const double share = k % 4 == 3 ? 1.0 : std::uniform_real_distribution<double>(0.02, 1.0)(random);
            d.deadTimeUs = share * ShortestPulseSeconds(leg) * 1e6;
            ExpectTheCircuits(d, worst);
            ++designs;
        }
    }
    const auto& w = worst.deviation;
    std::cout << designs << " designs; worst |I_report - I_simulated| (A): I1 " << w[1] << ", I3 " << w[3] << ", I5 "
              << w[5] << ", I7 " << w[7] << "; at most " << worst.shareOfError << " of the simulation's error\n";
}

TEST(DeadTimeSimulation, TheEdgesOfTheDomain) {
    Worst worst;
    const Design designs[] = {
        // Usin = 0: the bridge at half duty carries ripple, no fundamental.
        {ModulationKind::Bipolar, PulseAlignment::Center, 99, 0, {10, 0.01, 0}, 0.5},
        {ModulationKind::Bipolar, PulseAlignment::Center, 1, 0, {10, 0.01, 0}, 5},
        // Tiny N, and a dead time that is nearly the whole shortest pulse.
        {ModulationKind::Unipolar, PulseAlignment::Edge, 2, 200, {4, 0.004, 0}, 150},
        {ModulationKind::ThreePhase, PulseAlignment::Center, 3, 100, {10, 0.005, 0}, 40},
        // Three legs with tables of their own (3 does not divide N).
        {ModulationKind::ThreePhase, PulseAlignment::Center, 4, 120, {10, 0.005, 0}, 20},
        {ModulationKind::ThreePhase, PulseAlignment::Edge, 10, 140, {5, 0.002, 0}, 10},
        // Slow loads (L / R twice the period), whose periods settle slowly.
        {ModulationKind::Bipolar, PulseAlignment::Center, 40, 220, {1, 0.005, 0}, 2},
        {ModulationKind::ThreePhase, PulseAlignment::Center, 20, 120, {1, 0.005, 0}, 2},
        // Three legs of their own, the dead time the whole shortest pulse: no
        // high switch is on while another leg's low one is, so no current
        // starts (0 A); holds that run past the period's end float too.
        {ModulationKind::ThreePhase, PulseAlignment::Edge, 4, 39, {29.786010727325511, 0.029167953124940239, 0},
         119.67464965611755},
        // Centred pulses and long gaps (the first the whole shortest pulse),
        // dead times just past a whole number of 2 ns steps and past the
        // middle of a 4 ns one: a simulation whose gaps end on its grid of
        // steps runs them 1.6 and 1.7 ns longer at both steps, and misses.
        {ModulationKind::Unipolar, PulseAlignment::Center, 22, 183, {47.829138259816112, 0.033372613150381036, 0},
         11.138382044371523},
        {ModulationKind::ThreePhase, PulseAlignment::Center, 31, 36, {18.618902394937045, 0.022099761718734189, 0},
         3.0942771646821452},
        // Three legs of one table, 1.6 us of the shortest pulse left: no
        // current starts, and the holds' levels follow the other legs'
        // holds a third of a period on, round and round the period.
        {ModulationKind::ThreePhase, PulseAlignment::Center, 3, 58, {170.53187752380867, 0.18380019285158666, 0},
         129.77862018092361},
    };
    for (const Design& d : designs) ExpectTheCircuits(d, worst);
}

}  // namespace
