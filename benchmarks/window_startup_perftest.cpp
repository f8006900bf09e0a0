// The window's start-up against the least Qt 6 Widgets window with Chinese
// text: time from launch to the first painted frame, and memory once idle.
// Each repetition launches the program once, with first_paint_probe
// preloaded to take the figures. Needs an X display (scripts/bench.sh runs
// it under xvfb-run). TESMORA_STARTUP_OTHER may name another build of the
// window (an older commit, say) to measure in the same runs.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "median_reporter.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Launch {
    double firstPaintSeconds = 0;
    double rssKiB = 0;
    double privateKiB = 0;
    std::string error;  // empty when the figures are good
};

long long NowNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Starts the program in a scratch folder with the probe preloaded, waits
// for it to end and reads what the probe wrote.
Launch LaunchOnce(const std::string& program) {
    Launch launch;
    std::optional<ScratchDirectory> folder;
    try {
        folder.emplace("tesmora-startup");
    } catch (const std::exception& error) {
        launch.error = error.what();
        return launch;
    }
    const fs::path out = *folder / "figures";

    RunOptions options{.directory = folder->path(), .quietStdout = true, .quietStderr = true};
    std::vector<std::string>& settings = options.environment.emplace();
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string setting(*entry);
        if (setting.rfind("LD_PRELOAD=", 0) != 0 && setting.rfind("TESMORA_PROBE_", 0) != 0)
            settings.push_back(setting);
    }
    settings.push_back("LD_PRELOAD=" TESMORA_PROBE_LIBRARY);
    settings.push_back("TESMORA_PROBE_OUT=" + out.string());
    settings.emplace_back();
    const std::vector<std::string> arguments{program};

    // The probe measures from here: the launch itself is part of start-up.
    settings.back() = "TESMORA_PROBE_T0_NS=" + std::to_string(NowNanoseconds());
    const pid_t child = StartProgram(arguments, options);
    if (child < 0) {
        launch.error = "cannot start " + program;
    } else if (!EndsCleanly(child)) {
        launch.error = program + " did not end cleanly (is there a display?)";
    } else {
        std::map<std::string, double> figures;
        std::ifstream in(out);
        std::string name;
        double value = 0;
        while (in >> name >> value) figures[name] = value;
        if (figures.size() != 3) {
            launch.error = "the probe wrote no figures for " + program;
        } else {
            launch.firstPaintSeconds = figures["first_paint_ns"] / 1e9;
            launch.rssKiB = figures["rss_kib"];
            launch.privateKiB = figures["private_kib"];
        }
    }
    return launch;
}

void BM_StartUp(benchmark::State& state, const std::string& program) {
    for (auto _ : state) {
        const Launch launch = LaunchOnce(program);
        if (!launch.error.empty()) {
            state.SkipWithError(launch.error.c_str());
            break;
        }
        state.SetIterationTime(launch.firstPaintSeconds);
        state.counters["rss_MiB"] = launch.rssKiB / 1024;
        state.counters["private_MiB"] = launch.privateKiB / 1024;
    }
}

// The usual table, then each window's medians beside the minimal window's.
class SummaryReporter : public MedianReporter {
public:
    void PrintSummary() const override {
        const Figures* baseline = Find("StartUp/minimal_window");
        if (baseline == nullptr) return;
        const Figures& b = *baseline;
        for (const auto& [name, label] :
             {std::pair{"StartUp/tesmora", "tesmora"}, std::pair{"StartUp/other", "other"}}) {
            const Figures* window = Find(name);
            if (window == nullptr) continue;
            const Figures& a = *window;
            std::printf("\n%s against the minimal window (%s):\n", label,
                        a.median ? "medians" : "single runs");
            std::printf("%-20s %10s %15s %7s\n", "", label, "minimal window", "ratio");
            std::printf("%-20s %10.1f %15.1f %6.2fx\n", "first paint (ms)", a.time, b.time,
                        a.time / b.time);
            for (const auto& [counter, row] : {std::pair{"rss_MiB", "idle RSS (MiB)"},
                                               std::pair{"private_MiB", "idle private (MiB)"}}) {
                const double x = a.counters.at(counter), y = b.counters.at(counter);
                std::printf("%-20s %10.1f %15.1f %6.2fx\n", row, x, y, x / y);
            }
        }
    }

private:
    // Each program is one benchmark without arguments.
    const Figures* Find(const std::string& name) const {
        const auto found = results_.find(name);
        return found == results_.end() || found->second.empty() ? nullptr
                                                                 : &found->second.begin()->second;
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<const char*, std::string>> programs{
        {"StartUp/tesmora", TESMORA_WINDOW_PROGRAM},
        {"StartUp/minimal_window", TESMORA_MINIMAL_WINDOW_PROGRAM}};
    if (const char* other = std::getenv("TESMORA_STARTUP_OTHER"); other != nullptr && *other)
        programs.emplace_back("StartUp/other", other);
    for (const auto& [name, program] : programs) {
        benchmark::RegisterBenchmark(name, BM_StartUp, program)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
