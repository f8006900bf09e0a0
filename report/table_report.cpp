#include "table_report.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "output_pulse.h"

namespace tesmora {
namespace {

// -0 would print as "-0" in both forms.
double Clean(double x) { return x + 0.0; }

std::optional<double> Finite(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    return Clean(x);
}

// The highest odd order taken: an even H ends the band at H - 1, and the
// figures say so rather than name an order they do not hold.
int HighestOrder(int requested, int pulses) {
    const int wanted = requested != 0 ? requested : 4 * std::max(pulses, 0) + 1;
    const int order = std::clamp(wanted, 3, TableReport::MaxOrder);
    return order % 2 == 0 ? order - 1 : order;
}

}  // namespace

TableReport::TableReport(int highestOrder, double deadTimeUs, bool edgeAligned)
    : requestedOrder_(highestOrder),
      deadTimeUs_(deadTimeUs),
      edgeAligned_(edgeAligned),
      harmonics_(std::make_unique<OddHarmonics>(HighestOrder(highestOrder, 0))) {}

void TableReport::Start(const TableInputs& inputs) {
    *this = TableReport(requestedOrder_, deadTimeUs_, edgeAligned_);
    inputs_ = inputs;
    harmonics_ = std::make_unique<OddHarmonics>(HighestOrder(requestedOrder_, inputs.pulses));
}

void TableReport::Pulse(std::int16_t i, double seconds, std::int16_t width) {
    if (pulses_ == 0 || width < minUs_) minUs_ = width;
    if (pulses_ == 0 || width > maxUs_) maxUs_ = width;
    ++pulses_;
    const int magnitude = std::abs(static_cast<int>(width));
    largestMagnitudeUs_ = std::max(largestMagnitudeUs_, magnitude);
    if (width == 0) ++zeroCount_;
    if (width != 0 && magnitude < deadTimeUs_) ++shorterPulses_;
    seen_.set(static_cast<std::uint16_t>(width));
    tableUs_ += magnitude;
    unroundedSeconds_ += std::abs(seconds);

    const OutputPulse pulse = PulseInSlot(inputs_, i, width, edgeAligned_);
    if (pulse.clipped) ++clippedCount_;
    onSeconds_ += pulse.widthSeconds;
    // Angles of the fundamental: w t with w = 2 pi |f|.
    const double toAngle = 2 * std::numbers::pi / PeriodSeconds(inputs_);
    harmonics_->AddPulse(pulse.startSeconds * toAngle,
                         (pulse.startSeconds + pulse.widthSeconds) * toAngle, pulse.height);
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

    r.area.tableUs = tableUs_;
    r.area.unroundedUs = Clean(unroundedSeconds_ * 1e6);
    if (r.modulationIndex) {
        r.area.exactUs = Finite(std::abs(*r.modulationIndex) * period / std::numbers::pi * 1e6);
    }
    if (r.area.exactUs && *r.area.exactUs > 0) {
        r.area.errorPercent = Clean((tableUs_ - *r.area.exactUs) / *r.area.exactUs * 100);
    }

    const OddHarmonics* h = harmonics_.get();
    harmonics_->Finish();
    r.highestOrder = h->HighestOrder();
    const double v1 = h->Amplitude(1);
    r.fundamental.amplitudeV = Clean(v1);
    const bool hasFundamental = v1 > 0;
    if (hasFundamental) {
        if (in.usin != 0) r.fundamental.ratioToUsin = v1 / std::abs(static_cast<double>(in.usin));
        double phase = std::atan2(h->CosineCoefficient(1), h->SineCoefficient(1)) * 180 /
                       std::numbers::pi;
        // A table of one sign is symmetric about the slot centres: a phase
        // a rounding away from -180 is 180.
        if (phase < -179.999999) phase = 180;
        r.fundamental.phaseDeg = Clean(phase);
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
        const double meanSquare = 2.0 / period * udc * udc * onSeconds_;
        const double ratio = 2.0 * meanSquare / (v1 * v1) - 1.0;
        r.thdPercent = Clean(std::sqrt(std::max(ratio, 0.0)) * 100);
        r.thdBandwidthPercent = Clean(std::sqrt(squares) / v1 * 100);
        r.wthdPercent = Clean(std::sqrt(weighted) / v1 * 100);
    }

    r.deadTimeUs = Clean(deadTimeUs_);  // --dead-time -0
    r.shorterPulses = shorterPulses_;

    if (clippedCount_ > 0) r.warnings.push_back(ReportWarning::Overmodulation);
    if (pulses_ > 0 && minUs_ < 0) r.warnings.push_back(ReportWarning::NegativeWidths);
    if (zeroCount_ > 0) r.warnings.push_back(ReportWarning::ZeroPulses);
    if (shorterPulses_ > 0) r.warnings.push_back(ReportWarning::PulsesShorterThanDeadTime);
    if (r.widths.distinctCount < 10) r.warnings.push_back(ReportWarning::LowResolution);
    return r;
}

}  // namespace tesmora
