// tesmora-tables --report with the firmware's values (--timer-clock and its
// companions) and --load, as a process: the figures of what the timer plays
// back, worked out here by an independent route.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "posix_support.h"
#include "report_reference.h"
#include "tesmora_tables_process.h"

namespace {

using nlohmann::json;
using tesmora::testing::Edge;
using tesmora::testing::Fourier;
using tesmora::testing::ProcessResult;

using TesmoraTablesFlashed = tesmora::testing::TesmoraTablesProcess;

// The widths before rounding, in seconds, by the equal-area formula.
std::vector<double> ExactSeconds(int f, int n, int udc, int usin) {
    const double pi = 3.1415926;
    const double k = (((static_cast<double>(usin) / udc) / 2) / pi) / f;
    std::vector<double> w;
    for (int i = 1; i <= n; ++i) {
        w.push_back(k * (std::cos((i - 1.0) / n * pi) - std::cos(static_cast<double>(i) / n * pi)));
    }
    return w;
}

// Both halves of a train: pulse i of the given width at the start of its
// slot (edge-aligned counting) or in its middle (centre-aligned).
std::vector<Edge> Train(const std::vector<double>& widths, double slot, bool centred, double udc) {
    std::vector<Edge> pulses;
    const double half = slot * widths.size();
    for (int h = 0; h < 2; ++h) {
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const double w = std::min(std::abs(widths[i]), slot);
            if (w == 0) continue;
            const double start = centred ? (i + 0.5) * slot - w / 2 : i * slot;
            const double height = udc * (widths[i] > 0 ? 1 : -1) * (h ? -1 : 1);
            pulses.push_back({start + h * half, start + h * half + w, height});
        }
    }
    return pulses;
}

class Flashed : public TesmoraTablesFlashed {
public:
    ProcessResult Go(const std::vector<std::string>& arguments) { return Run(arguments); }
    json ReportOf(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--no-files", "--report=json"});
        const ProcessResult r = Run(arguments);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return json::parse(r.out);
    }
};

// A clock so slow that a slot is ten counts or so: the rounding dominates.
TEST_F(Flashed, QuantizationByAnIndependentRoute) {
    struct Case {
        double clock;
        bool centred;
    };
    for (const Case& c : {Case{200e3, false}, Case{210e3, false}, Case{400e3, true}, Case{1e6, false}}) {
        SCOPED_TRACE(std::to_string(c.clock) + (c.centred ? " centre-aligned" : " edge-aligned"));
        std::vector<std::string> arguments{"--timer-clock", std::to_string(c.clock)};
        if (c.centred) arguments.push_back("--center-aligned");
        const json j = ReportOf(arguments);
        const std::vector<double> exact = ExactSeconds(50, 200, 300, 220);
        // One count is 1 / clock, or two ticks when counting up and down.
        const double ticks = c.centred ? 2.0 : 1.0;
        const double count = ticks / c.clock;
        // 210 kHz: 10.5 counts to a slot, a tie that goes to the even 10.
        const double top = std::nearbyint(c.clock / (2 * 200 * 50) / ticks);
        std::vector<double> rounded;
        double largest = 0;
        for (double w : exact) {
            rounded.push_back(std::nearbyint(w * c.clock / ticks) * count);
            largest = std::max(largest, std::abs(rounded.back() - w));
        }
        const double period = 2 * 200 * top * count;
        const double v1Rounded =
            Fourier(Train(rounded, top * count, c.centred, 300), period, 1).Amplitude();
        const double v1Exact = Fourier(Train(exact, 0.02 / 400, c.centred, 300), 0.02, 1).Amplitude();

        const json& t = j.at("timer");
        EXPECT_DOUBLE_EQ(t.at("tick_ns").get<double>(), 1e9 / c.clock);
        EXPECT_EQ(t.at("top").get<double>(), top);
        EXPECT_NEAR(t.at("achieved_switching_hz").get<double>(), 1 / (top * count), 1e-9);
        EXPECT_NEAR(t.at("achieved_output_hz").get<double>(), 1 / period, 1e-9);
        EXPECT_NEAR(t.at("quantization").at("largest_width_error_ns").get<double>(), largest * 1e9, 1e-6);
        EXPECT_NEAR(t.at("quantization").at("fundamental_change_v").get<double>(), v1Rounded - v1Exact,
                    1e-9 * 300);
        // Rounding to a tenth of a slot moves the fundamental by volts, not millivolts.
        if (c.clock < 1e6) {
            EXPECT_GT(std::abs(v1Rounded - v1Exact), 0.05);
        }
        // The report's fundamental is the rounded train's: no limits were asked for.
        EXPECT_NEAR(j.at("fundamental").at("amplitude_v").get<double>(), v1Rounded, 1e-9 * 300);
        EXPECT_EQ(t.at("limits").at("min_pulse_changed"), 0);
        EXPECT_EQ(t.at("limits").at("max_duty_changed"), 0);
    }
}

