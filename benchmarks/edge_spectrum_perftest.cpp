// The spectrum of a wide band against its baseline, the direct sum: the
// edges of a three-phase leg at N = 32766 (two a slot, 65532 slots) at
// every order up to 4N + 1, on one core. The direct sum is the report's own
// kernel (phasor_block.h) over every chunk of orders, as the report summed
// them before the fast sum; the fast route is EdgeSpectrum as the report
// runs it (the first orders directly, the rest by the non-uniform FFT).
// Prints the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "edge_spectrum.h"
#include "median_reporter.h"
#include "phasor_block.h"

namespace {

using namespace tesmora;

constexpr int Slots = 65532;
constexpr int Highest = 4 * 32766 + 1;

struct Edges {
    std::vector<double> angle, jump;
};

const Edges& LegEdges() {
    static const Edges edges = [] {
        Edges e;
        const double toAngle = 2 * std::numbers::pi / Slots;
        for (int k = 0; k < Slots; ++k) {
            const double duty = 0.5 + 0.45 * std::sin(2 * std::numbers::pi * (k + 0.5) / Slots);
            e.angle.insert(e.angle.end(), {(k + 0.5 + duty / 2) * toAngle, (k + 0.5 - duty / 2) * toAngle});
            e.jump.insert(e.jump.end(), {1.0, -1.0});
        }
        return e;
    }();
    return edges;
}

void BM_DirectSum(benchmark::State& state) {
    const Edges& e = LegEdges();
    constexpr std::size_t Chunk = 1024, Block = phasor::BlockEdges;
    std::vector<double> re(Highest * phasor::Lanes), im(re.size());
    for (auto _ : state) {
        std::fill(re.begin(), re.end(), 0.0);
        std::fill(im.begin(), im.end(), 0.0);
        for (std::size_t first = 0; first < Highest; first += Chunk) {
            const std::size_t orders = std::min<std::size_t>(Chunk, Highest - first);
            for (std::size_t from = 0; from < e.angle.size(); from += Block) {
                alignas(64) double tr[Block], ti[Block], sr[Block], si[Block];
                for (std::size_t j = 0; j < Block; ++j) {
                    const bool in = from + j < e.angle.size();
                    const double x = in ? e.angle[from + j] : 0, h = in ? e.jump[from + j] : 0;
                    sr[j] = std::cos(x);
                    si[j] = std::sin(x);
                    tr[j] = h * std::cos(static_cast<double>(first + 1) * x);
                    ti[j] = h * std::sin(static_cast<double>(first + 1) * x);
                }
                phasor::AddBlock(orders, re.data() + first * phasor::Lanes, im.data() + first * phasor::Lanes, tr, ti,
                                 sr, si);
            }
        }
        benchmark::DoNotOptimize(re.data());
    }
}

void BM_FastSum(benchmark::State& state) {
    const Edges& e = LegEdges();
    for (auto _ : state) {
        EdgeSpectrum spectrum(Highest);
        for (std::size_t j = 0; j < e.angle.size(); j += 2) spectrum.AddPulse(e.angle[j + 1], e.angle[j], 1.0);
        spectrum.Finish();
        benchmark::DoNotOptimize(spectrum.Edges(Highest));
    }
}

BENCHMARK(BM_DirectSum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FastSum)->Unit(benchmark::kMillisecond)->UseRealTime();

class SummaryReporter : public MedianReporter {
public:
    void PrintSummary() const override {
        const auto direct = results_.find("BM_DirectSum"), fast = results_.find("BM_FastSum");
        if (direct == results_.end() || fast == results_.end()) return;
        const double d = direct->second.begin()->second.time, f = fast->second.begin()->second.time;
        std::printf("\nEvery order of %d edges up to %d (%s), one core:\n", 2 * Slots, Highest,
                    fast->second.begin()->second.median ? "medians" : "single runs");
        std::printf("%-12s %10s %10s %8s\n", "", "direct", "fast", "ratio");
        std::printf("%-12s %8.1f ms %8.1f ms %7.1fx\n", "spectrum", d, f, d / f);
    }
};

}  // namespace

int main(int argc, char** argv) {
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
