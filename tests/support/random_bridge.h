#pragma once

// Random bridges of every kind for the tests that compare one route with
// another, and a runner that shares tasks out in an order no single thread
// would take.

#include <array>
#include <atomic>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "modulation_settings.h"
#include "parallel_runner.h"
#include "report_settings.h"

namespace tesmora::testing {

// Three threads, the last task first.
inline const ParallelRunner Backwards = [](std::size_t count, const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> left{count};
    auto work = [&] {
        for (std::size_t k; (k = left.fetch_sub(1)) > 0 && k <= count;) task(k - 1);
    };
    std::array<std::thread, 3> threads;
    for (std::thread& t : threads) t = std::thread(work);
    for (std::thread& t : threads) t.join();
};

struct RandomBridge {
    ModulationSettings settings;
    int n, usin;
    Load load;
    double deadShare;  // of a slot
    std::string Trace() const {
        std::ostringstream trace;
        trace << "kind " << static_cast<int>(settings.kind) << " reference " << static_cast<int>(settings.reference)
              << " clamp " << settings.clampAngleDeg << " sampling " << static_cast<int>(settings.sampling)
              << " alignment " << static_cast<int>(settings.alignment) << " N " << n << " Usin " << usin << " R "
              << load.ohms << " L " << load.henry << " C " << load.farad << " dead share " << deadShare;
        return trace.str();
    }
};

// N from nLow to nHigh; three phases take a continuous reference (sine,
// third harmonic, min-max), or with everyReference any of theirs; three
// phases at a multiple of 3 share one table, else each leg has its own.
inline RandomBridge MakeRandomBridge(std::mt19937& random, int nLow, int nHigh, bool everyReference = false) {
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
    RandomBridge d{};
    d.settings.kind = std::array{ModulationKind::Bipolar, ModulationKind::Unipolar, ModulationKind::ThreePhase}[pick(0, 2)];
    const bool three = d.settings.kind == ModulationKind::ThreePhase;
    const int references = everyReference ? static_cast<int>(std::size(ThreePhaseReferences)) : 3;
    d.settings.reference = three ? ThreePhaseReferences[pick(0, references - 1)] : ReferenceKind::Sine;
    if (d.settings.reference == ReferenceKind::Gdpwm) d.settings.clampAngleDeg = uniform(-30, 30);
    d.settings.sampling = std::array{SamplingRule::EqualArea, SamplingRule::Regular, SamplingRule::Natural}[pick(0, 2)];
    d.settings.alignment = pick(0, 1) == 0 ? PulseAlignment::Center : PulseAlignment::Edge;
    d.n = pick(nLow, nHigh);
    if (three && pick(0, 1) == 0) d.n -= d.n % 3;
    d.usin = pick(100, three ? 170 : 280);
    d.load.ohms = uniform(1, 50);
    d.load.henry = d.load.ohms * uniform(0.05, 0.5) / 50;
    d.deadShare = uniform(0.01, 0.25);
    return d;
}

}  // namespace tesmora::testing