TEST_F(Flashed, LimitsChangeWhatIsPlayedBack) {
    const json j = ReportOf({"--timer-clock", "1e6", "--max-duty", "0.5", "--min-pulse", "4"});
    const std::vector<double> exact = ExactSeconds(50, 200, 300, 220);
    // TOP 50; the cap is 25 counts; values under 4 counts become 0.
    std::vector<double> delivered;
    int capped = 0, zeroed = 0;
    for (double w : exact) {
        double v = std::nearbyint(w * 1e6);
        if (v > 25) {
            v = 25;
            ++capped;
        }
        if (v != 0 && v < 4) {
            v = 0;
            ++zeroed;
        }
        delivered.push_back(v * 1e-6);
    }
    const json& limits = j.at("timer").at("limits");
    EXPECT_EQ(limits.at("max_duty_changed"), capped);
    EXPECT_EQ(limits.at("min_pulse_changed"), zeroed);
    EXPECT_GT(capped, 0);
    EXPECT_GT(zeroed, 0);
    const double v1 = Fourier(Train(delivered, 50e-6, false, 300), 0.02, 1).Amplitude();
    EXPECT_NEAR(j.at("fundamental").at("amplitude_v").get<double>(), v1, 1e-9 * 300);

    // Without a timer clock the limits act on the microseconds.
    const json us = ReportOf({"--max-duty", "0.5"});
    EXPECT_TRUE(us.at("timer").at("tick_ns").is_null());
    EXPECT_GT(us.at("timer").at("limits").at("max_duty_changed").get<int>(), 0);
    EXPECT_LT(us.at("fundamental").at("amplitude_v").get<double>(), 219);
    // Without any of them: the table itself, no timer figures.
    EXPECT_TRUE(ReportOf({}).at("timer").is_null());
}

