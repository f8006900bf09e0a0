#include "table_report.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "output_pulse.h"
#include "report_figure.h"

namespace tesmora {
namespace {

// The highest odd order taken: an even H ends the band at H - 1, and the
// figures say so rather than name an order they do not hold.
int HighestOrder(int requested, int pulses) {
    const int wanted = requested != 0 ? requested : 4 * std::max(pulses, 0) + 1;
    const int order = std::clamp(wanted, 3, TableReport::MaxOrderFor(pulses));
    return order % 2 == 0 ? order - 1 : order;
}

double Sign(double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; }

// f(t) = V sin(n w t + phase) as the phasor V e^(j phase) = b_n + j a_n.
std::complex<double> Phasor(const OddHarmonics& h, int order) {
    return {h.SineCoefficient(order), h.CosineCoefficient(order)};
}

std::optional<double> PhaseDeg(std::complex<double> phasor) {
    if (std::abs(phasor) == 0) return std::nullopt;
    double phase = std::arg(phasor) * 180 / std::numbers::pi;
    // A table of one sign is symmetric about the slot centres: a phase
    // a rounding away from -180 is 180.
    if (phase < -179.999999) phase = 180;
    return Clean(phase);
}

}  // namespace

TableReport::TableReport(int highestOrder, double deadTimeUs, bool edgeAligned)
    : TableReport(ReportSettings{highestOrder, deadTimeUs, std::nullopt, edgeAligned}) {}

TableReport::TableReport(const ReportSettings& settings, FlashedValues* flashed)
    : settings_(settings),
      flashed_(flashed),
      harmonics_(std::make_unique<OddHarmonics>(HighestOrder(settings.highestOrder, 0))) {}

void TableReport::Start(const TableInputs& inputs) {
    PulseTrainSketch* sketch = sketch_;
    *this = TableReport(settings_, flashed_);
    sketch_ = sketch;
    inputs_ = inputs;
    const int band = BandFor(settings_.highestOrder, inputs.pulses, settings_.limits);
    harmonics_ = std::make_unique<OddHarmonics>(HighestOrder(band, inputs.pulses), settings_.runner);
    deadTime_ = std::max(settings_.deadTimeUs, 0.0) * 1e-6;
    if (deadTime_ > 0) {
        withDeadTime_ = std::make_unique<OddHarmonics>(DeadTimeOrder);
        withoutDeadTime_ = std::make_unique<OddHarmonics>(DeadTimeOrder);
    }
    const bool hasSlots = inputs.pulses >= 1 && inputs.frequency != 0;
    period_ = PeriodSeconds(inputs);
    slot_ = hasSlots ? SlotSeconds(inputs) : 0;
    if (flashed_ && hasSlots) {
        flashed_->Start(inputs);
        const double slot = flashed_->SlotSeconds();
        useFlashed_ = std::isfinite(slot) && slot > 0;
        if (const auto made = flashed_->DeadTimeSeconds(); made && deadTime_ > 0) {
            deadTime_ = *made;
            madeDeadTime_ = true;
        }
        if (useFlashed_) {
            slot_ = slot;
            period_ = 2.0 * inputs.pulses * slot;
            rounded_ = std::make_unique<OddHarmonics>(1);
            exact_ = std::make_unique<OddHarmonics>(1);
        }
    }
    if (sketch_) sketch_->Begin(inputs, period_);
    const double toAngle = 2 * std::numbers::pi / period_;
    runs_.emplace(*harmonics_, toAngle, slot_);
    if (withDeadTime_) {
        withDeadTimeRuns_.emplace(*withDeadTime_, toAngle, slot_);
        withoutDeadTimeRuns_.emplace(*withoutDeadTime_, toAngle, slot_);
    }
    if (rounded_) roundedRuns_.emplace(*rounded_, toAngle, slot_);
}

TableReport::Placed TableReport::Place(int i, double widthSeconds, double sign, double slot,
                                       bool centred) const {
    Placed p;
    p.clipped = widthSeconds > slot;
    p.width = p.clipped ? slot : widthSeconds;
    p.start = centred ? (i - 0.5) * slot - p.width / 2 : (i - 1) * slot;
    p.height = sign * std::abs(static_cast<double>(inputs_.udc));
    return p;
}

void TableReport::AddTo(OddHarmonics& harmonics, const Placed& p, double toAngle) const {
    harmonics.AddPulse(p.start * toAngle, (p.start + p.width) * toAngle, p.height);
}

void TableReport::Pulse(std::int16_t i, double seconds, std::int16_t width) {
    if (pulses_ == 0 || width < minUs_) minUs_ = width;
    if (pulses_ == 0 || width > maxUs_) maxUs_ = width;
    ++pulses_;
    const int magnitude = std::abs(static_cast<int>(width));
    largestMagnitudeUs_ = std::max(largestMagnitudeUs_, magnitude);
    if (width == 0) ++zeroCount_;
    seen_.set(static_cast<std::uint16_t>(width));
    unroundedSeconds_ += std::abs(seconds);
    if (std::abs(static_cast<double>(width)) * 1e-6 > SlotSeconds(inputs_)) ++clippedCount_;

    // The pulse before the dead time: from the table, or from the firmware's values.
    Placed pulse;
    double demandedUs = magnitude;
    if (useFlashed_) {
        const FlashedValue v = flashed_->Of(seconds, width);
        const double unit = flashed_->UnitSeconds();
        // The timer's counting, which the alignment follows with a timer clock.
        const bool centred = flashed_->Centred() && !settings_.edgeAligned;
        capped_ += v.capped;
        zeroed_ += v.zeroed;
        inexact_ += v.inexact;
        deadTimeClipped_ += v.deadTimeClipped;
        largestErrorSeconds_ =
            std::max(largestErrorSeconds_, std::abs(v.rounded - v.exact) * unit);
        pulse = Place(i, std::abs(v.delivered) * unit, Sign(v.delivered), slot_, centred);
        demandedUs = std::abs(v.delivered) * unit * 1e6;
        const Placed rounded = Place(i, std::abs(v.rounded) * unit, Sign(v.rounded), slot_, centred);
        roundedRuns_->Add(i, rounded.start, rounded.width, rounded.height);
        if (v.limited) {
            if (!limitedRuns_) {
                limited_ = std::make_unique<OddHarmonics>(1);
                limitedRuns_.emplace(*limited_, 2 * std::numbers::pi / period_, slot_);
            }
            const Placed limited = Place(i, std::abs(*v.limited) * unit, Sign(*v.limited), slot_, centred);
            limitedRuns_->Add(i, limited.start, limited.width, limited.height);
        }
        const double asked = SlotSeconds(inputs_);
        AddTo(*exact_, Place(i, std::abs(seconds), Sign(seconds), asked, centred),
              2 * std::numbers::pi / PeriodSeconds(inputs_));
    } else {
        const OutputPulse p = PulseInSlot(inputs_, i, width, settings_.edgeAligned);
        pulse = Placed{p.startSeconds, p.widthSeconds, p.height, p.clipped};
    }
    // In microseconds all along, so that whole widths add up exactly.
    demandedUs_ += demandedUs;
    if (pulse.height != 0) deliveredUs_ += std::min(demandedUs, slot_ * 1e6);
    if (pulse.height != 0 && pulse.width < deadTime_) ++shorterPulses_;
    if (deadTime_ > 0 && slot_ - (pulse.height != 0 ? pulse.width : 0) < deadTime_) ++shorterGaps_;

    if (deadTime_ > 0) {
        withoutDeadTimeRuns_->Add(i, pulse.start, pulse.width, pulse.height);
        // The switch that turns on waits for the dead time; turning off is at once.
        const double kept = std::max(pulse.width - deadTime_, 0.0);
        pulse.start += pulse.width - kept;
        pulse.width = kept;
    }
    if (pulse.width <= 0) pulse.height = 0;
    if (deadTime_ > 0) withDeadTimeRuns_->Add(i, pulse.start, pulse.width, pulse.height);
    runs_->Add(i, pulse.start, pulse.width, pulse.height);
    onSeconds_ += pulse.height != 0 ? pulse.width : 0.0;
    if (sketch_) sketch_->Add(OutputPulse{pulse.start, pulse.width, pulse.height, pulse.clipped});
    if (settings_.load && pulse.height != 0) {
        edges_.push_back({pulse.start, pulse.height});
        edges_.push_back({pulse.start + pulse.width, 0.0});
    }
}

ReportFigures TableReport::Figures() const {
    ReportFigures r;
    const TableInputs& in = inputs_;
    r.inputs = in;
    const double period = PeriodSeconds(in);
    const bool hasSlots = in.pulses >= 1 && in.frequency != 0;
    r.modulationIndex = Finite(static_cast<double>(in.usin) / in.udc);
    r.periodUs = Finite(period * 1e6);
    if (hasSlots) {
        r.slotUs = Finite(SlotSeconds(in) * 1e6);
        r.switchingHz = 2.0 * in.pulses * std::abs(static_cast<double>(in.frequency));
    }

    if (pulses_ > 0) {
        r.widths.minUs = minUs_;
        r.widths.maxUs = maxUs_;
        r.widths.maxDuty = Finite(largestMagnitudeUs_ / (SlotSeconds(in) * 1e6));
    }
    r.widths.zeroCount = zeroCount_;
    r.widths.clippedCount = clippedCount_;
    r.widths.distinctCount = static_cast<int>(seen_.count());

    r.area.tableUs = Clean(deliveredUs_);
    r.area.demandedUs = Clean(demandedUs_);
    r.area.unroundedUs = Clean(unroundedSeconds_ * 1e6);
    if (r.modulationIndex) {
        r.area.exactUs = Finite(std::abs(*r.modulationIndex) * period / std::numbers::pi * 1e6);
    }
    if (r.area.exactUs && *r.area.exactUs > 0) {
        r.area.errorPercent = Clean((r.area.tableUs - *r.area.exactUs) / *r.area.exactUs * 100);
    }

    for (auto* runs : {&runs_, &withDeadTimeRuns_, &withoutDeadTimeRuns_, &roundedRuns_, &limitedRuns_}) {
        if (*runs) (*runs)->Flush();
    }
    OddHarmonics* h = harmonics_.get();
    h->Finish();
    r.highestOrder = h->HighestOrder();
    const double v1 = h->Amplitude(1);
    r.fundamental.amplitudeV = Clean(v1);
    const bool hasFundamental = v1 > 0;
    if (hasFundamental) {
        if (in.usin != 0) r.fundamental.ratioToUsin = v1 / std::abs(static_cast<double>(in.usin));
        r.fundamental.phaseDeg = PhaseDeg(Phasor(*h, 1));
    }

    double squares = 0;
    double weighted = 0;
    for (int n = 3; n <= r.highestOrder; n += 2) {
        const double vn = h->Amplitude(n);
        squares += vn * vn;
        weighted += (vn / n) * (vn / n);
        HarmonicFigure figure{n, Clean(vn), std::nullopt};
        if (hasFundamental) figure.percentOfFundamental = Clean(vn / v1 * 100);
        r.harmonics.push_back(figure);
    }
    if (hasFundamental) {
        // RMS^2 = (2 / T) * Udc^2 * (on-time of one half), and the
        // fundamental's share of it is V1^2 / 2.
        const double udc = static_cast<double>(in.udc);
        const double meanSquare = 2.0 / period_ * udc * udc * onSeconds_;
        const double ratio = 2.0 * meanSquare / (v1 * v1) - 1.0;
        r.thdPercent = Clean(std::sqrt(std::max(ratio, 0.0)) * 100);
        r.thdBandwidthPercent = Clean(std::sqrt(squares) / v1 * 100);
        r.wthdPercent = Clean(std::sqrt(weighted) / v1 * 100);
    }

    // The dead time the timer's code makes where it has one, else as asked.
    r.deadTimeUs = Clean(madeDeadTime_ ? deadTime_ * 1e6 : settings_.deadTimeUs);  // --dead-time -0
    r.shorterPulses = shorterPulses_;
    r.shorterGaps = shorterGaps_;
    for (int n = 3; !withDeadTime_ && n <= DeadTimeOrder; n += 2) {
        // No dead time: it changes nothing.
        HarmonicFigure figure{n, 0.0, std::nullopt};
        if (hasFundamental) figure.percentOfFundamental = 0.0;
        r.deadTimeHarmonics.push_back(figure);
    }
    if (withDeadTime_) {
        withDeadTime_->Finish();
        withoutDeadTime_->Finish();
        r.deadTimeFundamentalChangeV =
            Clean(withDeadTime_->Amplitude(1) - withoutDeadTime_->Amplitude(1));
        for (int n = 3; n <= DeadTimeOrder; n += 2) {
            const double vn = std::abs(Phasor(*withDeadTime_, n) - Phasor(*withoutDeadTime_, n));
            HarmonicFigure figure{n, Clean(vn), std::nullopt};
            if (hasFundamental) figure.percentOfFundamental = Clean(vn / v1 * 100);
            r.deadTimeHarmonics.push_back(figure);
        }
    }

    ReportFigures::Timer t;
    if (flashed_ && hasSlots) {
        if (const auto timer = flashed_->Timer()) {
            t.tickNs = Finite(timer->tickSeconds * 1e9);
            t.top = Finite(timer->top);
            if (timer->top > 0) {
                t.achievedSwitchingHz = Finite(timer->switchingHz);
                t.achievedOutputHz = Finite(timer->outputHz);
            }
            t.centreAligned = timer->centreAligned;
            t.autoPrescaler = timer->autoPrescaler;
            t.target = timer->target;
            t.registers = timer->registers;
        }
    }
    if (useFlashed_) {
        rounded_->Finish();
        exact_->Finish();
        t.largestWidthErrorNs = Clean(largestErrorSeconds_ * 1e9);
        t.quantizationChangeV = Clean(rounded_->Amplitude(1) - exact_->Amplitude(1));
        t.minPulseChanged = zeroed_;
        t.maxDutyChanged = capped_;
        t.inexactSlots = inexact_;
        t.deadTimeClippedSlots = deadTimeClipped_;
        const double played = withoutDeadTime_ ? withoutDeadTime_->Amplitude(1) : v1;
        if (limited_) {
            // A target's rules apart from the limits: what its timer makes
            // of the values (AVR's one-tick pulses, a fractional divider).
            limited_->Finish();
            t.limitsChangeV = Clean(limited_->Amplitude(1) - rounded_->Amplitude(1));
            t.playbackChangeV = Clean(played - limited_->Amplitude(1));
        } else {
            t.limitsChangeV = Clean(played - rounded_->Amplitude(1));
        }
        r.timer = t;
    } else if (flashed_ && hasSlots) {
        r.timer = t;  // a slot of no counts plays nothing back: the table's own figures
    }

    if (settings_.load && hasFundamental) {
        std::vector<VoltageHarmonic> voltages;
        for (int n = 1; n <= r.highestOrder; n += 2) voltages.push_back({n, Phasor(*h, n)});
        // One whole period: the second half is the first negated.
        std::vector<Segment> period;
        period.reserve(2 * edges_.size() + 1);
        period.push_back({0.0, 0.0});
        for (const double half : {0.0, 1.0}) {
            for (const Segment& e : edges_) {
                period.push_back({e.start + half * period_ / 2, half == 0 ? e.level : -e.level});
            }
        }
        r.current = CurrentOf(*settings_.load, period_, voltages, period, CurrentColumns);
    }

    if (settings_.limits && r.current) r.limits = JudgeLimits(*settings_.limits, r.current->harmonics, r.highestOrder);
    if (clippedCount_ > 0) r.warnings.push_back(ReportWarning::Overmodulation);
    if (pulses_ > 0 && minUs_ < 0) r.warnings.push_back(ReportWarning::NegativeWidths);
    if (zeroCount_ > 0) r.warnings.push_back(ReportWarning::ZeroPulses);
    if (shorterPulses_ > 0) r.warnings.push_back(ReportWarning::PulsesShorterThanDeadTime);
    if (shorterGaps_ > 0) r.warnings.push_back(ReportWarning::GapsShorterThanDeadTime);
    if (r.widths.distinctCount < 10) r.warnings.push_back(ReportWarning::LowResolution);
    return r;
}

}  // namespace tesmora
