#include "switching_loss.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

#include "edge_current.h"
#include "load_current.h"

namespace tesmora {

ReportFigures::Switching SwitchingOf(const LegsModel& model, const LegSource& leg, const Load* load) {
    const int slots = model.slots;
    const int sources = std::max(model.sources, 1);
    const double slotSeconds = model.periodSeconds / slots;
    // Every slot of every pattern, read once.
    std::vector<LegInterval> read(static_cast<std::size_t>(sources) * static_cast<std::size_t>(slots));
    for (int p = 0; p < sources; ++p) {
        for (int k = 0; k < slots; ++k) {
            read[static_cast<std::size_t>(p * slots + k)] = p == 0 ? leg.Slot(k) : leg.SlotOf(p, k);
        }
    }
    auto slotOf = [&](int source, int k) -> const LegInterval& {
        return read[static_cast<std::size_t>(source * slots + ((k % slots) + slots) % slots)];
    };

    // Leg A's edges: inside a slot at on and off, and on a boundary where
    // one slot ends at another level than the next begins.
    auto startsOn = [](const LegInterval& s) { return s.on <= 0 && s.off > s.on; };
    auto endsOn = [](const LegInterval& s) { return s.off >= 1 && s.off > s.on; };
    std::vector<double> edges;
    for (int k = 0; k < slots; ++k) {
        const LegInterval& s = slotOf(0, k);
        if (startsOn(s) != endsOn(slotOf(0, k - 1))) edges.push_back(k * slotSeconds);
        if (s.off > s.on) {
            if (s.on > 0) edges.push_back((k + s.on) * slotSeconds);
            if (s.off < 1) edges.push_back((k + s.off) * slotSeconds);
        }
    }
    ReportFigures::Switching result;
    result.edgesPerLeg = static_cast<int>(edges.size());
    if (!load || load->farad > 0 || !(load->ohms > 0)) return result;
    const double omega = 2 * std::numbers::pi / model.periodSeconds;
    result.loadAngleDeg = std::arg(LoadImpedance(*load, omega)) * 180 / std::numbers::pi + 0.0;

    // The output voltage, piece by piece over the period.
    std::vector<VoltageStep> steps;
    const LegVoltage& v = model.output;
    std::vector<double> cuts;
    for (int k = 0; k < slots; ++k) {
        cuts.assign({0.0, 1.0});
        for (const LegTerm& t : v.terms) {
            const LegInterval& c = slotOf(t.source, k - t.delaySlots);
            cuts.push_back(c.on);
            cuts.push_back(c.off);
        }
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            if (!(cuts[c + 1] > cuts[c])) continue;
            const double middle = (cuts[c] + cuts[c + 1]) / 2;
            double level = v.offsetV;
            for (const LegTerm& t : v.terms) {
                const LegInterval& copy = slotOf(t.source, k - t.delaySlots);
                if (copy.on <= middle && middle < copy.off) level += t.weightV;
            }
            steps.push_back({(k + cuts[c]) * slotSeconds, level});
        }
    }
    double sum = 0;
    for (double i : SteadyCurrentAt(*load, steps, model.periodSeconds, edges)) sum += std::fabs(i);
    result.lossIndexA = sum;
    return result;
}

}  // namespace tesmora
