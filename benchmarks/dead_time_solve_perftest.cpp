// The exact dead-time steady state of a three-phase naturally sampled table
// at N = 32766 into an R-L load: the report at H = 2001 and at the whole
// band (4N + 1), on the cores as tesmora-tables runs it and on one core,
// with the ratio of the two. The dead time is 0.2 us, within the slot of
// 0.305 us at 50 Hz.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "legs_model.h"
#include "legs_report.h"
#include "median_reporter.h"
#include "modulated_leg.h"
#include "parallel_for.h"

namespace {

using namespace tesmora;

constexpr int N = 32766;

void Solve(int highestOrder, const ParallelRunner* runner) {
    const TableInputs in = ConvertInputs("50", std::to_string(N), "300", "220");
    const ModulatedLeg leg({ModulationKind::ThreePhase, ReferenceKind::Sine, SamplingRule::Natural,
                            PulseAlignment::Center},
                           in);
    const Load load{5, 0.01, 0};
    const ReportFigures figures = LegsReport(ModelOfLeg(leg), ReportedLeg(leg), highestOrder, 0.2, nullptr, &load,
                                             DeadTimeModel::Exact, runner);
    benchmark::DoNotOptimize(figures.harmonics.data());
}

// range(0): the highest order (0: 4N + 1); range(1): 1 on the cores.
void BM_DeadTimeSolve(benchmark::State& state) {
    const bool cores = state.range(1) != 0;
    for (auto _ : state) Solve(static_cast<int>(state.range(0)), cores ? &CoreRunner() : nullptr);
    state.counters["cores"] = cores ? static_cast<double>(UsableCores()) : 1;
}
BENCHMARK(BM_DeadTimeSolve)
    ->Args({2001, 1})
    ->Args({2001, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

class SummaryReporter : public MedianReporter {
public:
    void PrintSummary() const override {
        const auto runs = results_.find("BM_DeadTimeSolve");
        if (runs == results_.end()) return;
        auto time = [&](const std::string& args) {
            const auto found = runs->second.find(args);
            return found == runs->second.end() ? 0.0 : found->second.time;
        };
        std::printf("\nDead-time solve, N = %d, in milliseconds (%s):\n", N,
                    runs->second.begin()->second.median ? "medians" : "single runs");
        std::printf("%-10s %10s %10s %8s\n", "band", "cores", "one core", "ratio");
        for (const char* band : {"2001", "0"}) {
            const double many = time(std::string(band) + "/1"), one = time(std::string(band) + "/0");
            std::printf("%-10s %10.1f %10.1f %7.2fx\n", band[0] == '0' ? "4N + 1" : band, many, one,
                        many > 0 ? one / many : 0.0);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
