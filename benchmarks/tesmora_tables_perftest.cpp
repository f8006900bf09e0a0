// tesmora-tables as a process against cp of the same two files: the whole
// cost a user or a build script sees, start-up included. Each run writes over
// the files of the one before it, as cp does over its copies.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const fs::path& Root() {
    static const fs::path root = [] {
        std::string name = (fs::temp_directory_path() / "tesmora-bench-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        return fs::path(name);
    }();
    return root;
}

// Runs a program (looked up in PATH) and waits for it; false unless it
// exits with 0.
bool Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> TablesCommand(const fs::path& directory, std::int64_t n) {
    return {TESMORA_TABLES_PATH, "-C", directory.string(), "50", std::to_string(n), "300", "220"};
}

fs::path Directory(const std::string& name, std::int64_t n) {
    const fs::path directory = Root() / (name + "-" + std::to_string(n));
    fs::create_directories(directory);
    return directory;
}

void BM_TesmoraTablesProcess(benchmark::State& state) {
    const auto command = TablesCommand(Directory("tables", state.range(0)), state.range(0));
    for (auto _ : state) {
        if (!Spawn(command)) {
            state.SkipWithError("tesmora-tables failed");
            return;
        }
    }
}

void BM_CpProcess(benchmark::State& state) {
    const fs::path source = Directory("source", state.range(0));
    if (!Spawn(TablesCommand(source, state.range(0)))) {
        state.SkipWithError("tesmora-tables failed");
        return;
    }
    std::vector<std::string> command{"cp"};
    for (const auto& entry : fs::directory_iterator(source)) {
        command.push_back(entry.path().string());
    }
    command.push_back(Directory("copies", state.range(0)).string());
    for (auto _ : state) {
        if (!Spawn(command)) {
            state.SkipWithError("cp failed");
            return;
        }
    }
}

BENCHMARK(BM_TesmoraTablesProcess)->Arg(200)->Arg(32767)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CpProcess)->Arg(200)->Arg(32767)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The usual table, then the medians side by side.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool isMedian =
                run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !isMedian) continue;
            Figure& figure = results_[run.run_name.function_name][run.run_name.args];
            if (figure.median && !isMedian) continue;
            figure.microseconds = run.GetAdjustedRealTime();
            figure.median = isMedian;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintSummary() const {
        const auto tables = results_.find("BM_TesmoraTablesProcess");
        const auto cp = results_.find("BM_CpProcess");
        if (tables == results_.end() || cp == results_.end()) return;
        std::printf("\nReal time per process in microseconds (%s):\n",
                    tables->second.begin()->second.median ? "medians" : "single runs");
        std::printf("%-7s %15s %9s %13s %7s\n", "N", "tesmora-tables", "ns/pulse", "cp", "ratio");
        for (const auto& [args, figure] : tables->second) {
            const auto other = cp->second.find(args);
            if (other == cp->second.end()) continue;
            std::printf("%-7s %15.1f %9.1f %13.1f %6.2fx\n", args.c_str(), figure.microseconds,
                        figure.microseconds * 1000.0 / std::stod(args), other->second.microseconds,
                        figure.microseconds / other->second.microseconds);
        }
    }

private:
    struct Figure {
        double microseconds = 0;
        bool median = false;
    };
    std::map<std::string, std::map<std::string, Figure>> results_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(Root(), ignored);
    return 0;
}
