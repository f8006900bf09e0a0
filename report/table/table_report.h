#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "flashed_values.h"
#include "generate_tables.h"
#include "load_current.h"
#include "odd_harmonics.h"
#include "pulse_runs.h"
#include "pulse_train_sketch.h"
#include "report_figures.h"
#include "report_settings.h"

namespace tesmora {

// What a table does to the inverter's output (see output_pulse.h), worked
// out while the run produces the widths: nothing per pulse is kept, except
// the edges of one period when a load's current ripple is asked for.
//
// The output is made of the pulses as delivered: the table's widths, or the
// firmware's values when given (FlashedValues), clipped to the slot, then
// shortened by the dead time: the switch that turns on waits for it, so each
// pulse starts the dead time later and a pulse no longer than it is lost.
class TableReport : public PulseObserver {
public:
    // highestOrder 0: 4N + 1. Either way it is held to 3 ... MaxOrderFor(N),
    // and an even one becomes the odd order below it.
    TableReport(int highestOrder, double deadTimeUs, bool edgeAligned = false);
    // flashed, if given, must outlive the report.
    explicit TableReport(const ReportSettings& settings, FlashedValues* flashed = nullptr);

    // Every carrier group in the band at any N: the larger of 2001 and 4N + 1.
    static constexpr int MaxOrder = 2001;
    static constexpr int MaxOrderFor(int pulses) { return pulses > (MaxOrder - 1) / 4 ? 4 * pulses + 1 : MaxOrder; }
    // The differences the dead time makes are shown up to this order.
    static constexpr int DeadTimeOrder = 11;
    // The current over one period is kept for drawing in this many parts.
    static constexpr int CurrentColumns = 800;

    // The sketch, if given, is fed the pulses as delivered.
    void AttachSketch(PulseTrainSketch* sketch) { sketch_ = sketch; }

    void Start(const TableInputs& inputs) override;
    void Pulse(std::int16_t i, double seconds, std::int16_t width) override;

    // The figures of the run so far; call after a successful run.
    ReportFigures Figures() const;

private:
    struct Placed {
        double start = 0;
        double width = 0;
        double height = 0;
        bool clipped = false;
    };
    Placed Place(int i, double widthSeconds, double sign, double slot, bool centred) const;
    void AddTo(OddHarmonics& harmonics, const Placed& pulse, double toAngle) const;

    ReportSettings settings_;
    FlashedValues* flashed_ = nullptr;
    bool useFlashed_ = false;  // flashed values with a usable slot
    PulseTrainSketch* sketch_ = nullptr;
    TableInputs inputs_;
    double period_ = 0;     // as played back
    double slot_ = 0;
    double deadTime_ = 0;   // seconds
    bool madeDeadTime_ = false;  // deadTime_ is what the target's dead-time code makes
    std::unique_ptr<OddHarmonics> harmonics_;
    // Few orders of the same output without the dead time, and (with the
    // firmware's values) rounded without the limits, and exact.
    std::unique_ptr<OddHarmonics> withDeadTime_;
    std::unique_ptr<OddHarmonics> withoutDeadTime_;
    std::unique_ptr<OddHarmonics> rounded_;
    std::unique_ptr<OddHarmonics> limited_;  // a target's values before it plays them
    std::unique_ptr<OddHarmonics> exact_;
    // The pulses go into those through runs (the exact widths are all different).
    mutable std::optional<PulseRuns> runs_;
    mutable std::optional<PulseRuns> withDeadTimeRuns_;
    mutable std::optional<PulseRuns> withoutDeadTimeRuns_;
    mutable std::optional<PulseRuns> roundedRuns_;
    mutable std::optional<PulseRuns> limitedRuns_;
    std::vector<Segment> edges_;  // first half period, with --load
    int pulses_ = 0;
    int minUs_ = 0;
    int maxUs_ = 0;
    int zeroCount_ = 0;
    int clippedCount_ = 0;
    int shorterPulses_ = 0;
    int shorterGaps_ = 0;
    int capped_ = 0;
    int zeroed_ = 0;
    int inexact_ = 0;
    int deadTimeClipped_ = 0;
    double largestErrorSeconds_ = 0;
    int largestMagnitudeUs_ = 0;
    std::bitset<65536> seen_;  // every 16-bit width: constant memory
    double demandedUs_ = 0;   // before the clipping to the slot
    double deliveredUs_ = 0;
    double unroundedSeconds_ = 0;
    double onSeconds_ = 0;  // as delivered, for the RMS
};

}  // namespace tesmora
