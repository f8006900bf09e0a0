#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generate_tables.h"

namespace tesmora {

// Keeps the pulses of one run (N at most 32767: a few hundred kilobytes),
// so that what needs a first look at the whole table before it writes
// anything (the header's type) is made from them afterwards, and the two
// files are written from them by WriteTables, without working the widths
// out a second time.
class PulseRecord : public PulseObserver {
public:
    // secondsWanted: whether Replay's observer will read the seconds.
    explicit PulseRecord(bool secondsWanted) : secondsWanted_(secondsWanted) {}

    // The pulses of a run come in order, 1 ... N: each has its place from
    // the start.
    void Start(const TableInputs& inputs) override;
    void Pulse(std::int16_t i, double seconds, std::int16_t width) override;
    bool UsesSeconds() const override { return secondsWanted_; }

    // After Start: where pulse i (1 ... N) is kept, at [i - 1], for
    // ComputePulses to write without a call per pulse; no seconds when they
    // are not wanted.
    std::int16_t* WidthPlaces() { return widths_.data(); }
    double* SecondsPlaces() { return secondsWanted_ ? seconds_.data() : nullptr; }

    const TableInputs& Inputs() const { return inputs_; }
    // After a run that went through: every pulse's width.
    const std::vector<std::int16_t>& Widths() const { return widths_; }
    // The same Start and Pulse calls again, in order.
    void Replay(PulseObserver& observer) const;

private:
    bool secondsWanted_;
    TableInputs inputs_;
    std::vector<double> seconds_;
    std::vector<std::int16_t> widths_;
};

}  // namespace tesmora
