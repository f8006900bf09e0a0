// The exact dead-time steady state of a three-phase naturally sampled table
// at N = 32766 into an R-L load: the report at H = 2001 and at the whole
// band (4N + 1), on the cores as tesmora-tables runs it and on one core,
// with the ratio of the two. The dead time is 0.2 us, within the slot of
// 0.305 us at 50 Hz.
//
// The solve alone (the report's LegsReport), and the whole bridge design as
// tesmora-tables makes it (the slots read once over the cores, the report
// beside the switching of every reference), against the route it replaced:
// the report, then the switching of each reference one after another, each
// slot read wherever it is asked.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bridge_design.h"
#include "legs_model.h"
#include "legs_report.h"
#include "median_reporter.h"
#include "modulated_leg.h"
#include "parallel_for.h"
#include "switching_figures.h"
#include "tabulated_leg.h"

namespace {

using namespace tesmora;

constexpr int N = 32766;
const ModulationSettings Settings{ModulationKind::ThreePhase, ReferenceKind::Sine, SamplingRule::Natural,
                                  PulseAlignment::Center};
const Load TheLoad{5, 0.01, 0};

const ParallelRunner* RunnerFor(const benchmark::State& state) { return state.range(1) != 0 ? &CoreRunner() : nullptr; }

void Solve(int highestOrder, const ParallelRunner* runner) {
    const TableInputs in = ConvertInputs("50", std::to_string(N), "300", "220");
    const ModulatedLeg leg(Settings, in);
    // The slots read once, as the design reads them.
    const TabulatedLeg table(ReportedLeg(leg), leg.Slots(), leg.Sources(), runner);
    const ReportFigures figures = LegsReport(ModelOfLeg(leg), table, highestOrder, 0.2, nullptr, &TheLoad,
                                             DeadTimeModel::Exact, runner);
    benchmark::DoNotOptimize(figures.harmonics.data());
}

// range(0): the highest order (0: 4N + 1); range(1): 1 on the cores.
void BM_DeadTimeSolve(benchmark::State& state) {
    for (auto _ : state) Solve(static_cast<int>(state.range(0)), RunnerFor(state));
}

// What tesmora-tables --report asks of the design.
void BM_BridgeDesign(benchmark::State& state) {
    BridgeRequest request;
    request.modulation = Settings;
    request.texts = {"50", std::to_string(N), "300", "220"};
    request.report = true;
    request.harmonics = static_cast<int>(state.range(0));
    request.deadTimeUs = 0.2;
    request.load = TheLoad;
    request.runner = RunnerFor(state);
    for (auto _ : state) {
        const BridgeDesign design(request);
        benchmark::DoNotOptimize(design.Figures().switching->references.data());
    }
}

// The route before: the report, then the switching, every reference
// worked out again (the table's own too) on the calling thread.
void BM_SequentialRoute(benchmark::State& state) {
    const ParallelRunner* runner = RunnerFor(state);
    for (auto _ : state) {
        const TableInputs in = ConvertInputs("50", std::to_string(N), "300", "220");
        const ModulatedLeg leg(Settings, in);
        const LegsModel model = ModelOfLeg(leg);
        ReportFigures figures = LegsReport(model, ReportedLeg(leg), static_cast<int>(state.range(0)), 0.2, nullptr,
                                           &TheLoad, DeadTimeModel::Exact, runner);
        figures.switching = SwitchingFigures(leg, model, ReportedLeg(leg), &TheLoad, false, nullptr);
        benchmark::DoNotOptimize(figures.switching->references.data());
    }
}

constexpr long Bands[] = {2001, 0};
void Rows(benchmark::internal::Benchmark* b) {
    for (long band : Bands) b->Args({band, 1})->Args({band, 0});
}
BENCHMARK(BM_DeadTimeSolve)->Apply(Rows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BridgeDesign)->Apply(Rows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SequentialRoute)->Args({2001, 1})->Args({0, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

class SummaryReporter : public MedianReporter {
public:
    void PrintSummary() const override {
        auto time = [&](const char* name, const std::string& args) {
            const auto runs = results_.find(name);
            if (runs == results_.end()) return 0.0;
            const auto found = runs->second.find(args);
            return found == runs->second.end() ? 0.0 : found->second.time;
        };
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        const bool medians = !results_.empty() && results_.begin()->second.begin()->second.median;
        std::printf("\nDead-time solve and bridge design, N = %d, on %zu cores, in milliseconds (%s):\n", N,
                    UsableCores(), medians ? "medians" : "single runs");
        std::printf("%-8s %-8s %10s %10s %9s %10s %9s\n", "band", "what", "cores", "one core", "1/cores",
                    "route was", "was/now");
        for (long band : Bands) {
            const std::string b = std::to_string(band);
            const char* label = band == 0 ? "4N + 1" : "2001";
            const double solve = time("BM_DeadTimeSolve", b + "/1"), solveOne = time("BM_DeadTimeSolve", b + "/0");
            const double design = time("BM_BridgeDesign", b + "/1"), designOne = time("BM_BridgeDesign", b + "/0");
            const double was = time("BM_SequentialRoute", b + "/1");
            std::printf("%-8s %-8s %10.1f %10.1f %8.2fx\n", label, "solve", solve, solveOne, ratio(solveOne, solve));
            std::printf("%-8s %-8s %10.1f %10.1f %8.2fx %10.1f %8.2fx\n", label, "design", design, designOne,
                        ratio(designOne, design), was, ratio(was, design));
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
