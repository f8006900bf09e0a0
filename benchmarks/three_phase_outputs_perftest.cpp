// What a three-phase table's header and CSV cost beside its report, in the
// process: each slot is solved once for the header (the values of a slot
// are asked one after the other) and once for the CSV, however many legs
// copy it. Natural sampling, the most expensive rule, at N = 32766 (1 Hz)
// and at 20 kHz at 50 Hz (N = 200, a table for each leg). Prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bridge_design.h"
#include "median_reporter.h"

namespace {

using namespace tesmora;

BridgeRequest Request(std::int64_t n) {
    BridgeRequest request;
    request.modulation = {ModulationKind::ThreePhase, ReferenceKind::MinMax, SamplingRule::Natural};
    request.texts = {n > 1000 ? "1" : "50", std::to_string(n), "300", "170"};
    return request;
}

void BM_ThreePhaseHeader(benchmark::State& state) {
    BridgeRequest request = Request(state.range(0));
    request.header.path = "bench.h";
    for (auto _ : state) {
        const BridgeDesign design(request);
        benchmark::DoNotOptimize(design.HeaderText("bench.h"));
    }
}

void BM_ThreePhaseCsv(benchmark::State& state) {
    BridgeRequest request = Request(state.range(0));
    request.csv = true;
    for (auto _ : state) {
        const BridgeDesign design(request);
        benchmark::DoNotOptimize(design.Csv());
    }
}

void BM_ThreePhaseReport(benchmark::State& state) {
    BridgeRequest request = Request(state.range(0));
    request.report = true;
    for (auto _ : state) {
        const BridgeDesign design(request);
        benchmark::DoNotOptimize(design.Figures().fundamental.amplitudeV);
    }
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(200)->Arg(32766)->Unit(benchmark::kMillisecond)->UseRealTime(); }
BENCHMARK(BM_ThreePhaseHeader)->Apply(Sizes);
BENCHMARK(BM_ThreePhaseCsv)->Apply(Sizes);
BENCHMARK(BM_ThreePhaseReport)->Apply(Sizes);

class SummaryReporter : public MedianReporter {
public:
    void PrintSummary() const override {
        auto time = [this](const char* name, const std::string& args) {
            const auto function = results_.find(name);
            if (function == results_.end()) return 0.0;
            const auto found = function->second.find(args);
            return found == function->second.end() ? 0.0 : found->second.time;
        };
        std::printf("\nThree-phase natural, milliseconds, against the report:\n");
        std::printf("%-6s %10s %10s %10s %8s %8s\n", "N", "header", "csv", "report", "header/r", "csv/r");
        for (const char* args : {"200", "32766"}) {
            const double h = time("BM_ThreePhaseHeader", args), c = time("BM_ThreePhaseCsv", args),
                         r = time("BM_ThreePhaseReport", args);
            if (r > 0) std::printf("%-6s %10.3f %10.3f %10.3f %7.2fx %7.2fx\n", args, h, c, r, h / r, c / r);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
