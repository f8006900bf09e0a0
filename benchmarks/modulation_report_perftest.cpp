// The report of a three-phase naturally sampled table beside the classic
// report at the same N and the same highest order: three legs with two
// edges a slot each against one pulse a slot, every order against the odd
// ones. Three phases need N a multiple of 3, so the large size is 32766
// beside the classic 32767. At that size the frequency is 1 Hz, as in the
// classic report's benchmark. Peak heap for each, and at a fixed order for
// two sizes: it must not grow with N.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "generate_tables.h"
#include "heap_counter.h"
#include "legs_model.h"
#include "legs_report.h"
#include "median_reporter.h"
#include "modulated_leg.h"
#include "parallel_for.h"
#include "report_json.h"
#include "table_report.h"

namespace {

using namespace tesmora;

const char* FrequencyFor(std::int64_t n) { return n > 1000 ? "1" : "50"; }

void ClassicReport(std::int64_t n, int highestOrder, bool json = true) {
    TableReport report(highestOrder, 0);
    ComputePulses(FrequencyFor(n), std::to_string(n), "300", "220", report);
    const ReportFigures figures = report.Figures();
    if (json) benchmark::DoNotOptimize(ReportJson(figures));
    benchmark::DoNotOptimize(figures.harmonics.data());
}

void ThreePhaseReport(std::int64_t n, int highestOrder, bool json = true, const ParallelRunner* runner = nullptr) {
    // 300 V and 170 V: m = 1.13, within reach of min-max injection.
    const TableInputs in = ConvertInputs(FrequencyFor(n), std::to_string(n), "300", "170");
    const ModulatedLeg leg({ModulationKind::ThreePhase, ReferenceKind::MinMax, SamplingRule::Natural,
                            PulseAlignment::Center},
                           in);
    const ReportFigures figures =
        LegsReport(ModelOfLeg(leg), ReportedLeg(leg), highestOrder, 0, nullptr, nullptr, DeadTimeModel::Exact, runner);
    // Its JSON holds three voltages with every order: six times the classic's harmonics.
    if (json) benchmark::DoNotOptimize(ReportJson(figures));
    benchmark::DoNotOptimize(figures.harmonics.data());
}

std::int64_t ThreePhaseSize(std::int64_t n) { return n - n % 3; }

void BM_ClassicReport(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    state.counters["peak_heap_bytes"] = static_cast<double>(PeakHeapOf([n] { ClassicReport(n, 0); }));
    state.counters["peak_heap_bytes_h801"] = static_cast<double>(PeakHeapOf([n] { ClassicReport(n, 801); }));
    for (auto _ : state) ClassicReport(n, 0);
}

void BM_ThreePhaseNaturalReport(benchmark::State& state) {
    const std::int64_t n = ThreePhaseSize(state.range(0));
    state.counters["peak_heap_bytes"] = static_cast<double>(PeakHeapOf([n] { ThreePhaseReport(n, 0); }));
    state.counters["peak_heap_bytes_h801"] =
        static_cast<double>(PeakHeapOf([n] { ThreePhaseReport(n, 801); }));
    for (auto _ : state) ThreePhaseReport(n, 0);
}

// The figures alone, without the JSON text.
void BM_ClassicFigures(benchmark::State& state) {
    for (auto _ : state) ClassicReport(state.range(0), 0, false);
}

void BM_ThreePhaseNaturalFigures(benchmark::State& state) {
    for (auto _ : state) ThreePhaseReport(ThreePhaseSize(state.range(0)), 0, false);
}

// Every carrier group in the band: H = 4N + 1 (131065 orders at the large
// size), the orders over the cores as tesmora-tables runs them, and on one
// core for the ratio.
void BM_ThreePhaseNaturalFiguresEveryGroup(benchmark::State& state) {
    const std::int64_t n = ThreePhaseSize(state.range(0));
    const bool cores = state.range(1) != 0;
    for (auto _ : state) {
        ThreePhaseReport(n, static_cast<int>(4 * n + 1), false, cores ? &CoreRunner() : nullptr);
    }
    state.counters["cores"] = cores ? static_cast<double>(UsableCores()) : 1;
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(600)->Arg(32767)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_ClassicReport)->Apply(Sizes);
BENCHMARK(BM_ThreePhaseNaturalReport)->Apply(Sizes);
BENCHMARK(BM_ClassicFigures)->Apply(Sizes);
BENCHMARK(BM_ThreePhaseNaturalFigures)->Apply(Sizes);
BENCHMARK(BM_ThreePhaseNaturalFiguresEveryGroup)
    ->Args({32767, 1})
    ->Args({32767, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

class SummaryReporter : public MedianReporter {
public:
    void PrintSummary() const override {
        const auto classic = results_.find("BM_ClassicReport");
        const auto three = results_.find("BM_ThreePhaseNaturalReport");
        if (classic == results_.end() || three == results_.end()) return;
        auto time = [this](const char* name, const std::string& args) {
            const auto function = results_.find(name);
            if (function == results_.end()) return 0.0;
            const auto found = function->second.find(args);
            return found == function->second.end() ? 0.0 : found->second.time;
        };
        std::printf("\nReport in milliseconds (%s), the highest order 4N + 1 up to 2001:\n",
                    classic->second.begin()->second.median ? "medians" : "single runs");
        std::printf("%-6s %10s %12s %6s %10s %12s %6s %10s %10s %10s %10s\n", "N", "classic",
                    "three-phase", "ratio", "+JSON", "+JSON", "ratio", "heap", "heap 3-ph",
                    "H=801", "3-ph H=801");
        for (const auto& [args, c] : classic->second) {
            const auto t = three->second.find(args);
            if (t == three->second.end()) continue;
            auto counter = [](const Figures& f, const char* name) {
                const auto found = f.counters.find(name);
                return found == f.counters.end() ? 0.0 : found->second;
            };
            const double figures = time("BM_ClassicFigures", args);
            const double threeFigures = time("BM_ThreePhaseNaturalFigures", args);
            std::printf("%-6s %10.3f %12.3f %5.2fx %10.3f %12.3f %5.2fx %10.0f %10.0f %10.0f %10.0f\n",
                        args.c_str(), figures, threeFigures, threeFigures / figures, c.time,
                        t->second.time, t->second.time / c.time, counter(c, "peak_heap_bytes"),
                        counter(t->second, "peak_heap_bytes"), counter(c, "peak_heap_bytes_h801"),
                        counter(t->second, "peak_heap_bytes_h801"));
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
