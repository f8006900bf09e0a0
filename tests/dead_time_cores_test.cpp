// The exact dead-time steady state with a load is the same to the last bit
// whether the report runs on the calling thread alone or shares its work
// out over several threads that take the tasks in another order: every
// figure of the JSON report, over random designs of every kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "legs_model.h"
#include "legs_report.h"
#include "modulated_leg.h"
#include "parallel_runner.h"
#include "report_json.h"
#include "switched_leg.h"
#include "table_inputs.h"

namespace {

using namespace tesmora;
using tesmora::testing::Inputs;

// Three threads, the last task first: an order no single thread would take.
const ParallelRunner Backwards = [](std::size_t count, const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> left{count};
    auto work = [&] {
        for (std::size_t k; (k = left.fetch_sub(1)) > 0 && k <= count;) task(k - 1);
    };
    std::array<std::thread, 3> threads;
    for (std::thread& t : threads) t = std::thread(work);
    for (std::thread& t : threads) t.join();
};

struct Design {
    ModulationSettings settings;
    int n, usin;
    Load load;
    double deadShare;  // of a slot
};

Design RandomDesign(std::mt19937& random) {
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
    Design d{};
    d.settings.kind = std::array{ModulationKind::Bipolar, ModulationKind::Unipolar, ModulationKind::ThreePhase}[pick(0, 2)];
    const bool three = d.settings.kind == ModulationKind::ThreePhase;
    d.settings.reference = three ? std::array{ReferenceKind::Sine, ReferenceKind::ThirdHarmonic,
                                              ReferenceKind::MinMax}[pick(0, 2)]
                                 : ReferenceKind::Sine;
    d.settings.sampling = std::array{SamplingRule::EqualArea, SamplingRule::Regular, SamplingRule::Natural}[pick(0, 2)];
    d.settings.alignment = pick(0, 1) == 0 ? PulseAlignment::Center : PulseAlignment::Edge;
    // Enough edges that the gaps are shared out in several parts; three
    // phases at a multiple of 3 share one table, else each leg has its own.
    d.n = pick(600, 1500);
    if (three && pick(0, 1) == 0) d.n -= d.n % 3;
    d.usin = pick(100, three ? 170 : 280);
    d.load.ohms = uniform(1, 50);
    d.load.henry = d.load.ohms * uniform(0.05, 0.5) / 50;
    d.deadShare = uniform(0.01, 0.25);
    return d;
}

// The report as JSON, or the message that refused it.
std::string ReportOf(const Design& d, const ParallelRunner* runner) {
    const ModulatedLeg leg(d.settings, Inputs(50, d.n, 300, d.usin));
    try {
        return ReportJson(LegsReport(ModelOfLeg(leg), ReportedLeg(leg), 0, d.deadShare * leg.SlotSeconds() * 1e6,
                                     nullptr, &d.load, DeadTimeModel::Exact, runner));
    } catch (const DeadTimeProblem& e) {
        return e.what();
    }
}

TEST(DeadTimeCores, OneCoreAndSeveralGiveTheSameBits) {
    // A fixed seed, and one of this run's own, printed when a design fails.
    const unsigned fixed = 20270105, own = std::random_device{}();
    for (unsigned seed : {fixed, own}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        for (int k = 0; k < 6; ++k) {
            const Design d = RandomDesign(random);
            std::ostringstream trace;
            trace << "kind " << static_cast<int>(d.settings.kind) << " reference "
                  << static_cast<int>(d.settings.reference) << " sampling " << static_cast<int>(d.settings.sampling)
                  << " N " << d.n << " Usin " << d.usin << " R " << d.load.ohms << " L " << d.load.henry
                  << " dead share " << d.deadShare;
            SCOPED_TRACE(trace.str());
            const std::string alone = ReportOf(d, nullptr);
            EXPECT_NE(alone.find("\"dead_time\""), std::string::npos) << alone.substr(0, 200);
            EXPECT_EQ(ReportOf(d, &Backwards), alone);
        }
    }
}

}  // namespace
