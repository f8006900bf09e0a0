// What finding every solution costs: 3 angles against the 5th and 7th at
// b1 = 0.5, 0.8 and 1.0, and 5 angles against 5, 7, 11 and 13 at 0.8, each
// a whole search from every starting point. Prints the medians and each
// against the first.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "harmonic_elimination.h"
#include "median_reporter.h"

namespace {

using namespace tesmora;

// The argument is K * 1000 + 100 b1.
void BM_SolveShe(benchmark::State& state) {
    SheProblem p;
    p.angles = static_cast<int>(state.range(0) / 1000);
    p.eliminated = DefaultEliminated(p.angles);
    p.fundamental = static_cast<double>(state.range(0) % 1000) / 100;
    std::size_t found = 0;
    for (auto _ : state) {
        const auto solutions = SolveShe(p);
        found = solutions.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["solutions"] = static_cast<double>(found);
}
BENCHMARK(BM_SolveShe)->Arg(3050)->Arg(3080)->Arg(3100)->Arg(5080)->Unit(benchmark::kMillisecond)->UseRealTime();

class SummaryReporter : public MedianReporter {
public:
    void PrintSummary() const override {
        const auto function = results_.find("BM_SolveShe");
        if (function == results_.end()) return;
        const double first = function->second.begin()->second.time;
        std::printf("\nEvery solution, milliseconds a search (against K = 3, b1 = 0.5):\n");
        for (const auto& [args, figures] : function->second) {
            std::printf("%-6s %10.3f %7.2fx\n", args.c_str(), figures.time, first > 0 ? figures.time / first : 0.0);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