TEST_F(Flashed, TheHeaderAndTheReportSeeTheSameValues) {
    const ProcessResult r = Go({"--no-files", "--report=json", "--header", "t.h", "--timer-clock",
                                "16e6", "--prescaler", "8", "--max-duty", "0.9"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json j = json::parse(r.out);
    EXPECT_EQ(j.at("timer").at("top"), 100);
    EXPECT_NE(tesmora::testing::ReadFile(dir_ / "t.h").find("#define SPWMTABLE_TOP 100\n"), std::string::npos);
}

TEST_F(Flashed, LoadFiguresAndTheJudgingFigure) {
    const json plain = ReportOf({});
    EXPECT_TRUE(plain.at("current").is_null());
    EXPECT_EQ(plain.at("judged_by").at("figure"), "wthd_percent");
    const json j = ReportOf({"--load", "R=10,L=0.01"});
    const json& c = j.at("current");
    const double w = 2 * std::numbers::pi * 50;
    EXPECT_NEAR(c.at("fundamental_a").get<double>() * std::hypot(10, w * 0.01),
                j.at("fundamental").at("amplitude_v").get<double>(), 1e-9);
    EXPECT_EQ(c.at("harmonics").size(), j.at("harmonics").size());
    EXPECT_TRUE(c.at("ripple_exact").get<bool>());
    EXPECT_GT(c.at("ripple_peak_to_peak_a").get<double>(), 0);
    EXPECT_EQ(j.at("judged_by").at("figure"), "current.thd_percent");
    EXPECT_EQ(j.at("judged_by").at("value"), c.at("thd_percent"));

    const ProcessResult text = Go({"--no-files", "--report", "--load", "R=10,L=0.01"});
    ASSERT_EQ(text.exitCode, 0);
    const std::size_t lastLine = text.out.rfind('\n', text.out.size() - 2);
    EXPECT_EQ(text.out.substr(lastLine + 1, 30).rfind("判断此表看电流 THD", 0), 0u) << text.out.substr(lastLine);
}

TEST_F(Flashed, BadLoadsAreUsageErrors) {
    const std::pair<const char*, std::string> cases[] = {
        {"R=0,L=1", "--load: R needs a positive number of ohms, not '0'"},
        {"R=10,L=-1", "--load: L must not be negative, not '-1'"},
        {"R=10,Q=2", "--load: unknown key 'Q' (R, L and C are known)"},
        {"L=0.01", "--load needs R=OHMS"},
        {"R=1,C=1e-6", "--load: C needs an L above 0 in front of it"},
        {"R=x", "--load needs R=OHMS,L=HENRY[,C=FARAD], not 'R=x'"},
    };
    for (const auto& [load, reason] : cases) {
        const ProcessResult r = Go({"--report", "--load", load});
        EXPECT_EQ(r.exitCode, 2) << load;
        EXPECT_EQ(r.out, "") << load;
        EXPECT_EQ(r.err, "tesmora-tables: " + reason + " (see tesmora-tables --help)\n") << load;
    }
}

// A bridge's header in timer counts, read back here: bipolar V_AB is
// 2 Udc s_A - Udc, leg A on from each slot's start for its count of ticks
// (an up-counting timer), the slot TOP ticks. Its fundamental is the
// report's.
TEST_F(Flashed, ABridgeIsJudgedByItsHeadersCounts) {
    const ProcessResult r = Go({"--no-files", "--report=json", "--header", "b.h", "--dec", "--modulation",
                                "bipolar", "--timer-clock", "2e6", "--per-line", "1", "50", "20", "300", "170"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json j = json::parse(r.out);
    const std::string header = tesmora::testing::ReadFile(dir_ / "b.h");
    const std::size_t from = header.find("SPWMTABLE[SPWMTABLE_LENGTH] = {") + 31;
    std::vector<double> counts;
    for (std::size_t at = header.find('\n', from) + 1; header.compare(at, 2, "};") != 0;
         at = header.find('\n', at) + 1) {
        counts.push_back(std::stod(header.substr(at)));
    }
    ASSERT_EQ(counts.size(), 40u);  // 2N slots, one value each
    const double tick = 1 / 2e6;
    const double top = std::nearbyint(2e6 / (2 * 20 * 50));  // 1000 ticks a slot
    EXPECT_EQ(j.at("timer").at("top").get<double>(), top);
    std::vector<Edge> pulses;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        const double start = k * top * tick;
        if (counts[k] > 0) pulses.push_back({start, start + std::min(counts[k], top) * tick, 600});
    }
    const double period = 40 * top * tick;
    EXPECT_NEAR(j.at("period_us").get<double>(), period * 1e6, 1e-6);
    EXPECT_NEAR(j.at("fundamental").at("amplitude_v").get<double>(), Fourier(pulses, period, 1).Amplitude(),
                1e-9 * 300);
    for (const json& h : j.at("harmonics")) {
        const int n = h.at("order").get<int>();
        if (n > 45) break;
        EXPECT_NEAR(h.at("amplitude_v").get<double>(), Fourier(pulses, period, n).Amplitude(), 1e-9 * 300) << n;
    }
    // Without the header's values the bridge's report is of its exact slots.
    const ProcessResult exact = Go({"--no-files", "--report=json", "--modulation", "bipolar", "50", "20", "300", "170"});
    EXPECT_TRUE(json::parse(exact.out).at("timer").is_null());
}

TEST_F(Flashed, ABridgesDeadTimeIsSolvedOnWhatTheTimerPlaysBack) {
    // At 72 MHz the counts are within 14 ns of the exact slots: the exact
    // dead-time model gives the same change of V1 within a few mV either way.
    const std::vector<std::string> bridge{"--modulation", "bipolar", "--dead-time", "2", "--load", "R=10,L=0.0116"};
    std::vector<std::string> flashed = bridge;
    for (const char* a : {"--header", "h.h", "--timer-clock", "72e6", "50", "99", "300", "220"}) flashed.push_back(a);
    std::vector<std::string> exact = bridge;
    for (const char* a : {"50", "99", "300", "220"}) exact.push_back(a);
    const json played = ReportOf(flashed).at("dead_time");
    const json asked = ReportOf(exact).at("dead_time");
    EXPECT_EQ(played.at("model"), "exact");
    EXPECT_TRUE(played.at("converged").get<bool>());
    EXPECT_GE(played.at("passes").get<int>(), 1);
    EXPECT_NEAR(played.at("fundamental_change_v").get<double>(), asked.at("fundamental_change_v").get<double>(), 0.02);
}

}  // namespace
