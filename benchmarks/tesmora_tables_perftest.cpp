// tesmora-tables as a process against cp of the same two files: the whole
// cost a user or a build script sees, start-up included. Each run writes over
// the files of the one before it, as cp does over its copies. Also the same
// run with a firmware header beside the plain one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "median_reporter.h"

namespace fs = std::filesystem;

namespace {

// Each size's folders: tesmora-tables', its first files, and cp's copies.
const ScratchDirectory scratch = ProgramScratchDirectory("tesmora-bench");

std::vector<std::string> TablesCommand(const fs::path& directory, std::int64_t n) {
    return {TESMORA_TABLES_PATH, "-C", directory.string(), "50", std::to_string(n), "300", "220"};
}

fs::path Directory(const std::string& name, std::int64_t n) {
    const fs::path directory = scratch / (name + "-" + std::to_string(n));
    fs::create_directories(directory);
    return directory;
}

// The commands of one size: tesmora-tables into its folder, cp of the files
// it writes into another, and tesmora-tables with a header.
struct Commands {
    std::vector<std::string> tables;
    std::vector<std::string> cp{"cp"};
    std::vector<std::string> header;
};

enum class Timed { Tables, Cp, Header };

Commands CommandsFor(std::int64_t n) {
    Commands commands;
    commands.tables = TablesCommand(Directory("tables", n), n);
    const fs::path source = Directory("source", n);
    if (!RunProgram(TablesCommand(source, n))) return {};
    for (const auto& entry : fs::directory_iterator(source)) {
        commands.cp.push_back(entry.path().string());
    }
    commands.cp.push_back(Directory("copies", n).string());
    const fs::path withHeader = Directory("header", n);
    commands.header = TablesCommand(withHeader, n);
    commands.header.insert(commands.header.begin() + 1,
                           {"--header", (withHeader / "table.h").string()});
    return commands;
}

// Each iteration runs all three commands, one after the other, and times one
// of them: on a shared machine all then meet the same conditions.
void TimeOneOfThree(benchmark::State& state, Timed timed) {
    const Commands commands = CommandsFor(state.range(0));
    if (commands.tables.empty()) {
        state.SkipWithError("tesmora-tables failed");
        return;
    }
    for (auto _ : state) {
        for (const Timed which : {Timed::Tables, Timed::Cp, Timed::Header}) {
            const auto& command = which == Timed::Tables ? commands.tables
                                  : which == Timed::Cp   ? commands.cp
                                                         : commands.header;
            const auto start = std::chrono::steady_clock::now();
            if (!RunProgram(command)) {
                state.SkipWithError(which == Timed::Cp ? "cp failed" : "tesmora-tables failed");
                return;
            }
            if (which == timed) {
                state.SetIterationTime(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                        .count());
            }
        }
    }
}

void BM_TesmoraTablesProcess(benchmark::State& state) { TimeOneOfThree(state, Timed::Tables); }
void BM_CpProcess(benchmark::State& state) { TimeOneOfThree(state, Timed::Cp); }
void BM_TesmoraTablesHeaderProcess(benchmark::State& state) {
    TimeOneOfThree(state, Timed::Header);
}

BENCHMARK(BM_TesmoraTablesProcess)->Arg(200)->Arg(32767)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_CpProcess)->Arg(200)->Arg(32767)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_TesmoraTablesHeaderProcess)
    ->Arg(200)
    ->Arg(32767)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// The usual table, then each tesmora-tables median beside cp's.
class SummaryReporter : public MedianReporter {
public:
    void PrintSummary() const override {
        const auto tables = results_.find("BM_TesmoraTablesProcess");
        const auto cp = results_.find("BM_CpProcess");
        const auto header = results_.find("BM_TesmoraTablesHeaderProcess");
        if (tables == results_.end() || cp == results_.end()) return;
        std::printf("\nReal time per process in microseconds (%s):\n",
                    tables->second.begin()->second.median ? "medians" : "single runs");
        std::printf("%-7s %15s %9s %13s %7s %13s %12s\n", "N", "tesmora-tables", "ns/pulse", "cp",
                    "ratio", "with header", "to plain");
        for (const auto& [args, figures] : tables->second) {
            const auto other = cp->second.find(args);
            if (other == cp->second.end()) continue;
            double withHeader = 0;
            if (header != results_.end()) {
                const auto found = header->second.find(args);
                if (found != header->second.end()) withHeader = found->second.time;
            }
            std::printf("%-7s %15.1f %9.1f %13.1f %6.2fx %13.1f %11.2fx\n", args.c_str(),
                        figures.time, figures.time * 1000.0 / std::stod(args), other->second.time,
                        figures.time / other->second.time, withHeader,
                        withHeader / figures.time);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
