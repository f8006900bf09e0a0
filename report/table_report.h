#pragma once

#include <bitset>
#include <cstdint>
#include <memory>

#include "generate_tables.h"
#include "odd_harmonics.h"
#include "report_figures.h"

namespace tesmora {

// What a table does to the inverter's output (see output_pulse.h), worked
// out while the run produces the widths: nothing per pulse is kept.
class TableReport : public PulseObserver {
public:
    // highestOrder 0: 4N + 1. Either way it is held to 3 ... MaxOrder, and an
    // even one becomes the odd order below it.
    TableReport(int highestOrder, double deadTimeUs, bool edgeAligned = false);

    static constexpr int MaxOrder = 2001;

    void Start(const TableInputs& inputs) override;
    void Pulse(std::int16_t i, double seconds, std::int16_t width) override;

    // The figures of the run so far; call after a successful run.
    ReportFigures Figures() const;

private:
    int requestedOrder_;
    double deadTimeUs_;
    bool edgeAligned_;
    TableInputs inputs_;
    std::unique_ptr<OddHarmonics> harmonics_;
    int pulses_ = 0;
    int minUs_ = 0;
    int maxUs_ = 0;
    int zeroCount_ = 0;
    int clippedCount_ = 0;
    int shorterPulses_ = 0;
    int largestMagnitudeUs_ = 0;
    std::bitset<65536> seen_;  // every 16-bit width: constant memory
    std::int64_t tableUs_ = 0;
    double unroundedSeconds_ = 0;
    double onSeconds_ = 0;  // the clipped widths, for the RMS
};

}  // namespace tesmora
