#include "legs_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <complex>
#include <functional>
#include <numeric>
#include <numbers>

#include "edge_spectrum.h"
#include "gap_relaxation.h"
#include "load_current.h"
#include "report_figure.h"
#include "steady_state.h"
#include "switched_leg.h"
#include "table_report.h"

namespace tesmora {
namespace {

// The level of a voltage in each piece of one slot, from the stretches
// the copies it is made of are on (copies[t] for term t); calls
// piece(from, to, level) in order. cuts is room to work in.
template <typename Piece>
void Levels(const LegVoltage& v, const std::vector<LegInterval>* const* copies, std::vector<double>& cuts,
            Piece piece) {
    cuts.clear();
    cuts.push_back(0);
    cuts.push_back(1);
    for (std::size_t t = 0; t < v.terms.size(); ++t) {
        for (const LegInterval& i : *copies[t]) {
            cuts.push_back(i.on);
            cuts.push_back(i.off);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
        const double from = cuts[c], to = cuts[c + 1];
        if (to <= from) continue;
        const double middle = (from + to) / 2;
        double level = v.offsetV;
        for (std::size_t t = 0; t < v.terms.size(); ++t) {
            for (const LegInterval& i : *copies[t]) {
                if (i.on <= middle && middle < i.off) level += v.terms[t].weightV * i.height;
            }
        }
        piece(from, to, level);
    }
}

// The integral of |a - b| over the period, both voltages as segments.
double Difference(const std::vector<Segment>& a, const std::vector<Segment>& b, double period) {
    double sum = 0, at = 0;
    std::size_t i = 0, j = 0;
    while (at < period && i < a.size() && j < b.size()) {
        const double endA = i + 1 < a.size() ? a[i + 1].start : period;
        const double endB = j + 1 < b.size() ? b[j + 1].start : period;
        const double end = std::min(endA, endB);
        sum += std::fabs(a[i].level - b[j].level) * (end - at);
        at = end;
        if (endA <= end) ++i;
        if (endB <= end) ++j;
    }
    return sum;
}

// The voltage over one period as segments (seconds), equal neighbours
// joined. The slots are read in fixed chunks over the runner's cores (none:
// on the calling thread), and the chunks joined in order as one run would.
std::vector<Segment> SegmentsOf(const LegVoltage& v, const LegSource& leg, int slots, double slotSeconds,
                                const ParallelRunner* runner) {
    constexpr int Chunk = 4096;
    const std::size_t chunks = static_cast<std::size_t>((slots + Chunk - 1) / Chunk);
    std::vector<std::vector<Segment>> parts(chunks);
    auto part = [&](std::size_t c) {
        // Each copy's slot read as it is needed: no list of every slot's pulses.
        std::vector<std::vector<LegInterval>> pulses(v.terms.size());
        std::vector<const std::vector<LegInterval>*> copies(v.terms.size());
        std::vector<double> cuts;
        std::vector<Segment>& segments = parts[c];
        const int first = static_cast<int>(c) * Chunk;
        for (int k = first; k < std::min(slots, first + Chunk); ++k) {
            for (std::size_t t = 0; t < v.terms.size(); ++t) {
                const int from = ((k - v.terms[t].delaySlots) % slots + slots) % slots;
                leg.Pulses(from, pulses[t]);
                copies[t] = &pulses[t];
            }
            Levels(v, copies.data(), cuts, [&](double from, double, double level) {
                if (!segments.empty() && segments.back().level == level) return;
                segments.push_back({(k + from) * slotSeconds, level});
            });
        }
    };
    if (runner && chunks > 1) {
        (*runner)(chunks, part);
    } else {
        for (std::size_t c = 0; c < chunks; ++c) part(c);
    }
    std::size_t total = 0;
    for (const auto& p : parts) total += p.size();
    std::vector<Segment> segments;
    segments.reserve(total);
    for (const auto& p : parts) {
        // Only a chunk's first segment can be its neighbour's level.
        for (const Segment& piece : p) {
            if (!segments.empty() && segments.back().level == piece.level) continue;
            segments.push_back(piece);
        }
    }
    if (!segments.empty()) segments.front().start = 0;
    return segments;
}

// The leg's edge sums: those added one by one, and those of one slot of each
// mirrored pair. An edge h at theta has its mirror -h at pi - theta, so the
// pair adds h (e^(i n theta) - (-1)^n e^(-i n theta)): twice the real part
// of the edge's term for odd n, twice i times its imaginary part for even n.
struct LegSpectrum {
    EdgeSpectrum single;
    EdgeSpectrum paired;
    int HighestOrder() const { return single.HighestOrder(); }
    std::complex<double> Edges(int n) const {
        const std::complex<double> p = paired.Edges(n);
        return single.Edges(n) + (n % 2 != 0 ? std::complex<double>(2 * p.real(), 0)
                                             : std::complex<double>(0, 2 * p.imag()));
    }
};

// e^(i n 2 pi L / S), the delay of L slots at order n.
std::complex<double> DelayFactor(std::int64_t n, int delaySlots, int slots) {
    const std::int64_t turns = (n * delaySlots % slots + slots) % slots;
    const double phi = 2 * std::numbers::pi * static_cast<double>(turns) / slots;
    return turns == 0 ? std::complex<double>(1, 0) : std::polar(1.0, phi);
}

// The figures of one voltage from the leg's spectrum; meanSquare < 0: no THD.
VoltageFigures VoltageOf(const LegVoltage& v, const std::vector<LegSpectrum>& legs, int slots,
                         const std::vector<double>& legMeans, double meanSquare,
                         std::vector<VoltageHarmonic>* phasors = nullptr) {
    VoltageFigures f;
    const int highest = legs.front().HighestOrder();
    double scale = std::fabs(v.offsetV);
    for (const LegTerm& t : v.terms) scale += std::fabs(t.weightV);
    std::vector<HarmonicTerm> terms(static_cast<std::size_t>(highest) + 1);
    // n L mod S in integers: a delay that is a whole share of the period
    // turns into an exact factor (1 or 0 after the sum). The factors repeat
    // every S / gcd(L, S) orders: those few are worked out once.
    std::vector<std::vector<std::complex<double>>> delays;
    for (const LegTerm& t : v.terms) {
        const std::int64_t delay = (t.delaySlots % slots + slots) % slots;
        const std::int64_t cycle = slots / std::gcd<std::int64_t>(delay, slots);
        auto& factors = delays.emplace_back();
        if (cycle > 64) continue;
        for (std::int64_t n = 0; n < cycle; ++n) factors.push_back(DelayFactor(n, t.delaySlots, slots));
    }
    for (int n = 1; n <= highest; ++n) {
        std::complex<double> sum = 0;
        for (std::size_t d = 0; d < v.terms.size(); ++d) {
            const LegTerm& t = v.terms[d];
            const auto& factors = delays[d];
            sum += t.weightV * legs[static_cast<std::size_t>(t.source)].Edges(n) *
                   (factors.empty() ? DelayFactor(n, t.delaySlots, slots)
                                    : factors[static_cast<std::size_t>(n) % factors.size()]);
        }
        terms[static_cast<std::size_t>(n)] = TermFromEdges(sum, n);
    }
    // No half-wave symmetry shows as even orders that are not zero.
    for (int n = 2; n <= highest; n += 2) {
        if (terms[static_cast<std::size_t>(n)].Amplitude() > 1e-9 * scale) f.everyOrder = true;
    }
    if (phasors) {
        // V sin(n theta + phase) as V e^(i phase) = b + i a, the orders listed below.
        phasors->clear();
        phasors->push_back({1, {terms[1].b, terms[1].a}});
        for (int n = f.everyOrder ? 2 : 3; n <= highest; n += f.everyOrder ? 1 : 2) {
            phasors->push_back({n, {terms[static_cast<std::size_t>(n)].b, terms[static_cast<std::size_t>(n)].a}});
        }
    }
    const HarmonicTerm& first = terms[1];
    const double v1 = first.Amplitude();
    f.amplitudeV = Clean(v1);
    const bool hasFundamental = v1 > 1e-12 * scale;
    if (hasFundamental) {
        double phase = std::atan2(first.a, first.b) * 180 / std::numbers::pi;
        if (phase < -179.999999) phase = 180;
        f.phaseDeg = Clean(phase);
    }
    double squares = 0, weighted = 0;
    for (int n = f.everyOrder ? 2 : 3; n <= highest; n += f.everyOrder ? 1 : 2) {
        const double vn = terms[static_cast<std::size_t>(n)].Amplitude();
        squares += vn * vn;
        weighted += (vn / n) * (vn / n);
        HarmonicFigure h{n, Clean(vn), std::nullopt};
        if (hasFundamental) h.percentOfFundamental = Clean(vn / v1 * 100);
        f.harmonics.push_back(h);
    }
    if (hasFundamental) {
        if (meanSquare >= 0) {
            double dc = v.offsetV;
            for (const LegTerm& t : v.terms) dc += t.weightV * legMeans[static_cast<std::size_t>(t.source)];
            const double ratio = 2.0 * (meanSquare - dc * dc) / (v1 * v1) - 1.0;
            f.thdPercent = Clean(std::sqrt(std::max(ratio, 0.0)) * 100);
        }
        f.thdBandwidthPercent = Clean(std::sqrt(squares) / v1 * 100);
        f.wthdPercent = Clean(std::sqrt(weighted) / v1 * 100);
    }
    return f;
}

ReportFigures LegsPass(const LegsModel& model, const LegSource& leg, int highestOrder,
                       double deadTimeUs, LegsSketch* sketch, const Load* load,
                       std::vector<VoltageHarmonic>* outputPhasors, const ParallelRunner* runner);

// The largest of f(0) ... f(count - 1), in chunks on the runner's cores
// where there is one: the chunks do not depend on the number of cores.
double MostOver(std::size_t count, const std::function<double(std::size_t)>& f, const ParallelRunner* runner) {
    constexpr std::size_t Chunk = 1024;
    const std::size_t chunks = (count + Chunk - 1) / Chunk;
    std::vector<double> most(chunks, 0.0);
    auto task = [&](std::size_t c) {
        for (std::size_t k = c * Chunk; k < std::min(count, (c + 1) * Chunk); ++k) most[c] = std::max(most[c], f(k));
    };
    if (runner && chunks > 1) {
        (*runner)(chunks, task);
    } else {
        for (std::size_t c = 0; c < chunks; ++c) task(c);
    }
    return chunks > 0 ? *std::max_element(most.begin(), most.end()) : 0.0;
}

// The slots whose off-time is shorter than the dead time.
int ShorterGaps(const LegSource& leg, int slots, double deadSlots) {
    int shorter = 0;
    for (int k = 0; k < slots; ++k) {
        const LegInterval c = leg.Slot(k);
        if (c.off - c.on < 1 && 1 - (c.off - c.on) < deadSlots) ++shorter;
    }
    return shorter;
}

// The figures of the output as it switches (r) with the dead time's: the
// table as written, and what the gaps changed against the command (plain).
void WithDeadTime(ReportFigures& r, const ReportFigures& plain, const std::vector<VoltageHarmonic>& phasors,
                  const std::vector<VoltageHarmonic>& plainPhasors,
                  const ReportFigures::DeadTimeSolution& solution, int shorterGaps) {
    // The table as written: its widths, its area and its short pulses.
    r.widths = plain.widths;
    r.area = plain.area;
    r.shorterPulses = plain.shorterPulses;
    r.shorterGaps = shorterGaps;
    r.deadTimeUs = plain.deadTimeUs;
    r.deadTimeFundamentalChangeV = Clean(r.fundamental.amplitudeV - plain.fundamental.amplitudeV);
    r.deadTimeSolution = solution;
    r.deadTimeHarmonics.clear();
    // The two lists may hold different orders (a moved edge can break the
    // half-wave symmetry): matched by order.
    auto byOrder = [](const std::vector<VoltageHarmonic>& list) {
        std::vector<std::complex<double>> v(TableReport::DeadTimeOrder + 1);
        for (const VoltageHarmonic& h : list) {
            if (h.order <= TableReport::DeadTimeOrder) v[static_cast<std::size_t>(h.order)] = h.phasor;
        }
        return v;
    };
    const auto with = byOrder(phasors), without = byOrder(plainPhasors);
    for (int n = 3; n <= std::min(TableReport::DeadTimeOrder, r.highestOrder); n += 2) {
        const double vn = std::abs(with[static_cast<std::size_t>(n)] - without[static_cast<std::size_t>(n)]);
        HarmonicFigure figure{n, Clean(vn), std::nullopt};
        if (r.fundamental.phaseDeg) figure.percentOfFundamental = Clean(vn / r.fundamental.amplitudeV * 100);
        r.deadTimeHarmonics.push_back(figure);
    }
    r.warnings = plain.warnings;
    if (r.shorterGaps > 0) {
        const auto at = std::find(r.warnings.begin(), r.warnings.end(), ReportWarning::LowResolution);
        r.warnings.insert(at, ReportWarning::GapsShorterThanDeadTime);
    }
}

// A gap swallowed an edge, or ends where (to a billionth of the dead time)
// the next one comes: the pulse between is lost whatever the current does.
bool PulsesLost(const std::vector<DeadGap>& gaps, double deadSlots, int slots) {
    for (std::size_t g = 0; g < gaps.size(); ++g) {
        const double next = g + 1 < gaps.size() ? gaps[g + 1].from : gaps.front().from + slots;
        if (gaps[g].edges > 1 || next - gaps[g].to <= 1e-9 * deadSlots) return true;
    }
    return false;
}

// The first-order model holds while every gap sits on the rail of a current
// that flows through it. Where a pulse is lost, or the exact steady state
// moves the fundamental by another amount (a current held at 0, a gap
// that reaches the next edge of the other leg), it does not.
bool FirstOrderBreaks(const LegsModel& model, const LegSource& leg, int highestOrder, double deadTimeUs,
                      const Load* load, const ParallelRunner* runner, const std::vector<DeadGap>& gaps,
                      double deadSlots, const ReportFigures& firstOrder) {
    if (PulsesLost(gaps, deadSlots, model.slots)) return true;
    if (!load || !(load->henry > 0)) return false;
    try {
        const ReportFigures exact =
            LegsReport(model, leg, highestOrder, deadTimeUs, nullptr, load, DeadTimeModel::Exact, runner);
        const double a = firstOrder.deadTimeFundamentalChangeV, b = exact.deadTimeFundamentalChangeV;
        return std::fabs(a - b) > 0.25 * std::max(std::fabs(a), std::fabs(b)) &&
               std::fabs(a - b) > 0.01 * exact.fundamental.amplitudeV;
    } catch (const DeadTimeUnsettled&) {
        return true;
    }
}

}  // namespace

double LegSign(const LegVoltage& output, int slots) {
    for (const LegTerm& t : output.terms) {
        if (t.source == 0 && t.delaySlots % slots == 0 && t.weightV < 0) return -1;
    }
    return 1;
}

namespace {

// Why three legs give no figure: their run forward did not settle.
std::string ThreeLegsUnsettled(int periods) {
    return "the three legs' steady state with this dead time did not settle (" + std::to_string(periods) +
           " periods run forward): no figure is given";
}

// Three legs as they switch, each its own source.
class SwitchedStar : public LegSource {
public:
    explicit SwitchedStar(const std::array<StarLeg, 3>& legs)
        : legs_{SwitchedLeg(legs[0].command, legs[0].gaps, legs[0].rails),
                SwitchedLeg(legs[1].command, legs[1].gaps, legs[1].rails),
                SwitchedLeg(legs[2].command, legs[2].gaps, legs[2].rails)} {}
    LegInterval Slot(int k) const override { return legs_[0].Slot(k); }
    void Pulses(int k, std::vector<LegInterval>& out) const override { legs_[0].Pulses(k, out); }
    LegInterval SlotOf(int source, int k) const override { return legs_[static_cast<std::size_t>(source)].Slot(k); }
    void PulsesOf(int source, int k, std::vector<LegInterval>& out) const override {
        legs_[static_cast<std::size_t>(source)].Pulses(k, out);
    }

private:
    std::array<SwitchedLeg, 3> legs_;
};

// Three phases whose legs each have a table: every leg its own edges and
// gaps, each gap's rail from that leg's own current into the star.
ReportFigures StarLegsReport(const LegsModel& model, const LegSource& leg, int highestOrder, double deadTimeUs,
                             LegsSketch* sketch, const Load* load, DeadTimeModel deadTimeModel,
                             const ParallelRunner* runner, long runForwardGaps) {
    const int slots = model.slots;
    const double slotSeconds = model.periodSeconds / slots;
    const double share = deadTimeUs * 1e-6 / slotSeconds;
    std::array<StarLeg, 3> legs;
    for (int p = 0; p < 3; ++p) {
        StarLeg& l = legs[static_cast<std::size_t>(p)];
        l.command = CommandOf(SourceLeg(leg, p), slots);
        l.gaps = GapsOf(l.command, share);
        l.rails.resize(l.gaps.size());
    }
    std::vector<VoltageHarmonic> plainPhasors, phasors;
    const ReportFigures plain = LegsPass(model, leg, highestOrder, deadTimeUs, nullptr, nullptr, &plainPhasors, runner);
    std::complex<double> current = plainPhasors.front().phasor;
    if (load) current /= LoadImpedance(*load, 2 * std::numbers::pi / model.periodSeconds);
    const double phase = std::abs(current) > 0 ? std::arg(current) : 0.0;
    // Leg p's current lags leg A's by p thirds of the period.
    for (int p = 0; p < 3; ++p) {
        StarLeg& l = legs[static_cast<std::size_t>(p)];
        for (std::size_t g = 0; g < l.gaps.size(); ++g) {
            l.rails[g].high = std::sin(2 * std::numbers::pi * (l.gaps[g].from / slots - p / 3.0) + phase) < 0;
        }
    }
    std::vector<bool> firstOrder;
    for (const GapRail& r : legs[0].rails) firstOrder.push_back(r.high);
    ReportFigures::DeadTimeSolution solution;
    solution.gaps = static_cast<int>(legs[0].gaps.size());
    if (deadTimeModel == DeadTimeModel::Exact && load && load->henry > 0) {
        solution.model = "exact";
        const std::array<double, 2> start{current.imag(), (current * std::polar(1.0, -2 * std::numbers::pi / 3)).imag()};
        const StarRelaxation relaxed = RelaxStar(legs, *load, slotSeconds, start, runForwardGaps);
        solution.passes = 1;  // the run forward
        solution.relaxedPeriods = relaxed.periods;
        if (!relaxed.settled) {
            throw DeadTimeUnsettled(ThreeLegsUnsettled(relaxed.periods));
        }
        for (std::size_t g = 0; g < legs[0].gaps.size(); ++g) {
            if (legs[0].rails[g].heldFrom < legs[0].gaps[g].to) {
                solution.crossingGapsUs.push_back(Clean(std::fmod(legs[0].gaps[g].from, slots) * slotSeconds * 1e6));
            }
        }
    }
    for (std::size_t g = 0; g < firstOrder.size(); ++g) {
        if (legs[0].rails[g].high != firstOrder[g]) ++solution.againstFundamental;
    }
    LegsModel unmirrored = model;
    unmirrored.legMirrored = false;
    ReportFigures r = LegsPass(unmirrored, SwitchedStar(legs), highestOrder, 0, sketch, load, &phasors, runner);
    WithDeadTime(r, plain, phasors, plainPhasors, solution, ShorterGaps(leg, slots, share));
    if (solution.model != "exact" &&
        FirstOrderBreaks(model, leg, highestOrder, deadTimeUs, load, runner, legs[0].gaps, share, r)) {
        r.warnings.push_back(ReportWarning::FirstOrderDeadTimeBreaks);
    }
    return r;
}

}  // namespace

ReportFigures LegsReport(const LegsModel& model, const LegSource& leg, int highestOrder,
                         double deadTimeUs, LegsSketch* sketch, const Load* load, DeadTimeModel deadTimeModel,
                         const ParallelRunner* runner, long runForwardGaps) {
    std::vector<VoltageHarmonic> plainPhasors;
    if (!(deadTimeUs > 0)) return LegsPass(model, leg, highestOrder, deadTimeUs, sketch, load, &plainPhasors, runner);
    if (model.sources > 1) {
        return StarLegsReport(model, leg, highestOrder, deadTimeUs, sketch, load, deadTimeModel, runner, runForwardGaps);
    }
    const int slots = model.slots;
    const double slotSeconds = model.periodSeconds / slots;
    const double share = deadTimeUs * 1e-6 / slotSeconds;
    // The whole period's edges and their gaps first: a dead time that
    // leaves no switch on is refused before anything is computed.
    const LegCommand command = CommandOf(leg, slots);
    const std::vector<DeadGap> gaps = GapsOf(command, share);
    // The command: its current's phase decides the first rails.
    ReportFigures plain = LegsPass(model, leg, highestOrder, deadTimeUs, nullptr, nullptr, &plainPhasors, runner);
    const double omega = 2 * std::numbers::pi / model.periodSeconds;
    std::complex<double> current = plainPhasors.front().phasor;
    if (load) current /= LoadImpedance(*load, omega);
    const double legSign = LegSign(model.output, slots);
    current *= legSign;
    const double phase = std::abs(current) > 0 ? std::arg(current) : 0.0;
    std::vector<GapRail> rails(gaps.size());
    for (std::size_t g = 0; g < gaps.size(); ++g) {
        rails[g].high = std::sin(2 * std::numbers::pi * gaps[g].from / slots + phase) < 0;
    }
    std::vector<bool> firstOrder(gaps.size());
    for (std::size_t g = 0; g < gaps.size(); ++g) firstOrder[g] = rails[g].high;
    ReportFigures::DeadTimeSolution solution;
    solution.gaps = static_cast<int>(gaps.size());
    const double period = slots;  // in slots
    auto seconds = [&](double slot) {
        double x = std::fmod(slot, period);
        if (x < 0) x += period;
        return x * slotSeconds;
    };
    if (deadTimeModel == DeadTimeModel::Exact && load && load->henry > 0) {
        solution.model = "exact";
        solution.passes = 0;
        // Where the output is 0 with leg A floating: its level from the
        // other copies. A copy held at the same time floats with it, to
        // the same level: -(offset + the others) / (the floating weights).
        auto heldLevel = [&](const SwitchedLeg& leg, double at) {
            double others = model.output.offsetV, floating = 0;
            for (const LegTerm& t : model.output.terms) {
                if (t.delaySlots % slots == 0 || leg.HeldAt(at - t.delaySlots)) {
                    floating += t.weightV;
                } else {
                    others += t.weightV * leg.LevelAt(at - t.delaySlots);
                }
            }
            return std::fabs(floating) > 1e-9 * std::fabs(others) + 1e-300 ? std::clamp(-others / floating, 0.0, 1.0)
                                                                              : 0.5;
        };
        // The signs (and whether a current is held) of every pass so far.
        auto shape = [&](const std::vector<GapRail>& r) {
            std::vector<char> v(r.size());
            for (std::size_t g = 0; g < r.size(); ++g) v[g] = static_cast<char>((r[g].high ? 1 : 0) + (r[g].heldFrom < gaps[g].to ? 2 : 0));
            return v;
        };
        // Rails that differ only where either choice gives the same output
        // (a current of 0 at a gap's start, held at once or sitting on the
        // rail the other leg is on) are the same steady state.
        double scale = std::fabs(model.output.offsetV);
        for (const LegTerm& t : model.output.terms) scale += std::fabs(t.weightV);
        const double same = 1e-9 * scale * model.periodSeconds;
        // Passes of the steady state, each gap's rail from the current the
        // last one solved, from the rails as they are.
        auto iterate = [&](int maxPasses) {
        solution.converged = true;
        int passes = 0;
        std::vector<std::vector<char>> seen{shape(rails)};
        // A gap whose rail swings from pass to pass has its current at 0 at
        // its start: the steady states of its two rails lie on either side
        // of 0, the circuit's sits on it. Such a gap is pinned: the current
        // held at 0 from its start.
        std::vector<bool> pinned(gaps.size(), false);
        int pinnings = 0;
        // Without a fixed point, the rails that the current they make
        // contradicts in the fewest gaps.
        std::vector<GapRail> best = rails;
        std::size_t bestUnsettled = gaps.size() + 1;
        std::vector<Segment> previous;
        while (true) {
            const SwitchedLeg switched(command, gaps, rails);
            std::vector<Segment> segments = SegmentsOf(model.output, switched, slots, slotSeconds, runner);
            if (!previous.empty() && Difference(segments, previous, model.periodSeconds) <= same) break;
            const SteadyState state(*load, segments, model.periodSeconds, runner);
            previous = std::move(segments);
            ++solution.passes;
            ++passes;
            // Without its mean: a mean current the gaps' rails make is one they
            // take back (more gaps then sit on the rail against it), and
            // judged with it the passes would only swing between rails.
            auto current = [&](double slot) {
                const double t = seconds(slot);
                return legSign * state.AlternatingIn(state.SegmentAt(t), t);
            };
            std::vector<GapRail> next(gaps.size());
            // Each gap's rail from the same state alone: the gaps are shared
            // out over the cores, and the largest move is the same whoever
            // finds it.
            auto railOf = [&](std::size_t g) {
                double moved = 0;
                const DeadGap& gap = gaps[g];
                const double i0 = pinned[g] ? 0.0 : current(gap.from);
                GapRail& n = next[g];
                n.high = i0 < 0;
                const bool positive = i0 > 0;
                // The current under the rail, to where the last pass held it,
                // and on from there as the rail would have driven it.
                const double end = std::min(rails[g].heldFrom, gap.to);
                auto railCurrent = [&](double slot) {
                    if (slot <= end) return current(slot);
                    const std::size_t k = state.SegmentAt(seconds(end - 1e-9 * (end - gap.from)));
                    double t = seconds(slot);
                    if (t < state.SegmentStart(k)) t += model.periodSeconds;
                    return legSign * state.AlternatingIn(k, t);
                };
                auto crossed = [&](double slot) { return i0 == 0 || (railCurrent(slot) > 0) != positive; };
                double lo = gap.from, hi = gap.to;
                if (crossed(end)) {
                    hi = end;
                } else if (!(end < gap.to && crossed(gap.to))) {
                    hi = -1;  // the current keeps its sign through the gap
                }
                if (hi >= 0 && i0 != 0) {
                    for (int step = 0; step < 60 && hi - lo > 1e-15 * period; ++step) {
                        const double m = (lo + hi) / 2;
                        (crossed(m) ? hi : lo) = m;
                    }
                    n.heldFrom = (lo + hi) / 2;
                } else if (i0 == 0) {
                    n.heldFrom = gap.from;
                }
                if (n.heldFrom < gap.to) n.heldLevel = heldLevel(switched, (n.heldFrom + gap.to) / 2);
                const double was = rails[g].heldFrom < gap.to ? rails[g].heldFrom : gap.to;
                const double now = n.heldFrom < gap.to ? n.heldFrom : gap.to;
                moved = std::max(moved, std::fabs(now - was));
                if (now < gap.to && was < gap.to) {
                    moved = std::max(moved, std::fabs(n.heldLevel - rails[g].heldLevel) * (gap.to - now));
                }
                return moved;
            };
            const double moved = MostOver(gaps.size(), railOf, runner);
            const std::vector<char> nextShape = shape(next);
            const std::size_t unsettled = static_cast<std::size_t>(std::inner_product(
                nextShape.begin(), nextShape.end(), seen.back().begin(), std::ptrdiff_t{0}, std::plus<>(),
                [](char x, char y) { return x != y ? 1 : 0; }));
            if (unsettled < bestUnsettled) {
                bestUnsettled = unsettled;
                best = rails;
            }
            const bool sameShape = nextShape == seen.back();
            rails = std::move(next);
            // Held currents settle as a fixed point: to a millionth of the dead time.
            if (sameShape && moved <= 1e-6 * share) break;
            if (!sameShape && std::find(seen.begin(), seen.end(), nextShape) != seen.end()) {
                if (pinnings < 8) {
                    ++pinnings;
                    for (std::size_t g = 0; g < gaps.size(); ++g) {
                        if (nextShape[g] != seen.back()[g]) pinned[g] = true;
                    }
                    seen = {nextShape};
                    continue;
                }
                solution.cycle = true;
                solution.converged = false;
                break;
            }
            if (passes == maxPasses) {
                solution.converged = false;
                break;
            }
            seen.push_back(nextShape);
        }
        if (!solution.converged) {
            rails = best;
            solution.unsettledGaps = static_cast<int>(bestUnsettled);
        }
        };
        iterate(200);
        {
            // The passes can settle on rails the circuit does not keep, or
            // swing. The circuit itself, run forward from there, settles (its
            // periods repeat: a periodic steady state); where it does not
            // within the budget, the passes' fixed point stands, or they
            // have a last try. Not where one table serves three legs: there
            // the passes can settle where the circuit carries no such current.
            const SwitchedLeg switched(command, gaps, rails);
            const SteadyState state(*load, SegmentsOf(model.output, switched, slots, slotSeconds, runner),
                                    model.periodSeconds, runner);
            const GapRelaxation relaxed = RelaxGaps(command, gaps, rails, model.output, *load, slotSeconds, legSign,
                                                    state.StateAt(seconds(gaps.front().from)), runForwardGaps);
            solution.relaxedPeriods = relaxed.periods;
            if (relaxed.settled) {
                rails = relaxed.rails;
                solution.converged = true;
                solution.cycle = false;
                solution.unsettledGaps = 0;
            } else if (model.lineToLine) {
                throw DeadTimeUnsettled(ThreeLegsUnsettled(relaxed.periods));
            } else if (!solution.converged) {
                rails = relaxed.rails;
                iterate(20);
            }
        }
        if (!solution.converged) {
            throw DeadTimeUnsettled("the bridge's steady state with this dead time did not settle (" +
                                    std::to_string(solution.passes) + " passes, " +
                                    std::to_string(solution.relaxedPeriods) +
                                    " periods run forward): no figure is given");
        }
        for (std::size_t g = 0; g < gaps.size(); ++g) {
            if (rails[g].heldFrom < gaps[g].to) solution.crossingGapsUs.push_back(Clean(seconds(gaps[g].from) * 1e6));
        }
    }
    for (std::size_t g = 0; g < gaps.size(); ++g) {
        if (rails[g].high != firstOrder[g]) ++solution.againstFundamental;
    }
    const SwitchedLeg moved(command, gaps, rails);
    std::vector<VoltageHarmonic> phasors;
    // Edges moved by a current out of phase with the voltage break the
    // leg's symmetry about the quarter period: every slot counts.
    LegsModel unmirrored = model;
    unmirrored.legMirrored = false;
    ReportFigures r = LegsPass(unmirrored, moved, highestOrder, 0, sketch, load, &phasors, runner);
    if (solution.model != "exact" && load && load->henry > 0) {
        // The gaps in which the current, as solved, changed sign: there the
        // rail held for the whole gap is the first-order model's limit.
        const SteadyState state(*load, SegmentsOf(model.output, moved, slots, slotSeconds, runner),
                                model.periodSeconds, runner);
        for (const DeadGap& g : gaps) {
            const double from = legSign * state.Current(seconds(g.from)), to = legSign * state.Current(seconds(g.to));
            if ((from < 0) != (to < 0)) solution.crossingGapsUs.push_back(Clean(seconds(g.from) * 1e6));
        }
    }
    WithDeadTime(r, plain, phasors, plainPhasors, solution, ShorterGaps(leg, slots, share));
    if (solution.model != "exact" && FirstOrderBreaks(model, leg, highestOrder, deadTimeUs, load, runner, gaps, share, r)) {
        r.warnings.push_back(ReportWarning::FirstOrderDeadTimeBreaks);
    }
    return r;
}

namespace {

ReportFigures LegsPass(const LegsModel& model, const LegSource& leg, int highestOrder,
                       double deadTimeUs, LegsSketch* sketch, const Load* load,
                       std::vector<VoltageHarmonic>* outputPhasors, const ParallelRunner* runner) {
    const int slots = model.slots;
    const TableInputs& in = model.inputs;
    const int wanted = highestOrder != 0 ? highestOrder : 4 * std::max<int>(in.pulses, 0) + 1;
    const int highest = std::clamp(wanted, 3, TableReport::MaxOrderFor(in.pulses));
    const int sources = std::max(model.sources, 1);
    std::vector<LegSpectrum> spectra;
    for (int p = 0; p < sources; ++p) spectra.push_back({EdgeSpectrum(highest, runner), EdgeSpectrum(highest, runner)});
    const int half = slots / 2;

    // The copies of the leg that any voltage uses repeat every `step` slots:
    // the slots are read in groups j, j + step, ... so each is read once.
    const LegVoltage* voltages[3] = {&model.output, &model.pole,
                                     model.lineToLine ? &*model.lineToLine : nullptr};
    int step = slots;
    for (const LegVoltage* v : voltages) {
        if (!v) continue;
        for (const LegTerm& t : v->terms) step = std::gcd(step, ((t.delaySlots % slots) + slots) % slots);
    }
    const int group = slots / step;

    const double slotSeconds = model.periodSeconds / slots;
    const double slotUs = slotSeconds * 1e6;
    const double toAngle = 2 * std::numbers::pi / slots;
    std::vector<bool> seen(static_cast<std::size_t>(std::nearbyint(slotUs)) + 2, false);
    int minUs = 0, maxUs = 0, zeroCount = 0, clippedCount = 0, shorter = 0;
    double maxDuty = 0, legOn = 0, unroundedUs = 0;
    std::int64_t tableUs = 0, demandedUs = 0;
    double outputSquares = 0, lineSquares = 0;
    // The output over one period, for an R-L load's exact current.
    const bool keepSegments = load != nullptr;
    std::vector<std::pair<int, Segment>> slotSegments;  // with the slot each piece is in

    if (sketch) {
        *sketch = LegsSketch{};
        sketch->everySlot = slots <= LegsSketch::MaxSlots;
        if (!sketch->everySlot) sketch->outputColumns.assign(LegsSketch::Columns, 0.0);
        sketch->dutyColumns.assign(LegsSketch::DutyColumns, 0.0);
        sketch->referenceDuty = model.referenceDuty;
        for (const auto& [name, delay] : model.legs) {
            sketch->legs.emplace_back(name, static_cast<double>(delay) / slots);
        }
    }
    // Spreads value over the columns that slot k's [from, to) overlaps, as
    // a mean per column.
    auto spread = [slots](std::vector<double>& columns, int k, double from, double to, double value) {
        const double perSlot = static_cast<double>(columns.size()) / slots;
        const double a = (k + from) * perSlot, b = (k + to) * perSlot;
        const int last = static_cast<int>(columns.size()) - 1;
        for (int c = std::clamp(static_cast<int>(std::floor(a)), 0, last);
             c <= std::clamp(static_cast<int>(std::floor(b)), 0, last); ++c) {
            const double overlap = std::min<double>(b, c + 1) - std::max<double>(a, c);
            if (overlap > 0) columns[static_cast<std::size_t>(c)] += value * overlap;
        }
    };

    // read[p * group + g]: slot j + g step of source p.
    std::vector<std::vector<LegInterval>> read(static_cast<std::size_t>(sources * group));
    std::vector<double> sourceOn(static_cast<std::size_t>(sources), 0.0);
    std::vector<const std::vector<LegInterval>*> copies;
    std::vector<double> cuts;
    for (int j = 0; j < step; ++j) {
        for (int g = 0; g < group; ++g) {
            const int k = j + g * step;
            // The legs with patterns of their own add their edges alone.
            for (int p = 1; p < sources; ++p) {
                std::vector<LegInterval>& own = read[static_cast<std::size_t>(p * group + g)];
                leg.PulsesOf(p, k, own);
                // Every table is judged: a leg of its own clips where leg A does not.
                if (!own.empty() && own.front().clipped) ++clippedCount;
                for (const LegInterval& o : own) {
                    if (!(o.off > o.on)) continue;
                    sourceOn[static_cast<std::size_t>(p)] += (o.off - o.on) * o.height;
                    spectra[static_cast<std::size_t>(p)].single.AddPulse((k + o.on) * toAngle, (k + o.off) * toAngle,
                                                                         o.height);
                }
            }
            std::vector<LegInterval>& pulses = read[static_cast<std::size_t>(g)];
            leg.Pulses(k, pulses);
            const LegInterval s = pulses.empty() ? LegInterval{} : pulses.front();
            double on = 0;
            double level = 0;  // the leg's mean over the slot
            for (const LegInterval& p : pulses) {
                on += std::max(p.off - p.on, 0.0);
                level += std::max(p.off - p.on, 0.0) * p.height;
            }
            const double us = on * slotUs;
            const int rounded = static_cast<int>(std::nearbyint(us));
            if (k == 0) minUs = maxUs = rounded;
            minUs = std::min(minUs, rounded);
            maxUs = std::max(maxUs, rounded);
            if (rounded == 0) ++zeroCount;
            if (s.clipped) ++clippedCount;
            if (us > 0 && us < deadTimeUs) ++shorter;
            if (static_cast<std::size_t>(rounded) < seen.size()) seen[static_cast<std::size_t>(rounded)] = true;
            maxDuty = std::max(maxDuty, on);
            legOn += level;
            unroundedUs += us;
            tableUs += rounded;
            // |w| as the classic table counts it: what clipping took off at either rail shows.
            const double asked = std::isnan(s.demanded) ? on : s.demanded;
            demandedUs += std::llabs(static_cast<long long>(std::nearbyint(asked * slotUs)));
            const int mirror = ((half - 1 - k) % slots + slots) % slots;
            for (const LegInterval& p : pulses) {
                if (!(p.off > p.on)) continue;
                if (!model.legMirrored || mirror == k) {
                    spectra.front().single.AddPulse((k + p.on) * toAngle, (k + p.off) * toAngle, p.height);
                } else if (k < mirror) {
                    spectra.front().paired.AddPulse((k + p.on) * toAngle, (k + p.off) * toAngle, p.height);
                }
            }
            if (sketch) spread(sketch->dutyColumns, k, 0, 1, level);
        }
        // Each slot of the group as every voltage sees it.
        for (int g = 0; g < group; ++g) {
            const int k = j + g * step;
            auto copiesFor = [&](const LegVoltage& v) {
                copies.resize(v.terms.size());
                for (std::size_t t = 0; t < v.terms.size(); ++t) {
                    const int back = (((v.terms[t].delaySlots % slots) + slots) % slots) / step;
                    copies[t] = &read[static_cast<std::size_t>(v.terms[t].source * group +
                                                              ((g - back) % group + group) % group)];
                }
                return copies.data();
            };
            Levels(model.output, copiesFor(model.output), cuts, [&](double from, double to, double level) {
                outputSquares += level * level * (to - from);
                if (keepSegments) slotSegments.push_back({k, {(k + from) * slotSeconds, level}});
                if (!sketch || level == 0) return;
                if (sketch->everySlot) {
                    sketch->segments.push_back({(k + from) * slotSeconds, (k + to) * slotSeconds, level});
                } else {
                    spread(sketch->outputColumns, k, from, to, level);
                }
                sketch->levelMaxV = std::max(sketch->levelMaxV, std::fabs(level));
            });
            if (model.lineToLine) {
                Levels(*model.lineToLine, copiesFor(*model.lineToLine), cuts,
                       [&](double from, double to, double level) { lineSquares += level * level * (to - from); });
            }
        }
    }
    std::vector<double> legMeans;
    for (int p = 0; p < sources; ++p) {
        spectra[static_cast<std::size_t>(p)].single.Finish();
        spectra[static_cast<std::size_t>(p)].paired.Finish();
        legMeans.push_back((p == 0 ? legOn : sourceOn[static_cast<std::size_t>(p)]) / slots);
    }

    ReportFigures r;
    r.inputs = in;
    r.modulation = model.modulation;
    r.modulationIndex = model.modulation.index;
    r.periodUs = Finite(model.periodSeconds * 1e6);
    r.slotUs = Finite(slotUs);
    r.switchingHz = static_cast<double>(slots) / model.periodSeconds;
    r.highestOrder = spectra.front().HighestOrder();

    r.widths.minUs = minUs;
    r.widths.maxUs = maxUs;
    r.widths.zeroCount = zeroCount;
    r.widths.clippedCount = clippedCount;
    r.widths.maxDuty = Clean(maxDuty);
    r.widths.distinctCount = static_cast<int>(std::count(seen.begin(), seen.end(), true));
    r.area.tableUs = tableUs;
    r.area.demandedUs = static_cast<double>(demandedUs);
    r.area.unroundedUs = Clean(unroundedUs);
    r.area.exactUs = Finite(model.exactOnSeconds * 1e6);
    if (r.area.exactUs && *r.area.exactUs > 0) {
        r.area.errorPercent = Clean((static_cast<double>(tableUs) - *r.area.exactUs) / *r.area.exactUs * 100);
    }

    const VoltageFigures out =
        VoltageOf(model.output, spectra, slots, legMeans, outputSquares / slots, outputPhasors);
    r.fundamental.amplitudeV = out.amplitudeV;
    r.fundamental.phaseDeg = out.phaseDeg;
    if (out.phaseDeg && in.usin != 0) {
        r.fundamental.ratioToUsin = out.amplitudeV / std::fabs(static_cast<double>(in.usin));
    }
    r.everyOrder = out.everyOrder;
    r.harmonics = out.harmonics;
    r.thdPercent = out.thdPercent;
    r.thdBandwidthPercent = out.thdBandwidthPercent;
    r.wthdPercent = out.wthdPercent;
    r.pole = VoltageOf(model.pole, spectra, slots, legMeans, -1);
    if (model.lineToLine) {
        r.lineToLine = VoltageOf(*model.lineToLine, spectra, slots, legMeans, lineSquares / slots);
    }

    if (load) {
        // Without a fundamental (Usin = 0) the ripple is still there.
        // The slots were read in groups: the pieces in time order, by slot
        // and then as made. Two edges a rounding apart give pieces whose
        // starts in seconds are equal; sorted by the start, the long one
        // could land first and vanish.
        std::stable_sort(slotSegments.begin(), slotSegments.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Segment> segments;
        segments.reserve(slotSegments.size());
        for (const auto& [slot, piece] : slotSegments) segments.push_back(piece);
        std::vector<VoltageHarmonic> voltage = *outputPhasors;
        // A fundamental below the rounding of the levels is none: no phase, no THD.
        if (!out.phaseDeg) voltage.front().phasor = 0;
        r.current = CurrentOf(*load, model.periodSeconds, voltage, segments, TableReport::CurrentColumns, runner);
    }
    for (int n = 3; n <= TableReport::DeadTimeOrder; n += 2) {
        // No edge moved here: the dead time's differences are 0.
        r.deadTimeHarmonics.push_back({n, 0.0, out.phaseDeg ? std::optional<double>(0.0) : std::nullopt});
    }
    r.deadTimeUs = Clean(deadTimeUs);
    r.shorterPulses = shorter;
    if (clippedCount > 0) r.warnings.push_back(ReportWarning::Overmodulation);
    if (!model.tableSymmetric) r.warnings.push_back(ReportWarning::TableNotSymmetric);
    if (shorter > 0) r.warnings.push_back(ReportWarning::PulsesShorterThanDeadTime);
    if (r.widths.distinctCount < 10) r.warnings.push_back(ReportWarning::LowResolution);
    return r;
}

}  // namespace

}  // namespace tesmora
