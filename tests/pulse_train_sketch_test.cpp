// What the plot keeps of the pulse train: every pulse of a short table, and
// for a long one the on-time of each column, none of it lost.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "generate_tables.h"
#include "pulse_train_sketch.h"
#include "report_reference.h"

namespace {

using tesmora::PulseTrainSketch;
using tesmora::testing::TableWidths;

TEST(PulseTrainSketch, KeepsEveryPulseOfAShortTable) {
    PulseTrainSketch sketch;
    tesmora::ComputePulses("50", "20", "100", "220", sketch);  // over-modulated
    ASSERT_TRUE(sketch.HasEveryPulse());
    const auto widths = TableWidths(50, 20, 100, 220);
    ASSERT_EQ(sketch.Pulses().size(), widths.size());
    const double slot = 0.02 / 40;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const auto& p = sketch.Pulses()[i];
        const double width = std::min(widths[i] * 1e-6, slot);
        EXPECT_DOUBLE_EQ(p.widthSeconds, width);
        EXPECT_EQ(p.clipped, widths[i] * 1e-6 > slot);
        EXPECT_NEAR(p.startSeconds + width / 2, (i + 0.5) * slot, 1e-15);  // centred
        EXPECT_EQ(p.height, widths[i] == 0 ? 0 : 100);
    }
}

TEST(PulseTrainSketch, ColumnsOfALongTableHoldAllItsOnTime) {
    for (const char* usin : {"220", "-220"}) {
        SCOPED_TRACE(usin);
        PulseTrainSketch sketch;
        tesmora::ComputePulses("1", "32767", "300", usin, sketch);
        ASSERT_FALSE(sketch.HasEveryPulse());
        EXPECT_TRUE(sketch.Pulses().empty());
        const auto& duty = sketch.ColumnDuty();
        ASSERT_EQ(duty.size(), static_cast<std::size_t>(PulseTrainSketch::Columns));
        const double column = 0.5 / PulseTrainSketch::Columns;  // seconds
        double kept = 0, written = 0;
        for (double d : duty) {
            EXPECT_LE(std::abs(d), 1.0 + 1e-9);
            kept += d * column;
        }
        for (int w : TableWidths(1, 32767, 300, std::atoi(usin))) written += w * 1e-6;
        EXPECT_NEAR(kept, written, 1e-9);
        // The middle of the half period is denser than its ends.
        EXPECT_GT(std::abs(duty[200]), 5 * std::abs(duty[1]));
    }
}

}  // namespace
