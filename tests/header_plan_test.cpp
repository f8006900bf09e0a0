// The first pass over the pulses: the array's type, what cannot be made,
// and the warnings about the timer.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "header_plan.h"
#include "run_error.h"

namespace {

using tesmora::HeaderError;
using tesmora::HeaderOptions;
using tesmora::HeaderPlan;
using tesmora::PlanHeader;
using Texts = std::array<std::string, 4>;

const Texts Defaults{"50", "200", "300", "220"};
const Texts Twenty{"50", "20", "300", "220"};  // widths 29 ... 365

// The widest pulse's width in seconds, worked out here from the equal-area
// rule with the program's eight-digit pi.
double WidestSeconds(int f, int n, int udc, int usin) {
    const double pi = 3.1415926;
    const double k = (((static_cast<double>(usin) / udc) / 2) / pi) / f;
    double widest = 0;
    for (int i = 1; i <= n; ++i) {
        const double w = k * (std::cos((i - 1.0) / n * pi) - std::cos(static_cast<double>(i) / n * pi));
        widest = std::fmax(widest, w);
    }
    return widest;
}

HeaderOptions Options(const std::string& type = "auto", double clock = 0) {
    HeaderOptions o;
    o.path = "t.h";
    o.type = type;
    o.timerClockHz = clock;
    return o;
}

// A clock at which the widest pulse of the 20-pulse table is `counts` counts.
double ClockFor(double counts) { return counts / WidestSeconds(50, 20, 300, 220); }

std::string HeaderErrorOf(const HeaderOptions& o, const Texts& texts) {
    try {
        PlanHeader(o, texts);
    } catch (const HeaderError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(HeaderPlan, AutoTypeIsTheSmallestThatHoldsEveryValue) {
    struct Case {
        Texts texts;
        double clock;
        const char* type;
        double max;
    };
    for (const Case& c : {
             Case{Defaults, 0, "uint8_t", 37},
             Case{Twenty, 0, "uint16_t", 365},
             Case{Twenty, ClockFor(255), "uint8_t", 255},
             Case{Twenty, ClockFor(256), "uint16_t", 256},
             Case{Twenty, ClockFor(65535), "uint16_t", 65535},
             Case{Twenty, ClockFor(65536), "uint32_t", 65536},
             Case{Twenty, ClockFor(4294967295.0), "uint32_t", 4294967295.0},
             // A negative value: the smallest signed type.
             Case{{"50", "200", "300", "-220"}, 0, "int8_t", 0},
             Case{{"50", "20", "300", "-220"}, 0, "int16_t", -29},
             Case{{"50", "20", "300", "-220"}, ClockFor(32768), "int16_t", NAN},
             Case{{"50", "20", "300", "-220"}, ClockFor(32769), "int32_t", NAN},
         }) {
        const HeaderPlan plan = PlanHeader(Options("auto", c.clock), c.texts);
        ASSERT_NE(plan.type, nullptr);
        EXPECT_EQ(plan.type->name, c.type) << c.texts[1] << " at " << c.clock;
        if (!std::isnan(c.max)) {
            EXPECT_EQ(plan.max, c.max) << c.texts[1] << " at " << c.clock;
        }
        EXPECT_TRUE(plan.warnings.empty() || c.clock > 0);
    }
}

TEST(HeaderPlan, ATypeTooSmallNamesTheFirstValueAndItsIndex) {
    // The widest pulses of 20 are the 10th and 11th: index 9 comes first.
    EXPECT_EQ(HeaderErrorOf(Options("uint8_t", ClockFor(256)), Twenty),
              "SPWMTABLE[9] = 256 (pulse 10) does not fit in uint8_t (0 to 255)");
    EXPECT_EQ(HeaderErrorOf(Options("uint8_t"), Twenty),
              "SPWMTABLE[5] = 279 (pulse 6) does not fit in uint8_t (0 to 255)");
    EXPECT_EQ(HeaderErrorOf(Options("int8_t"), Twenty),
              "SPWMTABLE[2] = 140 (pulse 3) does not fit in int8_t (-128 to 127)");
    EXPECT_EQ(HeaderErrorOf(Options("uint16_t"), {"50", "20", "300", "-220"}),
              "SPWMTABLE[0] = -29 (pulse 1) does not fit in uint16_t (0 to 65535)");
    HeaderOptions named = Options("int16_t", ClockFor(32768));
    named.name = "sine";
    EXPECT_EQ(HeaderErrorOf(named, Twenty),
              "sine[9] = 32768 (pulse 10) does not fit in int16_t (-32768 to 32767)");
    // Nothing holds it. With pi to eight digits pulse 11 is a hair wider than
    // pulse 10, which at these clocks is a few counts.
    EXPECT_EQ(HeaderErrorOf(Options("auto", ClockFor(4294967296.0)), Twenty),
              "SPWMTABLE[10] = 4294967296 (pulse 11) does not fit in any type, not even uint32_t");
    EXPECT_EQ(HeaderErrorOf(Options("auto", ClockFor(2147483649.0)), {"50", "20", "300", "-220"}),
              "SPWMTABLE[10] = -2147483649 (pulse 11) does not fit in any type, not even int32_t");
}

TEST(HeaderPlan, LimitsAreCounted) {
    HeaderOptions o = Options();
    o.minPulseUs = 3;  // widths 0, 1, 1, 2 at each end
    o.maxDuty = 0.7;   // 35 us of 50: 36 and 37 are cut
    const HeaderPlan plan = PlanHeader(o, Defaults);
    EXPECT_EQ(plan.zeroed, 6);  // 1, 1, 2 at each end; the zeros stay as they are
    EXPECT_GT(plan.capped, 0);
    EXPECT_EQ(plan.max, 35);
    EXPECT_EQ(plan.min, 0);
}

TEST(HeaderPlan, RunErrorsAreTheRunsOwn) {
    for (const Texts& texts : {Texts{"0", "200", "300", "220"}, Texts{"50", "200", "0", "220"}}) {
        try {
            PlanHeader(Options(), texts);
            ADD_FAILURE() << "no error";
        } catch (const tesmora::RunError& e) {
            EXPECT_EQ(e.kind(), tesmora::RunError::Kind::ArithmeticFault);
        }
    }
    try {
        PlanHeader(Options(), {"50", "40000", "300", "220"});
        ADD_FAILURE() << "no error";
    } catch (const tesmora::RunError& e) {
        EXPECT_EQ(e.kind(), tesmora::RunError::Kind::Overflow);
    }
}

TEST(HeaderPlan, ATableWithoutPulsesMakesNoHeader) {
    for (const char* n : {"0", "-5", "", "abc"}) {
        EXPECT_NE(HeaderErrorOf(Options(), {"50", n, "300", "220"}).find("at least one pulse"),
                  std::string::npos)
            << n;
    }
}

bool HasWarning(const HeaderPlan& plan, const std::string& text) {
    for (const std::string& w : plan.warnings) {
        if (w.find(text) != std::string::npos) return true;
    }
    return false;
}

TEST(HeaderPlan, TimerWarnings) {
    {
        SCOPED_TRACE("whole TOP, pulses inside their slots");
        const HeaderPlan plan = PlanHeader(Options("auto", 72e6), Defaults);
        EXPECT_TRUE(plan.warnings.empty()) << plan.warnings.front();
    }
    {
        SCOPED_TRACE("TOP not whole: 666.67 counts at 16 MHz for 24 kHz");
        const HeaderPlan plan = PlanHeader(Options("auto", 16e6), {"60", "200", "300", "220"});
        ASSERT_EQ(plan.warnings.size(), 1u);
        EXPECT_EQ(plan.warnings[0],
                  "the slot is 666.666667 counts, not a whole number: with SPWMTABLE_TOP = 667 "
                  "the switching frequency is 23988.006 Hz and the output frequency 59.970015 Hz "
                  "(asked for 24000 Hz and 60 Hz)");
    }
    {
        SCOPED_TRACE("pulses that fill their slot: Usin above Udc");
        const HeaderPlan plan = PlanHeader(Options("auto", 72e6), {"50", "200", "100", "220"});
        EXPECT_TRUE(HasWarning(plan, "fill the slot; the first is SPWMTABLE[")) << plan.warnings[0];
        EXPECT_TRUE(HasWarning(plan, "SPWMTABLE_TOP (3600) or more"));
    }
    {
        SCOPED_TRACE("TOP beyond a 16-bit timer");
        const HeaderPlan plan = PlanHeader(Options("auto", 72e6), {"50", "10", "300", "220"});
        EXPECT_EQ(plan.type->name, "uint16_t");
        EXPECT_TRUE(HasWarning(plan, "SPWMTABLE_TOP = 72000 does not fit in a 16-bit timer; the "
                                     "smallest prescaler with which it fits is 2"));
    }
    {
        SCOPED_TRACE("TOP beyond the array's type");
        HeaderOptions o = Options("auto", 16e6);  // 800 counts a slot
        const HeaderPlan plan = PlanHeader(o, {"50", "200", "300", "50"});
        EXPECT_EQ(plan.type->name, "uint8_t");
        EXPECT_TRUE(HasWarning(plan, "SPWMTABLE_TOP = 800 does not fit in uint8_t; the smallest "
                                     "prescaler with which it fits is 4"));
    }
    {
        SCOPED_TRACE("a slot shorter than one count");
        const HeaderPlan plan = PlanHeader(Options("auto", 1000), Defaults);
        EXPECT_TRUE(HasWarning(plan, "shorter than one count"));
    }
}

}  // namespace
