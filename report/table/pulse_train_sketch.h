#pragma once

#include <cstdint>
#include <vector>

#include "generate_tables.h"
#include "output_pulse.h"

namespace tesmora {

// The first half period of the output, kept for drawing at a bounded size:
// every pulse while there are at most Columns of them, else the on-time per
// column of the drawing, which is all a screen can show of them anyway.
class PulseTrainSketch : public PulseObserver {
public:
    static constexpr int Columns = 400;

    explicit PulseTrainSketch(bool edgeAligned = false) : edgeAligned_(edgeAligned) {}

    // As an observer of a run: the pulses of the microsecond table.
    void Start(const TableInputs& inputs) override;
    void Pulse(std::int16_t i, double seconds, std::int16_t width) override;
    // Or fed by the report with the pulses as delivered, over a period of
    // the given length (the timer's, when it differs from 1 / |f|).
    void Begin(const TableInputs& inputs, double periodSeconds);
    void Add(const OutputPulse& pulse);
    bool UsesSeconds() const override { return false; }

    const TableInputs& Inputs() const { return inputs_; }
    double PeriodSeconds() const { return period_; }
    bool HasEveryPulse() const { return inputs_.pulses <= Columns; }
    const std::vector<OutputPulse>& Pulses() const { return pulses_; }
    // Column c covers [c, c + 1) * T / (2 * Columns): the mean output there,
    // as a share of |Udc| (-1 ... 1).
    const std::vector<double>& ColumnDuty() const { return duty_; }

private:
    bool edgeAligned_;
    TableInputs inputs_;
    double period_ = 0;
    std::vector<OutputPulse> pulses_;
    std::vector<double> duty_;
};

}  // namespace tesmora
