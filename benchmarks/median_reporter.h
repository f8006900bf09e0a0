#pragma once

// The console reporter of the benchmark programs, which also remembers each
// benchmark's median (or its only run, without repetitions) so that a
// program can print a summary of ratios at the end; and their main.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <system_error>
#include <string>
#include <vector>

namespace tesmora::bench {

class MedianReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double microseconds = 0;
        std::map<std::string, double> counters;
        bool median = false;
    };

    // Colours only on a terminal, as the library's own reporter does.
    MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool isMedian =
                run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !isMedian) continue;
            Figures& figures = results_[run.run_name.function_name][run.run_name.args];
            if (figures.median && !isMedian) continue;
            figures.microseconds = run.GetAdjustedRealTime();
            for (const auto& [name, counter] : run.counters) figures.counters[name] = counter.value;
            figures.median = isMedian;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The figures of one benchmark, by its arguments ("32767"); empty if it did not run.
    const std::map<std::string, Figures>& Of(const std::string& function) const {
        static const std::map<std::string, Figures> none;
        const auto found = results_.find(function);
        return found == results_.end() ? none : found->second;
    }

    // The microseconds of function with args, or 0.
    double Microseconds(const std::string& function, const std::string& args) const {
        const auto& figures = Of(function);
        const auto found = figures.find(args);
        return found == figures.end() ? 0 : found->second.microseconds;
    }

    // "medians" or "single runs", for the summary's heading.
    static const char* Kind(const std::map<std::string, Figures>& figures) {
        return !figures.empty() && figures.begin()->second.median ? "medians" : "single runs";
    }

private:
    std::map<std::string, std::map<std::string, Figures>> results_;
};

// A benchmark program's main: runs the benchmarks with this reporter, then
// the program's summary, then removes its temporary directory.
template <typename Summary>
int RunBenchmarks(int argc, char** argv, Summary summary, const std::filesystem::path& scratch) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summary(reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return 0;
}

}  // namespace tesmora::bench
