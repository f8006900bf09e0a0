#include "legs_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <complex>
#include <numeric>
#include <numbers>

#include "edge_spectrum.h"
#include "load_current.h"
#include "table_report.h"

namespace tesmora {
namespace {

double Clean(double x) { return x + 0.0; }

std::optional<double> Finite(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    return Clean(x);
}

// The level of a voltage in each piece of one slot, from the intervals of
// the copies it is made of; calls piece(from, to, level) in order.
template <typename Piece>
void Levels(const LegVoltage& v, const LegInterval* copies, Piece piece) {
    std::array<double, 16> cuts{};
    std::size_t count = 0;
    cuts[count++] = 0;
    cuts[count++] = 1;
    for (std::size_t t = 0; t < v.terms.size() && count + 2 <= cuts.size(); ++t) {
        cuts[count++] = copies[t].on;
        cuts[count++] = copies[t].off;
    }
    std::sort(cuts.begin(), cuts.begin() + static_cast<std::ptrdiff_t>(count));
    for (std::size_t c = 0; c + 1 < count; ++c) {
        const double from = cuts[c], to = cuts[c + 1];
        if (to <= from) continue;
        const double middle = (from + to) / 2;
        double level = v.offsetV;
        for (std::size_t t = 0; t < v.terms.size(); ++t) {
            if (copies[t].on <= middle && middle < copies[t].off) level += v.terms[t].weightV;
        }
        piece(from, to, level);
    }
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

// The figures of one voltage from the leg's spectrum; meanSquare < 0: no THD.
VoltageFigures VoltageOf(const LegVoltage& v, const std::vector<LegSpectrum>& legs, int slots,
                         const std::vector<double>& legMeans, double meanSquare,
                         std::vector<VoltageHarmonic>* phasors = nullptr) {
    VoltageFigures f;
    const int highest = legs.front().HighestOrder();
    double scale = std::fabs(v.offsetV);
    for (const LegTerm& t : v.terms) scale += std::fabs(t.weightV);
    std::vector<HarmonicTerm> terms(static_cast<std::size_t>(highest) + 1);
    for (int n = 1; n <= highest; ++n) {
        std::complex<double> sum = 0;
        for (const LegTerm& t : v.terms) {
            // n L mod S in integers: a delay that is a whole share of the
            // period turns into an exact factor (1 or 0 after the sum).
            const std::int64_t turns =
                (static_cast<std::int64_t>(n) * t.delaySlots % slots + slots) % slots;
            const double phi = 2 * std::numbers::pi * static_cast<double>(turns) / slots;
            sum += t.weightV * legs[static_cast<std::size_t>(t.source)].Edges(n) *
                   (turns == 0 ? std::complex<double>(1, 0) : std::polar(1.0, phi));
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

// The leg as it really switches with a dead time (see leg_dead_time.h): a
// rising edge the dead time late while the current flows out of the leg,
// a falling edge while it flows in. The current is the leg's share of the
// load current's fundamental, sin(2 pi t / T + phase); an edge at a slot's
// boundary that the next slot continues is no edge. Counts the slots whose
// off-time is shorter than the dead time.
class DeadTimeLeg : public LegSource {
public:
    DeadTimeLeg(const LegSource& leg, int slots, double share, double phase)
        : leg_(leg), slots_(slots), share_(share), phase_(phase) {}

    LegInterval Slot(int k) const override { return Moved(leg_.Slot(k), k, phase_, true); }
    // A leg of its own: its current that many thirds (sources) of a period later.
    LegInterval SlotOf(int source, int k) const override {
        if (source == 0) return Slot(k);
        return Moved(leg_.SlotOf(source, k), k, phase_ - 2 * std::numbers::pi * source / sources_, false);
    }
    void Sources(int sources) { sources_ = sources; }
    int ShorterGaps() const { return shorterGaps_; }

private:
    LegInterval Moved(LegInterval s, int k, double phase, bool counted) const {
        if (counted && s.off - s.on < 1 && 1 - (s.off - s.on) < share_) ++shorterGaps_;
        if (!(s.off > s.on)) return s;
        auto current = [&](double at) { return std::sin(2 * std::numbers::pi * (k + at) / slots_ + phase); };
        double on = s.on, off = s.off;
        if (s.on > 0 && current(s.on) > 0) on += share_;
        if (s.off < 1 && current(s.off) < 0) off = std::min(off + share_, 1.0);
        if (!(off > on)) return LegInterval{s.on, s.on, s.clipped};
        return LegInterval{on, off, s.clipped};
    }

    const LegSource& leg_;
    int slots_;
    double share_;
    double phase_;
    int sources_ = 1;
    mutable int shorterGaps_ = 0;
};

ReportFigures LegsPass(const LegsModel& model, const LegSource& leg, int highestOrder,
                       double deadTimeUs, LegsSketch* sketch, const Load* load,
                       std::vector<VoltageHarmonic>* outputPhasors);

}  // namespace

ReportFigures LegsReport(const LegsModel& model, const LegSource& leg, int highestOrder,
                         double deadTimeUs, LegsSketch* sketch, const Load* load) {
    std::vector<VoltageHarmonic> plainPhasors;
    if (!(deadTimeUs > 0)) return LegsPass(model, leg, highestOrder, deadTimeUs, sketch, load, &plainPhasors);
    // The command first: its current's phase decides where the edges move.
    ReportFigures plain = LegsPass(model, leg, highestOrder, deadTimeUs, nullptr, nullptr, &plainPhasors);
    const double omega = 2 * std::numbers::pi / model.periodSeconds;
    std::complex<double> current = plainPhasors.front().phasor;
    if (load) current /= LoadImpedance(*load, omega);
    // Leg A (no delay) drives the output with its weight's sign.
    for (const LegTerm& t : model.output.terms) {
        if (t.source == 0 && t.delaySlots % model.slots == 0 && t.weightV < 0) current = -current;
    }
    const double share = deadTimeUs * 1e-6 / (model.periodSeconds / model.slots);
    DeadTimeLeg moved(leg, model.slots, share, std::abs(current) > 0 ? std::arg(current) : 0.0);
    moved.Sources(model.sources);
    std::vector<VoltageHarmonic> phasors;
    // Edges moved by a current out of phase with the voltage break the
    // leg's symmetry about the quarter period: every slot counts.
    LegsModel unmirrored = model;
    unmirrored.legMirrored = false;
    ReportFigures r = LegsPass(unmirrored, moved, highestOrder, 0, sketch, load, &phasors);
    // The table as written: its widths, its area and its short pulses.
    r.widths = plain.widths;
    r.area = plain.area;
    r.shorterPulses = plain.shorterPulses;
    r.shorterGaps = moved.ShorterGaps();
    r.deadTimeUs = plain.deadTimeUs;
    r.deadTimeFundamentalChangeV = Clean(r.fundamental.amplitudeV - plain.fundamental.amplitudeV);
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
        if (r.fundamental.amplitudeV > 0) figure.percentOfFundamental = Clean(vn / r.fundamental.amplitudeV * 100);
        r.deadTimeHarmonics.push_back(figure);
    }
    r.warnings = plain.warnings;
    if (r.shorterGaps > 0) {
        const auto at = std::find(r.warnings.begin(), r.warnings.end(), ReportWarning::LowResolution);
        r.warnings.insert(at, ReportWarning::GapsShorterThanDeadTime);
    }
    return r;
}

namespace {

ReportFigures LegsPass(const LegsModel& model, const LegSource& leg, int highestOrder,
                       double deadTimeUs, LegsSketch* sketch, const Load* load,
                       std::vector<VoltageHarmonic>* outputPhasors) {
    const int slots = model.slots;
    const TableInputs& in = model.inputs;
    const int wanted = highestOrder != 0 ? highestOrder : 4 * std::max<int>(in.pulses, 0) + 1;
    const int highest = std::clamp(wanted, 3, TableReport::MaxOrder);
    const int sources = std::max(model.sources, 1);
    std::vector<LegSpectrum> spectra;
    for (int p = 0; p < sources; ++p) spectra.push_back({EdgeSpectrum(highest), EdgeSpectrum(highest)});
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
    const bool keepSegments = load && load->farad <= 0;
    std::vector<Segment> segments;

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
    std::vector<LegInterval> read(static_cast<std::size_t>(sources * group));
    std::vector<double> sourceOn(static_cast<std::size_t>(sources), 0.0);
    std::vector<LegInterval> copies;
    for (int j = 0; j < step; ++j) {
        for (int g = 0; g < group; ++g) {
            const int k = j + g * step;
            // The legs with patterns of their own add their edges alone.
            for (int p = 1; p < sources; ++p) {
                const LegInterval o = leg.SlotOf(p, k);
                read[static_cast<std::size_t>(p * group + g)] = o;
                sourceOn[static_cast<std::size_t>(p)] += o.off - o.on;
                if (o.off > o.on) {
                    spectra[static_cast<std::size_t>(p)].single.AddPulse((k + o.on) * toAngle, (k + o.off) * toAngle, 1.0);
                }
            }
            const LegInterval s = leg.Slot(k);
            read[static_cast<std::size_t>(g)] = s;
            const double on = s.off - s.on;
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
            legOn += on;
            unroundedUs += us;
            tableUs += rounded;
            // |w| as the classic table counts it: what clipping took off at either rail shows.
            demandedUs += std::llabs(static_cast<long long>(std::nearbyint((std::isnan(s.demanded) ? on : s.demanded) * slotUs)));
            if (on > 0) {
                const int mirror = ((half - 1 - k) % slots + slots) % slots;
                if (!model.legMirrored || mirror == k) {
                    spectra.front().single.AddPulse((k + s.on) * toAngle, (k + s.off) * toAngle, 1.0);
                } else if (k < mirror) {
                    spectra.front().paired.AddPulse((k + s.on) * toAngle, (k + s.off) * toAngle, 1.0);
                }
            }
            if (sketch) spread(sketch->dutyColumns, k, 0, 1, on);
        }
        // Each slot of the group as every voltage sees it.
        for (int g = 0; g < group; ++g) {
            const int k = j + g * step;
            auto copiesFor = [&](const LegVoltage& v) {
                copies.resize(v.terms.size());
                for (std::size_t t = 0; t < v.terms.size(); ++t) {
                    const int back = (((v.terms[t].delaySlots % slots) + slots) % slots) / step;
                    copies[t] = read[static_cast<std::size_t>(v.terms[t].source * group +
                                                             ((g - back) % group + group) % group)];
                }
                return copies.data();
            };
            Levels(model.output, copiesFor(model.output), [&](double from, double to, double level) {
                outputSquares += level * level * (to - from);
                if (keepSegments) segments.push_back({(k + from) * slotSeconds, level});
                if (!sketch || level == 0) return;
                if (sketch->everySlot) {
                    sketch->segments.push_back({(k + from) * slotSeconds, (k + to) * slotSeconds, level});
                } else {
                    spread(sketch->outputColumns, k, from, to, level);
                }
                sketch->levelMaxV = std::max(sketch->levelMaxV, std::fabs(level));
            });
            if (model.lineToLine) {
                Levels(*model.lineToLine, copiesFor(*model.lineToLine),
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

    if (load && out.phaseDeg) {
        // The slots were read in groups: the pieces in time order.
        std::sort(segments.begin(), segments.end(),
                  [](const Segment& a, const Segment& b) { return a.start < b.start; });
        r.current = CurrentOf(*load, model.periodSeconds, *outputPhasors, segments, TableReport::CurrentColumns);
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
