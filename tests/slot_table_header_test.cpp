// The header of a table of slots: values from on-times in us or counts, the
// limits, the type, and the defines that tell firmware how to unfold it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "header_plan.h"
#include "slot_table_header.h"

namespace {

using tesmora::HeaderError;
using tesmora::SlotTableHeader;
using tesmora::SlotTableLayout;

// Four slots of 100 us (50 Hz, N = 100), on-times chosen by the test.
SlotTableLayout Layout(std::vector<double> onUs, int valuesPerSlot) {
    SlotTableLayout layout;
    layout.options.path = "t.h";
    layout.texts = {"50", "100", "300", "220"};
    layout.inputs.frequency = 50;
    layout.inputs.pulses = 100;
    layout.inputs.udc = 300;
    layout.inputs.usin = 220;
    layout.slots = static_cast<int>(onUs.size()) / valuesPerSlot;
    layout.valuesPerSlot = valuesPerSlot;
    layout.slotSeconds = 100e-6;
    layout.arguments = {"--modulation", "unipolar"};
    layout.description = {"Legs:     a test"};
    layout.defines = {{"LEG_B_OFFSET", 2}};
    layout.seconds = [onUs, valuesPerSlot](int slot, int value) {
        return onUs[static_cast<std::size_t>(slot * valuesPerSlot + value)] * 1e-6;
    };
    return layout;
}

TEST(SlotTableHeader, MicrosecondsRoundHalfToEven) {
    const SlotTableHeader header(Layout({0.5, 1.5, 2.5, 99.7}, 1));
    EXPECT_EQ(header.Value(0, 0), 0);
    EXPECT_EQ(header.Value(1, 0), 2);
    EXPECT_EQ(header.Value(2, 0), 2);
    EXPECT_EQ(header.Value(3, 0), 100);
    const std::string text = header.Text("t.h");
    EXPECT_NE(text.find("#define SPWMTABLE_LENGTH 4\n"), std::string::npos);
    EXPECT_NE(text.find("#define SPWMTABLE_SLOTS 4\n"), std::string::npos);
    EXPECT_NE(text.find("#define SPWMTABLE_VALUES_PER_SLOT 1\n"), std::string::npos);
    EXPECT_NE(text.find("#define SPWMTABLE_LEG_B_OFFSET 2\n"), std::string::npos);
    EXPECT_NE(text.find("static const uint8_t SPWMTABLE[SPWMTABLE_LENGTH] = {\n"), std::string::npos);
    EXPECT_NE(text.find("0x00, 0x02, 0x02, 0x64\n};"), std::string::npos);
    EXPECT_NE(text.find("--header t.h --modulation unipolar 50 100 300 220"), std::string::npos);
    EXPECT_EQ(text.find("_TOP"), std::string::npos);
}

TEST(SlotTableHeader, HalvesOfACentredSlotCountOneTickEach) {
    SlotTableLayout layout = Layout({10, 20, 50, 0.0125}, 2);
    layout.options.timerClockHz = 72e6;
    layout.options.centerAligned = true;
    const SlotTableHeader header(layout);
    // TOP: 100 us at 72 MHz, halved for up-down counting.
    EXPECT_EQ(header.Top(), 3600);
    EXPECT_EQ(header.Value(0, 0), 720);   // 10 us * 72 MHz
    EXPECT_EQ(header.Value(0, 1), 1440);
    EXPECT_EQ(header.Value(1, 0), 3600);  // a whole half
    EXPECT_EQ(header.Value(1, 1), 1);     // 0.9 ticks
    EXPECT_EQ(header.Warnings().size(), 1u);  // the half that is TOP
}

TEST(SlotTableHeader, LimitsCapValuesAndZeroShortSlots) {
    SlotTableLayout layout = Layout({10, 20, 48, 49, 1, 0.5}, 2);
    layout.options.maxDuty = 0.9;   // at most 45 us of a 50 us half
    layout.options.minPulseUs = 2;  // a slot on for less than 2 us is off
    const SlotTableHeader header(layout);
    EXPECT_EQ(header.Value(0, 0), 10);
    EXPECT_EQ(header.Value(1, 0), 45);
    EXPECT_EQ(header.Value(1, 1), 45);
    EXPECT_EQ(header.Value(2, 0), 0);  // 1.5 us in all
    EXPECT_EQ(header.Value(2, 1), 0);
    const std::string text = header.Text("t.h");
    EXPECT_NE(text.find("--max-duty 0.9: at most 45, 2 values cut down"), std::string::npos);
    EXPECT_NE(text.find("--min-pulse 2 us: 1 slot made 0"), std::string::npos);
}

TEST(SlotTableHeader, ATypeTooSmallNamesTheFirstValue) {
    SlotTableLayout layout = Layout({10, 300, 20, 400}, 1);
    layout.options.type = "uint8_t";
    try {
        SlotTableHeader header(layout);
        FAIL() << "no error";
    } catch (const HeaderError& error) {
        EXPECT_EQ(std::string(error.what()), "SPWMTABLE[1] = 300 (slot 1) does not fit in uint8_t (0 to 255)");
    }
    layout.options.type = "auto";
    EXPECT_NE(SlotTableHeader(layout).Text("t.h").find("static const uint16_t"), std::string::npos);
}

}  // namespace
