#include "switching_loss.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <tuple>
#include <vector>

#include "edge_current.h"
#include "load_current.h"

namespace tesmora {
namespace {

// Every slot of every pattern, read once; slot k of a source taken mod S.
class ReadSlots {
public:
    ReadSlots(const LegsModel& model, const LegSource& leg)
        : slots_(model.slots), read_(static_cast<std::size_t>(std::max(model.sources, 1) * model.slots)) {
        for (int p = 0; p < std::max(model.sources, 1); ++p) {
            for (int k = 0; k < slots_; ++k) {
                read_[static_cast<std::size_t>(p * slots_ + k)] = p == 0 ? leg.Slot(k) : leg.SlotOf(p, k);
            }
        }
    }
    const LegInterval& Of(int source, int k) const {
        return read_[static_cast<std::size_t>(source * slots_ + ((k % slots_) + slots_) % slots_)];
    }

private:
    int slots_;
    std::vector<LegInterval> read_;
};

// A leg's edges in time order: inside a slot at on and off, and on a
// boundary where one slot ends at another level than the next begins.
std::vector<double> EdgesOf(const ReadSlots& read, const LegTerm& leg, int slots, double slotSeconds) {
    auto startsOn = [](const LegInterval& s) { return s.on <= 0 && s.off > s.on; };
    auto endsOn = [](const LegInterval& s) { return s.off >= 1 && s.off > s.on; };
    std::vector<double> edges;
    for (int k = 0; k < slots; ++k) {
        const LegInterval& s = read.Of(leg.source, k - leg.delaySlots);
        if (startsOn(s) != endsOn(read.Of(leg.source, k - 1 - leg.delaySlots))) edges.push_back(k * slotSeconds);
        if (s.off > s.on) {
            if (s.on > 0) edges.push_back((k + s.on) * slotSeconds);
            if (s.off < 1) edges.push_back((k + s.off) * slotSeconds);
        }
    }
    return edges;
}

// A voltage, piece by piece over the period, into steps (room kept from
// the last leg's).
void StepsOf(const ReadSlots& read, const LegVoltage& v, int slots, double slotSeconds,
             std::vector<VoltageStep>& steps) {
    steps.clear();
    // At most one piece more than each copy's two edges a slot: no growing.
    steps.reserve(static_cast<std::size_t>(slots) * (2 * v.terms.size() + 1));
    std::vector<double> cuts;
    std::vector<const LegInterval*> copies(v.terms.size());
    for (int k = 0; k < slots; ++k) {
        cuts.assign({0.0, 1.0});
        for (std::size_t t = 0; t < v.terms.size(); ++t) {
            copies[t] = &read.Of(v.terms[t].source, k - v.terms[t].delaySlots);
            cuts.push_back(copies[t]->on);
            cuts.push_back(copies[t]->off);
        }
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            if (!(cuts[c + 1] > cuts[c])) continue;
            const double middle = (cuts[c] + cuts[c + 1]) / 2;
            double level = v.offsetV;
            for (std::size_t t = 0; t < v.terms.size(); ++t) {
                if (copies[t]->on <= middle && middle < copies[t]->off) level += v.terms[t].weightV;
            }
            steps.push_back({(k + cuts[c]) * slotSeconds, level});
        }
    }
}

// The voltage across the load that leg p's current flows through: for
// three phases its own phase voltage (V_AN with the roles of A and p
// exchanged), for a bridge the load's, whose current both legs carry.
LegVoltage VoltageOfLeg(const LegsModel& model, std::size_t p) {
    LegVoltage v = model.output;
    if (model.lineToLine && p < v.terms.size()) std::swap(v.terms[0].weightV, v.terms[p].weightV);
    return v;
}

// Whether leg p's own voltage is leg A's some whole slots later, as its
// edges are leg A's that much later (three phases sharing one table; a
// bipolar bridge's two legs): its current at each of its edges is then leg
// A's at the matching one, and so is its index.
bool CopyOfLegA(const LegsModel& model, const std::vector<LegTerm>& legs, std::size_t p) {
    if (p == 0 || legs[p].source != legs[0].source) return false;
    const int s = model.slots;
    auto wrap = [s](int slots) { return (slots % s + s) % s; };
    const int shift = wrap(legs[p].delaySlots - legs[0].delaySlots);
    const LegVoltage a = VoltageOfLeg(model, 0), b = VoltageOfLeg(model, p);
    if (a.offsetV != b.offsetV || a.terms.size() != b.terms.size()) return false;
    std::vector<std::tuple<int, int, double>> later, own;
    for (const LegTerm& t : a.terms) later.emplace_back(t.source, wrap(t.delaySlots + shift), t.weightV);
    for (const LegTerm& t : b.terms) own.emplace_back(t.source, wrap(t.delaySlots), t.weightV);
    std::sort(later.begin(), later.end());
    std::sort(own.begin(), own.end());
    return later == own;
}

}  // namespace

bool SwitchingIndexed(const Load* load) {
    return load && !(load->farad > 0) && load->ohms > 0 && load->henry > 0;
}

ReportFigures::Switching SwitchingOf(const LegsModel& model, const LegSource& leg, const Load* load) {
    const int slots = model.slots;
    const double slotSeconds = model.periodSeconds / slots;
    const ReadSlots read(model, leg);
    // The legs are the output's terms; a bipolar bridge's one term stands
    // for both (leg B is its complement, with the same edges).
    std::vector<LegTerm> legs = model.output.terms;
    if (legs.size() == 1) legs.push_back(legs.front());
    ReportFigures::Switching result;
    std::vector<std::vector<double>> edges;
    for (std::size_t p = 0; p < legs.size(); ++p) {
        edges.push_back(EdgesOf(read, legs[p], slots, slotSeconds));
        result.legs.push_back({static_cast<char>('A' + p), static_cast<int>(edges.back().size()), std::nullopt});
        result.edgesAllLegs += result.legs.back().edges;
    }
    result.edgesPerLeg = result.legs.front().edges;
    if (!load) {
        result.noIndexReason = "未给 --load：指标要用各开关时刻的电流";
        return result;
    }
    if (load->farad > 0 || !(load->ohms > 0)) {
        result.noIndexReason = "负载含电容：指标只对 R-L 负载";
        return result;
    }
    const double omega = 2 * std::numbers::pi / model.periodSeconds;
    result.loadAngleDeg = std::arg(LoadImpedance(*load, omega)) * 180 / std::numbers::pi + 0.0;
    if (!(load->henry > 0)) {
        result.noIndexReason = "负载无电感：电流在每个开关时刻随电压跳变，开关电流不是一个值";
        return result;
    }
    double all = 0;
    std::vector<VoltageStep> steps;
    for (std::size_t p = 0; p < legs.size(); ++p) {
        double sum = 0;
        if (CopyOfLegA(model, legs, p)) {
            sum = *result.legs.front().lossIndexA;
        } else {
            StepsOf(read, VoltageOfLeg(model, p), slots, slotSeconds, steps);
            for (double i : SteadyCurrentAt(*load, steps, model.periodSeconds, edges[p])) sum += std::fabs(i);
        }
        result.legs[p].lossIndexA = sum;
        all += sum;
    }
    result.lossIndexA = result.legs.front().lossIndexA;
    result.lossIndexAllLegsA = all;
    return result;
}

}  // namespace tesmora
