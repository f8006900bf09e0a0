#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

// Prints the usual table and remembers each benchmark's median (or its only
// run, without repetitions) for a summary at the end.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own reporter does.
    MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    struct Figures {
        double time = 0;  // real time per iteration, in the benchmark's unit
        std::map<std::string, double> counters;
        bool median = false;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool isMedian =
                run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !isMedian) continue;
            Figures& figures = results_[run.run_name.function_name][run.run_name.args];
            if (figures.median && !isMedian) continue;
            figures.time = run.GetAdjustedRealTime();
            for (const auto& [name, counter] : run.counters) figures.counters[name] = counter.value;
            figures.median = isMedian;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The figures side by side, after all benchmarks ran.
    virtual void PrintSummary() const = 0;

protected:
    // Function name, then arguments.
    std::map<std::string, std::map<std::string, Figures>> results_;
};

// A benchmark program's main: the benchmarks named on the command line, then
// the reporter's summary. Returns the exit status.
inline int RunBenchmarks(int argc, char** argv, MedianReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
