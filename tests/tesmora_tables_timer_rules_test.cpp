// tesmora-tables and the timer's rules as a process: designs whose values a
// register cannot hold are refused with the one line that says which
// prescaler fits, --prescaler auto takes that prescaler and says so, and
// inputs in the wrong unit are refused. The expected numbers are worked out
// by hand in the comments from the slot, 1 / (2 N f), in timer counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tesmora_tables_process.h"
#include "test_support.h"

namespace {

using tesmora::testing::ProcessResult;

class TimerRules : public tesmora::testing::TesmoraTablesProcess {
protected:
    std::filesystem::path Dir() const { return dir_.path(); }
};

const std::string Help = " (see tesmora-tables --help)\n";

TEST_F(TimerRules, RefusedDesignsSayWhyInOneLineAndWriteNothing) {
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    const Case cases[] = {
        // 125 MHz / 1200 Hz = 104166.67 counts: WRAP 104166. Sixteenths: 1.5625
        // gives 66667 counts, 1.625 gives 64103, the first that fits.
        {{"--header", "o.h", "--report=json", "--timer-clock", "125e6", "--target", "rp2040", "50", "12", "300",
          "220"},
         "tesmora-tables: --target rp2040: WRAP = 104166 does not fit in its 16 bits (0 to 65535); the "
         "smallest divider with which it fits is 1.625 (--prescaler 1.625, or --prescaler auto)" + Help},
        // 72 MHz / 600 Hz = 120000 counts: ARR 119999; PSC + 1 = 2 gives 60000.
        {{"--header", "o.h", "--timer-clock", "72e6", "--target", "stm32", "50", "6", "300", "220"},
         "tesmora-tables: --target stm32: ARR = 119999 does not fit in its 16 bits (0 to 65535); the "
         "smallest prescaler with which it fits is 2 (--prescaler 2, or --prescaler auto)" + Help},
        // 16 MHz / 120 Hz = 133333.3 counts: ICR1 133332. Timer1 has no 2 or 3: 8
        // gives 16667.
        {{"--header", "o.h", "--timer-clock", "16e6", "--target", "avr", "10", "6", "300", "220"},
         "tesmora-tables: --target avr: ICR1 = 133332 does not fit in its 16 bits (0 to 65535); the "
         "smallest prescaler Timer1 has with which it fits is 8 (--prescaler 8, or --prescaler auto)" + Help},
        // Usin twice Udc: pulses up to 2 slots, so 2 * 120000 / P counts must
        // fit; P = 3 gives 80000, 4 gives 60000.
        {{"--header", "o.h", "--timer-clock", "72e6", "--target", "stm32", "50", "6", "300", "600"},
         "tesmora-tables: --target stm32: ARR = 119999 does not fit in its 16 bits (0 to 65535); the "
         "smallest prescaler with which it fits is 4 (--prescaler 4, or --prescaler auto)" + Help},
        // Edge-aligned at 6553600 Hz / (2 * 1 * 50 Hz) = 65536 counts ARR = 65535
        // fits, but a full pulse would need CCR = 65536; 2 halves it.
        {{"--header", "o.h", "--timer-clock", "6553600", "--target", "stm32", "50", "1", "300", "220"},
         "tesmora-tables: --target stm32: a pulse of 65536 counts needs CCR = 65536, which does not fit in its "
         "16 bits (0 to 65535); the smallest prescaler with which it fits is 2 (--prescaler 2, or --prescaler "
         "auto)" + Help},
        // A clock in MHz: 72 / 20000 = 0.0036 counts a slot.
        {{"--header", "o.h", "--timer-clock", "72", "50", "200", "300", "220"},
         "tesmora-tables: --timer-clock 72 Hz makes a slot of 0.0036 counts (72 Hz / 1 / (2 * 200 * 50 Hz)), "
         "and a timer needs at least 2: the clock is in Hz (72 MHz is --timer-clock 72e6)" + Help},
        // Seconds typed for microseconds, and the whole 50 us slot.
        {{"--header", "o.h", "--timer-clock", "72e6", "--target", "stm32", "--dead-time", "1e-6", "50", "200",
          "300", "220"},
         "tesmora-tables: --dead-time 1e-06 µs is below 1 ns: the dead time is in microseconds "
         "(--dead-time 1 is 1 µs)" + Help},
        {{"--header", "o.h", "--timer-clock", "72e6", "--target", "stm32", "--dead-time", "50", "50", "200", "300",
          "220"},
         "tesmora-tables: --dead-time 50 µs is not shorter than the slot, 50 µs (1 / (2 * 200 * 50 Hz)): no "
         "pulse would be left" + Help},
        {{"--report", "--dead-time", "1000", "50", "200", "300", "220"},
         "tesmora-tables: --dead-time 1000 µs is not shorter than the slot, 50 µs (1 / (2 * 200 * 50 Hz)): no "
         "pulse would be left" + Help},
        {{"--header", "o.h", "--timer-clock", "72e6", "--prescaler", "0.5", "50", "200", "300", "220"},
         "tesmora-tables: --prescaler 0.5 is below 1: a prescaler divides the timer's clock" + Help},
        {{"--header", "o.h", "--prescaler", "auto", "50", "200", "300", "220"},
         "tesmora-tables: --prescaler needs --timer-clock" + Help},
        // 100 us is beyond the longest code at 72 MHz (4032 clocks, 56 us): refused, never capped.
        {{"--header", "o.h", "--timer-clock", "72e6", "--target", "stm32", "--dead-time", "100", "50", "20",
          "300", "220"},
         "tesmora-tables: --dead-time 100 is longer than the STM32's longest at 72000000 Hz: 56 us (DTG 0xFF, "
         "CKD: tDTS = 4 * tCK_INT)" + Help},
        // A negative table: the message quotes the table's count, not the
        // inverted register value. Pulse 1 of 50 20 300 -220 is
        // -220/300/2/3.1415926/50 * (1 - cos(3.1415926/20)) s = -28.74 us:
        // -57.48 counts at 2 MHz, -28.74 up and down, -1796.2 at 62.5 MHz.
        {{"--header", "o.h", "--timer-clock", "16e6", "--prescaler", "8", "--target", "avr", "50", "20", "300",
          "-220"},
         "tesmora-tables: SPWMTABLE[0] = -57 (pulse 1) is negative, and --target avr's compare register "
         "holds no negative count\n"},
        {{"--header", "o.h", "--timer-clock", "16e6", "--prescaler", "8", "--center-aligned", "--target", "avr",
          "50", "20", "300", "-220"},
         "tesmora-tables: SPWMTABLE[0] = -29 (pulse 1) is negative, and --target avr's compare register "
         "holds no negative count\n"},
        {{"--header", "o.h", "--timer-clock", "125e6", "--center-aligned", "--target", "rp2040", "50", "20",
          "300", "-220"},
         "tesmora-tables: SPWMTABLE[0] = -1796 (pulse 1) is negative, and --target rp2040's compare register "
         "holds no negative count\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--no-files"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(testing::PrintToString(arguments));
        const ProcessResult r = Run(arguments);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(std::filesystem::is_empty(Dir()));
    }
}

// Usin twice Udc makes pulses longer than their slot: at 72 MHz, 50 11 300
// 600 asks 18567, 54196, 85436, 109753, 125179, 130464, then back, in a slot
// of 65455 counts. Pulses 3 to 9 need a CCR beyond 16 bits.
TEST_F(TimerRules, AValueNoRegisterHoldsIsRefusedInTheHeaderAndNeverExactInTheReport) {
    const ProcessResult header =
        Run({"--no-files", "--header", "o.h", "--timer-clock", "72e6", "--target", "stm32", "50", "11", "300", "600"});
    EXPECT_EQ(header.exitCode, 2);
    EXPECT_EQ(header.err,
              "tesmora-tables: SPWMTABLE[2] = 85436 (pulse 3) does not fit in --target stm32's 16-bit compare "
              "register; the smallest prescaler with which it fits is 2 (--prescaler 2, or --prescaler auto)\n");
    EXPECT_TRUE(std::filesystem::is_empty(Dir()));
    const ProcessResult report =
        Run({"--no-files", "--report=json", "--timer-clock", "72e6", "--target", "stm32", "50", "11", "300", "600"});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    EXPECT_EQ(nlohmann::json::parse(report.out)["timer"]["inexact_slots"], 7);
    // auto makes room for pulses of Usin / Udc = 2 slots: 2 * 65455 counts at
    // 1, 2 * 32727 = 65454 at 2.
    const ProcessResult picked = Run({"--no-files", "--header", "o.h", "--report=json", "--prescaler", "auto",
                                      "--timer-clock", "72e6", "--target", "stm32", "50", "11", "300", "600"});
    ASSERT_EQ(picked.exitCode, 0) << picked.err;
    EXPECT_EQ(nlohmann::json::parse(picked.out)["timer"]["prescaler_auto"], 2);
}

TEST_F(TimerRules, UnusualButPossibleDesignsAreWarnedOfAndMade) {
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    const Case cases[] = {
        // 100 kHz / 20 kHz: 5 counts a slot.
        {{"--timer-clock", "1e5"},
         "tesmora-tables: warning: the slot is only 5 counts (100000 Hz / 1 / (2 * 200 * 50 Hz)): every width "
         "is a whole count of it, so the table is coarse; a faster --timer-clock or a smaller --prescaler makes "
         "it finer\n"},
        {{"--report", "--timer-clock", "72e6", "--dead-time", "0.005"},
         "tesmora-tables: warning: --dead-time 0.005 µs is 5 ns, shorter than gate drivers switch: the dead "
         "time is in microseconds\n"},
        // 20 us of a 50 us slot.
        {{"--report", "--timer-clock", "72e6", "--target", "stm32", "--dead-time", "20"},
         "tesmora-tables: warning: --dead-time 20 µs is 40 % of the 50 µs slot: every pulse loses that much "
         "of it\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--no-files", "--header", "w.h"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.insert(arguments.end(), {"50", "200", "300", "220"});
        SCOPED_TRACE(testing::PrintToString(arguments));
        const ProcessResult r = Run(arguments);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(std::filesystem::exists(Dir() / "w.h"));
    }
}

TEST_F(TimerRules, PrescalerAutoTakesTheSmallestThatFitsAndSaysSo) {
    struct Case {
        std::vector<std::string> arguments;
        double prescaler;
        std::string registerName;
        double registerValue;
    };
    const Case cases[] = {
        // The three refusals above, each with the prescaler they name:
        // 125e6 / 1.625 / 1200 = 64102.56, WRAP = 64103 - 1.
        {{"--timer-clock", "125e6", "--target", "rp2040", "50", "12", "300", "220"}, 1.625, "DIV_FRAC", 10},
        {{"--timer-clock", "125e6", "--target", "rp2040", "50", "12", "300", "220"}, 1.625, "WRAP", 64102},
        // 72e6 / 2 / 600 = 60000: ARR 59999, PSC 1.
        {{"--timer-clock", "72e6", "--target", "stm32", "50", "6", "300", "220"}, 2, "PSC", 1},
        // 16e6 / 8 / 120 = 16666.67: ICR1 16667 - 1; CS1 = 2 for 8.
        {{"--timer-clock", "16e6", "--target", "avr", "10", "6", "300", "220"}, 8, "ICR1", 16666},
        {{"--timer-clock", "16e6", "--target", "avr", "10", "6", "300", "220"}, 8, "CS", 2},
        // Up and down the slot halves: 16e6 / 240 = 66666.67 at 1 is too wide,
        // 8333.3 at 8.
        {{"--timer-clock", "16e6", "--center-aligned", "--target", "avr", "10", "6", "300", "220"}, 8, "ICR1",
         8333},
        // Already fitting at 1: auto keeps it.
        {{"--timer-clock", "72e6", "--target", "stm32", "50", "200", "300", "220"}, 1, "ARR", 3599},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--no-files", "--header", "t.h", "--report=json", "--prescaler", "auto"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(testing::PrintToString(arguments));
        const ProcessResult r = Run(arguments);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const nlohmann::json report = nlohmann::json::parse(r.out);
        EXPECT_EQ(report["timer"]["prescaler_auto"], c.prescaler);
        EXPECT_EQ(report["timer"]["registers"][c.registerName], c.registerValue);
        const std::string header = tesmora::testing::ReadFile(Dir() / "t.h");
        EXPECT_NE(header.find("(picked by --prescaler auto)"), std::string::npos) << header;
    }
    // The generic header: the smallest whole prescaler with which TOP fits
    // 16 bits, 72e6 / 600 = 120000 counts at 1, 60000 at 2.
    const ProcessResult generic = Run({"--no-files", "--header", "g.h", "--report", "--lang", "en", "--prescaler",
                                       "auto", "--timer-clock", "72e6", "50", "6", "300", "220"});
    ASSERT_EQ(generic.exitCode, 0) << generic.err;
    EXPECT_EQ(generic.err, "");
    EXPECT_NE(generic.out.find("Prescaler picked by --prescaler auto"), std::string::npos) << generic.out;
    const std::string header = tesmora::testing::ReadFile(Dir() / "g.h");
    EXPECT_NE(header.find("#define SPWMTABLE_TOP 60000"), std::string::npos) << header;
    EXPECT_NE(header.find("prescaler 2 (picked by --prescaler auto)"), std::string::npos) << header;
}

TEST_F(TimerRules, TheReportedDeadTimeIsTheOneTheCodeMakes) {
    // 7.0001 us at 72 MHz: 504.0072 clocks; CKD 1 with DTG 0xBF makes
    // (64 + 63) * 2 * 2 = 508 clocks, 7.0556 us.
    const ProcessResult r = Run({"--no-files", "--header", "t.h", "--report=json", "--timer-clock", "72e6",
                                 "--target", "stm32", "--dead-time", "7.0001", "50", "20", "300", "220"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json report = nlohmann::json::parse(r.out);
    EXPECT_EQ(report["timer"]["registers"]["DTG"], 0xBF);
    EXPECT_EQ(report["timer"]["registers"]["CKD"], 1);
    EXPECT_NEAR(report["dead_time"]["us"].get<double>(), 508 / 72.0, 1e-12);
    // A bridge's legs are judged with it too.
    const ProcessResult bridge =
        Run({"--no-files", "--header", "b.h", "--report=json", "--modulation", "bipolar", "--timer-clock", "72e6",
             "--target", "stm32", "--dead-time", "7.0001", "50", "20", "300", "220"});
    ASSERT_EQ(bridge.exitCode, 0) << bridge.err;
    EXPECT_NEAR(nlohmann::json::parse(bridge.out)["dead_time"]["us"].get<double>(), 508 / 72.0, 1e-12);
    // Without a target the report keeps the dead time as asked.
    const ProcessResult plain = Run({"--no-files", "--report=json", "--dead-time", "7.0001", "50", "20", "300", "220"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(nlohmann::json::parse(plain.out)["dead_time"]["us"], 7.0001);
}

// Pulses 9 and 13 of 60 21 300 299 mirror each other, but with the
// program's pi, 3.1415926, they are not equal: at 40 digits they are
// 18418.49983701829579 and 18418.50014148092099 counts of 125 MHz / 2.5625,
// on either side of the half, so 18418 and 18419 are both right.
TEST_F(TimerRules, CountsAreTheWidthsOfTheProgramsPiRounded) {
    const ProcessResult r = Run({"--no-files", "--dec", "--header", "g.h", "--timer-clock", "125e6", "--prescaler",
                                 "2.5625", "60", "21", "300", "299"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string header = tesmora::testing::ReadFile(Dir() / "g.h");
    // Ten values a line: pulses 1-10, 11-20, 21.
    EXPECT_NE(header.find("    19275, 19060, 18419, 17366,"), std::string::npos) << header;
    EXPECT_NE(header.find(" 17366, 18418, 19060,\n"), std::string::npos) << header;
}

}  // namespace
