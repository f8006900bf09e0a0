// GenerateTables against the least any writer of the same two files must do:
// one open, one write and one close per file. Also the peak heap use of one
// run, which must not grow with the number of pulses; and tesmora-tables'
// route, both files made in memory and then written, whose heap holds them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "generate_tables.h"
#include "heap_counter.h"
#include "median_reporter.h"
#include "table_bytes.h"
#include "table_files.h"

namespace fs = std::filesystem;

namespace {

// The runs write into generate/, the baseline into baseline/.
const ScratchDirectory scratch = ProgramScratchDirectory("tesmora-bench");

void Generate(std::int64_t n) {
    tesmora::GenerateTables("50", std::to_string(n), "300", "220", scratch / "generate");
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_GenerateTables(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const std::size_t peak = PeakHeapOf([n] { Generate(n); });
    for (auto _ : state) {
        Generate(n);
    }
    state.counters["peak_heap_bytes"] = static_cast<double>(peak);
    const fs::path directory = scratch / "generate";
    const auto bytes = fs::file_size(directory / tesmora::TableFiles::HexadecimalFileName()) +
                       fs::file_size(directory / tesmora::TableFiles::DecimalFileName());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void MadeThenWritten(std::int64_t n) {
    tesmora::TableBytes bytes;
    tesmora::MakeTableBytes("50", std::to_string(n), "300", "220", bytes);
    tesmora::WriteTableBytes(bytes, scratch / "made");
}

void BM_MadeThenWritten(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const std::size_t peak = PeakHeapOf([n] { MadeThenWritten(n); });
    for (auto _ : state) {
        MadeThenWritten(n);
    }
    state.counters["peak_heap_bytes"] = static_cast<double>(peak);
}

// The widths alone, as a run computes them, without the files: the part of
// a run that no way of writing the files can save.
class Sum : public tesmora::PulseObserver {
public:
    void Start(const tesmora::TableInputs&) override {}
    void Pulse(std::int16_t, double, std::int16_t width) override { sum_ += width; }
    bool UsesSeconds() const override { return false; }
    long sum() const { return sum_; }

private:
    long sum_ = 0;
};

void BM_PulseWidthsOnly(benchmark::State& state) {
    const std::string n = std::to_string(state.range(0));
    for (auto _ : state) {
        Sum sum;
        tesmora::ComputePulses("50", n, "300", "220", sum);
        benchmark::DoNotOptimize(sum.sum());
    }
}

struct TableBytes {
    fs::path path;
    std::string bytes;
};

// The bytes GenerateTables writes for n, read back once from its own files.
const std::vector<TableBytes>& FilesFor(std::int64_t n) {
    static std::map<std::int64_t, std::vector<TableBytes>> cache;
    auto found = cache.find(n);
    if (found != cache.end()) return found->second;
    Generate(n);
    std::vector<TableBytes> files;
    for (const fs::path& name :
         {tesmora::TableFiles::HexadecimalFileName(), tesmora::TableFiles::DecimalFileName()}) {
        files.push_back({scratch / "baseline" / name, ReadFile(scratch / "generate" / name)});
    }
    return cache.emplace(n, std::move(files)).first->second;
}

bool WriteWhole(const TableBytes& file) {
    const int fd = ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < file.bytes.size()) {
        const ssize_t written = ::write(fd, file.bytes.data() + done, file.bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return ::close(fd) == 0;
}

void BM_OneWritePerFile(benchmark::State& state) {
    const std::vector<TableBytes>& files = FilesFor(state.range(0));
    for (auto _ : state) {
        for (const TableBytes& file : files) {
            if (!WriteWhole(file)) {
                state.SkipWithError(std::strerror(errno));
                return;
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(files[0].bytes.size() +
                                                                           files[1].bytes.size()));
}

BENCHMARK(BM_GenerateTables)
    ->Arg(10)
    ->Arg(200)
    ->Arg(32767)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_MadeThenWritten)
    ->Arg(10)
    ->Arg(200)
    ->Arg(32767)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_OneWritePerFile)
    ->Arg(10)
    ->Arg(200)
    ->Arg(32767)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_PulseWidthsOnly)
    ->Arg(10)
    ->Arg(200)
    ->Arg(32767)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The usual table, then each GenerateTables median beside the baseline's.
class SummaryReporter : public MedianReporter {
public:
    void PrintSummary() const override {
        const auto generate = results_.find("BM_GenerateTables");
        const auto baseline = results_.find("BM_OneWritePerFile");
        const auto widths = results_.find("BM_PulseWidthsOnly");
        const auto made = results_.find("BM_MadeThenWritten");
        if (generate == results_.end() || baseline == results_.end()) return;
        std::printf("\nReal time per run in microseconds (%s):\n",
                    generate->second.begin()->second.median ? "medians" : "single runs");
        std::printf("%-7s %15s %9s %13s %7s %13s %16s %13s %7s %16s\n", "N", "GenerateTables",
                    "ns/pulse", "one write", "ratio", "widths only", "peak heap bytes", "in memory",
                    "ratio", "its heap bytes");
        for (const auto& [args, figures] : generate->second) {
            const auto other = baseline->second.find(args);
            if (other == baseline->second.end()) continue;
            double widthsOnly = 0;
            if (widths != results_.end()) {
                const auto found = widths->second.find(args);
                if (found != widths->second.end()) widthsOnly = found->second.time;
            }
            double madeTime = 0, madeHeap = 0;
            if (made != results_.end()) {
                const auto found = made->second.find(args);
                if (found != made->second.end()) {
                    madeTime = found->second.time;
                    madeHeap = found->second.counters.at("peak_heap_bytes");
                }
            }
            // The whole run, files included, shared out over its pulses.
            const double nsPerPulse = figures.time * 1000.0 / std::stod(args);
            std::printf("%-7s %15.1f %9.1f %13.1f %6.2fx %13.1f %16.0f %13.1f %6.2fx %16.0f\n",
                        args.c_str(), figures.time, nsPerPulse, other->second.time,
                        figures.time / other->second.time, widthsOnly,
                        figures.counters.at("peak_heap_bytes"), madeTime, madeTime / figures.time,
                        madeHeap);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    SummaryReporter reporter;
    fs::create_directory(scratch / "generate");
    fs::create_directory(scratch / "baseline");
    fs::create_directory(scratch / "made");
    return RunBenchmarks(argc, argv, reporter);
}
