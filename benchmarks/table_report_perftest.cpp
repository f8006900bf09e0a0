// The report beside the plain run: in the process (the run writing the two
// files, with and without the report observing it and the report's text and
// JSON made), and as whole processes of tesmora-tables, with and without
// --report; and the report's peak heap. At 32767 pulses the frequency is
// 1 Hz: at 50 Hz every width of such a table rounds to 0 and there would be
// no pulse to analyse.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "generate_tables.h"
#include "heap_counter.h"
#include "median_reporter.h"
#include "report_json.h"
#include "report_text.h"
#include "table_report.h"

namespace fs = std::filesystem;

namespace {

// The runs and the processes write their files here.
const ScratchDirectory scratch = ProgramScratchDirectory("tesmora-report-bench");

const char* FrequencyFor(std::int64_t n) { return n > 1000 ? "1" : "50"; }

void BM_PlainRun(benchmark::State& state) {
    const std::string n = std::to_string(state.range(0));
    for (auto _ : state) {
        tesmora::GenerateTables(FrequencyFor(state.range(0)), n, "300", "220", scratch.path());
    }
}

void RunWithReport(std::int64_t pulses, int highestOrder) {
    tesmora::TableReport report(highestOrder, 0);
    tesmora::GenerateTables(FrequencyFor(pulses), std::to_string(pulses), "300", "220",
                            scratch.path(), &report);
    const tesmora::ReportFigures figures = report.Figures();
    benchmark::DoNotOptimize(tesmora::ReportText(figures));
    benchmark::DoNotOptimize(tesmora::ReportJson(figures));
}

void BM_RunWithReport(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    // The heap at its worst: with the default order, and with the same
    // order for every N, where it must not grow with N.
    state.counters["peak_heap_bytes"] = static_cast<double>(PeakHeapOf([n] { RunWithReport(n, 0); }));
    state.counters["peak_heap_bytes_h801"] =
        static_cast<double>(PeakHeapOf([n] { RunWithReport(n, 801); }));
    for (auto _ : state) RunWithReport(n, 0);
}

void ProcessBenchmark(benchmark::State& state, const std::vector<std::string>& options) {
    std::vector<std::string> arguments{TESMORA_TABLES_PATH};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {FrequencyFor(state.range(0)),
                                       std::to_string(state.range(0)), "300", "220"});
    // In the scratch folder, with its stdout on /dev/null.
    const RunOptions quiet{.directory = scratch.path(), .quietStdout = true};
    for (auto _ : state) {
        if (!RunProgram(arguments, quiet)) {
            state.SkipWithError("tesmora-tables failed");
            return;
        }
    }
}

void BM_PlainProcess(benchmark::State& state) { ProcessBenchmark(state, {}); }
void BM_ReportProcess(benchmark::State& state) { ProcessBenchmark(state, {"--report"}); }
void BM_JsonProcess(benchmark::State& state) { ProcessBenchmark(state, {"--report=json"}); }
// A family of 101 tables (Usin 0, 3 ... 300), computed in parallel: beside
// 101 times BM_JsonProcess it shows what the pool gains.
void BM_FamilyJsonProcess(benchmark::State& state) {
    ProcessBenchmark(state, {"--no-files", "--report=json", "--usin-steps", "0:300:3"});
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(200)->Arg(32767)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_PlainRun)->Apply(Sizes);
BENCHMARK(BM_RunWithReport)->Apply(Sizes);
BENCHMARK(BM_PlainProcess)->Apply(Sizes);
BENCHMARK(BM_ReportProcess)->Apply(Sizes);
BENCHMARK(BM_JsonProcess)->Apply(Sizes);
BENCHMARK(BM_FamilyJsonProcess)->Apply(Sizes);

// The usual table, then the medians (or single runs) side by side.
class SummaryReporter : public MedianReporter {
public:
    void PrintSummary() const override {
        const auto plain = results_.find("BM_PlainRun");
        if (plain == results_.end()) return;
        std::printf("\nMilliseconds per run (%s):\n",
                    plain->second.begin()->second.median ? "medians" : "single runs");
        std::printf("%-6s %9s %12s %6s %9s %12s %6s %10s %11s %11s\n", "N", "run", "run+report",
                    "ratio", "process", "--report", "ratio", "--report=json", "heap", "heap H=801");
        for (const auto& [args, figures] : plain->second) {
            auto get = [&](const char* name) {
                const auto function = results_.find(name);
                if (function == results_.end()) return 0.0;
                const auto found = function->second.find(args);
                return found == function->second.end() ? 0.0 : found->second.time;
            };
            const double run = get("BM_PlainRun"), withReport = get("BM_RunWithReport");
            const double process = get("BM_PlainProcess"), report = get("BM_ReportProcess");
            auto heap = [&](const char* counter) {
                const auto function = results_.find("BM_RunWithReport");
                if (function == results_.end()) return 0.0;
                const auto found = function->second.find(args);
                if (found == function->second.end()) return 0.0;
                const auto value = found->second.counters.find(counter);
                return value == found->second.counters.end() ? 0.0 : value->second;
            };
            std::printf("%-6s %9.3f %12.3f %5.2fx %9.3f %12.3f %5.2fx %13.3f %11.0f %11.0f\n",
                        args.c_str(), run, withReport, withReport / run, process, report,
                        report / process, get("BM_JsonProcess"), heap("peak_heap_bytes"),
                        heap("peak_heap_bytes_h801"));
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
