// A table compensated for the dead time against one exact dead-time report
// of the same table: each pass of the compensation is one periodic steady
// state run forward, so its time over the report's is about the passes it
// took. Bipolar N = 99 into a 20 degree load, three phases with tables of
// their own (N = 100) into a 60 degree load, and three phases at N = 400
// (a slot of 25 us, 12.5 times the dead time).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "dead_time_compensation.h"
#include "legs_model.h"
#include "legs_report.h"
#include "median_reporter.h"
#include "modulated_leg.h"

namespace {

using namespace tesmora;

struct Design {
    const char* name;
    ModulationKind kind;
    int n, usin;
    Load load;
};
const Design Designs[] = {
    {"bipolar N 99, 20 deg", ModulationKind::Bipolar, 99, 220, {10, 0.0116, 0}},
    {"three-phase N 100, 60 deg", ModulationKind::ThreePhase, 100, 120, {3, 0.0165, 0}},
    {"three-phase N 400, 60 deg", ModulationKind::ThreePhase, 400, 120, {3, 0.0165, 0}},
};
constexpr double DeadTimeUs = 2;

ModulatedLeg LegOf(const Design& d) {
    return ModulatedLeg({d.kind, ReferenceKind::Sine, SamplingRule::EqualArea, PulseAlignment::Center},
                        ConvertInputs("50", std::to_string(d.n), "300", std::to_string(d.usin)));
}

// range(0): the design; range(1): 1 the compensation, 0 one report.
void BM_Compensation(benchmark::State& state) {
    const Design& d = Designs[state.range(0)];
    const ModulatedLeg leg = LegOf(d);
    int passes = 0;
    for (auto _ : state) {
        if (state.range(1) != 0) {
            const DeadTimeCompensation c = CompensateDeadTime(leg, DeadTimeUs * 1e-6, d.load);
            passes = c.passes;
            benchmark::DoNotOptimize(c.slots.data());
        } else {
            const ReportFigures r = LegsReport(ModelOfLeg(leg), ReportedLeg(leg), 13, DeadTimeUs, nullptr, &d.load);
            benchmark::DoNotOptimize(r.harmonics.data());
        }
    }
    state.counters["passes"] = passes;
}
BENCHMARK(BM_Compensation)
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

class SummaryReporter : public MedianReporter {
public:
    void PrintSummary() const override {
        const auto runs = results_.find("BM_Compensation");
        if (runs == results_.end()) return;
        std::printf("\nDead-time compensation, %g us, in milliseconds (%s):\n", DeadTimeUs,
                    runs->second.begin()->second.median ? "medians" : "single runs");
        std::printf("%-28s %8s %12s %10s %8s\n", "design", "passes", "compensated", "report", "ratio");
        for (int k = 0; k < 3; ++k) {
            const auto with = runs->second.find(std::to_string(k) + "/1");
            const auto without = runs->second.find(std::to_string(k) + "/0");
            if (with == runs->second.end() || without == runs->second.end()) continue;
            const double a = with->second.time, b = without->second.time;
            const auto passes = with->second.counters.find("passes");
            std::printf("%-28s %8.0f %12.2f %10.2f %7.2fx\n", Designs[k].name,
                        passes == with->second.counters.end() ? 0.0 : passes->second, a, b, b > 0 ? a / b : 0.0);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
