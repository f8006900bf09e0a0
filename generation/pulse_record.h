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

    void Start(const TableInputs& inputs) override {
        inputs_ = inputs;
        seconds_.clear();
        widths_.clear();
        const std::size_t pulses = inputs.pulses > 0 ? static_cast<std::size_t>(inputs.pulses) : 0;
        if (secondsWanted_) seconds_.reserve(pulses);
        widths_.reserve(pulses);
    }
    void Pulse(std::int16_t, double seconds, std::int16_t width) override {
        if (secondsWanted_) seconds_.push_back(seconds);
        widths_.push_back(width);
    }
    bool UsesSeconds() const override { return secondsWanted_; }

    const TableInputs& Inputs() const { return inputs_; }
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
