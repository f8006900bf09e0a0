// The window's start-up against the least Qt 6 Widgets window with Chinese
// text: time from launch to the first painted frame, and memory once idle.
// Each launch has first_paint_probe preloaded to take the figures. The
// launches come in rounds, one of each program in turns of order, all on
// one CPU (TESMORA_BENCH_CPU, the last allowed one by default; the X server
// runs elsewhere), until the 95 % interval of the median ratio is within
// 3 % (at least 21 rounds, at most TESMORA_STARTUP_RUNS, 201 by default).
// Needs an X display (scripts/bench.sh runs it under xvfb-run).
// TESMORA_STARTUP_OTHER may name another build of the window (an older
// commit, say) to measure in the same rounds.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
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

// The CPU that every launch runs on: TESMORA_BENCH_CPU, else the last one
// this process may use.
int LaunchCpu() {
    if (const char* chosen = std::getenv("TESMORA_BENCH_CPU"); chosen != nullptr && *chosen)
        return std::atoi(chosen);
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    int last = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) last = cpu;
    }
    return last;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The distribution-free 95 % interval of the median: the order statistics
// of ranks n/2 -+ 0.98 sqrt(n).
std::pair<double, double> MedianInterval(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const double n = static_cast<double>(values.size());
    const double half = 0.98 * std::sqrt(n);
    const auto low = static_cast<std::size_t>(std::max(0.0, std::floor(n / 2 - half)));
    const auto high = static_cast<std::size_t>(
        std::min(n - 1, std::max(0.0, std::ceil(n / 2 + half) - 1)));
    return {values[low], values[high]};
}

struct Program {
    std::string name;  // for the table
    std::string path;
    std::vector<double> firstPaintMs, rssMiB, privateMiB;
    std::vector<double> ratios;  // per round, over the minimal window's
};

constexpr std::size_t MinimalWindow = 1;  // its index in the programs
constexpr int LeastRounds = 21;
constexpr double Wanted = 0.03;  // half-width of the interval, relative

// The rounds, all in one benchmark iteration. Counters per program: the
// medians, the median ratio and its interval, and the rounds taken.
void BM_StartUpRounds(benchmark::State& state, std::vector<Program>* programs) {
    const int cpu = LaunchCpu();
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);  // the launches inherit it
    const char* runs = std::getenv("TESMORA_STARTUP_RUNS");
    const int most = std::max(LeastRounds, runs && *runs ? std::atoi(runs) : 201);
    for (auto _ : state) {
        int round = 0;
        for (; round < most; ++round) {
            std::vector<double> paint(programs->size());
            // Each program goes first in turn, and every other round backwards.
            for (std::size_t k = 0; k < programs->size(); ++k) {
                std::size_t which = (k + static_cast<std::size_t>(round)) % programs->size();
                if (round % 2) which = programs->size() - 1 - which;
                Program& program = (*programs)[which];
                const Launch launch = LaunchOnce(program.path);
                if (!launch.error.empty()) {
                    state.SkipWithError(launch.error.c_str());
                    return;
                }
                paint[which] = launch.firstPaintSeconds * 1000;
                program.firstPaintMs.push_back(paint[which]);
                program.rssMiB.push_back(launch.rssKiB / 1024);
                program.privateMiB.push_back(launch.privateKiB / 1024);
            }
            bool steady = round + 1 >= LeastRounds;
            for (Program& program : *programs) {
                program.ratios.push_back(paint[&program - programs->data()] / paint[MinimalWindow]);
                const double ratio = Median(program.ratios);
                const auto [low, high] = MedianInterval(program.ratios);
                steady = steady && high - low <= 2 * Wanted * ratio;
            }
            if (steady) break;
        }
        state.SetIterationTime(Median((*programs)[0].firstPaintMs) / 1000);
        state.counters["rounds"] = std::min(round + 1, most);
        state.counters["cpu"] = cpu;
    }
}

// The table: each window's medians beside the minimal window's, and the
// median of the per-round ratios with its interval.
class SummaryReporter : public MedianReporter {
public:
    explicit SummaryReporter(const std::vector<Program>& programs) : programs_(programs) {}

    void PrintSummary() const override {
        const Program& b = programs_[MinimalWindow];
        if (b.firstPaintMs.empty()) return;
        for (const Program& a : programs_) {
            if (&a == &b || a.ratios.empty()) continue;
            const auto [low, high] = MedianInterval(a.ratios);
            const double ratio = Median(a.ratios);
            std::printf("\n%s against the minimal window (medians of %zu rounds on one CPU):\n",
                        a.name.c_str(), a.ratios.size());
            std::printf("%-20s %10s %15s %7s\n", "", a.name.c_str(), "minimal window", "ratio");
            std::printf("%-20s %10.1f %15.1f %6.2fx  (median of the rounds' ratios; 95 %% "
                        "interval %.3f-%.3f, %+.1f %% %+.1f %%)\n",
                        "first paint (ms)", Median(a.firstPaintMs), Median(b.firstPaintMs), ratio,
                        low, high, (low / ratio - 1) * 100, (high / ratio - 1) * 100);
            for (const auto& [values, other, row] :
                 {std::tuple{&a.rssMiB, &b.rssMiB, "idle RSS (MiB)"},
                  std::tuple{&a.privateMiB, &b.privateMiB, "idle private (MiB)"}}) {
                const double x = Median(*values), y = Median(*other);
                std::printf("%-20s %10.1f %15.1f %6.2fx\n", row, x, y, x / y);
            }
        }
    }

private:
    const std::vector<Program>& programs_;
};

}  // namespace

int main(int argc, char** argv) {
    static std::vector<Program> programs{{"tesmora", TESMORA_WINDOW_PROGRAM, {}, {}, {}, {}},
                                         {"minimal", TESMORA_MINIMAL_WINDOW_PROGRAM, {}, {}, {}, {}}};
    if (const char* other = std::getenv("TESMORA_STARTUP_OTHER"); other != nullptr && *other)
        programs.push_back({"other", other, {}, {}, {}, {}});
    benchmark::RegisterBenchmark("StartUp/rounds", BM_StartUpRounds, &programs)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    SummaryReporter reporter(programs);
    return RunBenchmarks(argc, argv, reporter);
}
