// The header made from the plan's own pass over the pulses (its record and
// the values it kept) against the header of a run it watches pulse by
// pulse, whose bytes the golden headers hold; whole and in pieces.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "header_plan.h"
#include "header_writer.h"
#include "pulse_record.h"

namespace {

using tesmora::HeaderOptions;
using tesmora::HeaderWriter;
using tesmora::PlanHeader;
using tesmora::TimerTarget;
using Texts = std::array<std::string, 4>;

std::string Watched(const HeaderOptions& o, const Texts& texts) {
    HeaderWriter writer(PlanHeader(o, texts), "table.h");
    tesmora::ComputePulses(texts[0], texts[1], texts[2], texts[3], writer);
    return writer.Finish();
}

TEST(HeaderWriter, TheRecordedRouteWritesTheWatchedHeader) {
    struct Case {
        const char* what;
        Texts texts;
        HeaderOptions options;
    };
    HeaderOptions plain;
    plain.path = "table.h";
    HeaderOptions decimal = plain;
    decimal.hexadecimal = false;
    decimal.perLine = 7;
    decimal.type = "int32_t";
    HeaderOptions limited = plain;
    limited.maxDuty = 0.9;
    limited.minPulseUs = 3;
    HeaderOptions counts = plain;
    counts.timerClockHz = 72e6;
    HeaderOptions avr = plain;
    avr.timerClockHz = 16e6;
    avr.target = TimerTarget::Avr;
    avr.centerAligned = true;
    avr.deadTimeUs = 1;
    for (const Case& c : {
             Case{"widths as they are, N = 32767 in many pieces", {"5", "32767", "300", "220"}, plain},
             Case{"negative widths, decimal int32_t", {"50", "300", "-300", "220"}, decimal},
             Case{"--max-duty and --min-pulse", {"50", "200", "300", "290"}, limited},
             Case{"timer counts", {"50", "4000", "300", "220"}, counts},
             Case{"an AVR's low table beside the high one", {"50", "3000", "300", "220"}, avr},
         }) {
        SCOPED_TRACE(c.what);
        const std::string watched = Watched(c.options, c.texts);
        tesmora::PulseRecord record(false);
        HeaderWriter writer(PlanHeader(c.options, c.texts, nullptr, &record), "table.h");
        writer.Recorded(record);
        std::vector<std::string> pieces;
        writer.Finish([&](std::string_view piece) { pieces.emplace_back(piece); });
        std::string joined;
        for (const std::string& piece : pieces) joined += piece;
        EXPECT_EQ(joined, watched);
        // Never the whole header at once where it is large.
        for (const std::string& piece : pieces) EXPECT_LT(piece.size(), 64u * 1024);
    }
}

// The first value the type cannot hold is named alike whichever pass finds it.
TEST(HeaderWriter, ARecordedPlanRefusesAsTheWatchingOne) {
    HeaderOptions o;
    o.path = "table.h";
    o.type = "uint8_t";
    const Texts texts{"50", "20", "300", "220"};  // widths 29 ... 365
    std::string watched, recorded;
    try {
        PlanHeader(o, texts);
    } catch (const tesmora::HeaderError& e) {
        watched = e.what();
    }
    try {
        tesmora::PulseRecord record(false);
        PlanHeader(o, texts, nullptr, &record);
    } catch (const tesmora::HeaderError& e) {
        recorded = e.what();
    }
    // Pulse 5 is 2334.27 us * (cos 36 - cos 45 degrees) = 238 us, pulse 6
    // 2334.27 us * (cos 45 - cos 54 degrees) = 278.5 us.
    EXPECT_EQ(watched, "SPWMTABLE[5] = 279 (pulse 6) does not fit in uint8_t (0 to 255)");
    EXPECT_EQ(recorded, watched);
}

}  // namespace
