// tesmora-tables --report=json with a load at the edges of its domain: a
// dead time whose passes used to swing, one as long as the shortest pulse,
// Usin = 0, filters too stiff to follow in time, and a grid verdict on a
// short band. The figures are worked out here: closed forms of a square
// wave into R-L, the load's impedance, and what a bridge whose switches are
// never on across the legs together can carry (nothing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "posix_support.h"
#include "tesmora_tables_process.h"

namespace {

using nlohmann::json;
using tesmora::testing::ProcessResult;
using TesmoraTablesSteadyState = tesmora::testing::TesmoraTablesProcess;
constexpr double Pi = std::numbers::pi;

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = line.find(' ', at);
        words.push_back(line.substr(at, end - at));
        at = end == std::string::npos ? line.size() : end + 1;
    }
    return words;
}

// A bipolar bridge at Usin = 0 is a square wave of +-Udc at the slot rate:
// into R-L its current swings 2 Udc / R tanh(Ts R / 4L) peak to peak.
double SquareRipple(double udc, double ohms, double henry, double f, int n) {
    const double ts = 1 / (2.0 * n * f);
    return 2 * udc / ohms * std::tanh(ts * ohms / (4 * henry));
}

TEST_F(TesmoraTablesSteadyState, TheRepeatedCasesGiveTheirFigures) {
    struct Case {
        std::string command;
        double fundamentalA;  // the current's, to 1e-9 A
        double rippleA;       // < 0: not checked
        const char* warning;  // in the JSON's warnings, or null: none of the dead time's
    };
    const Case cases[] = {
        // The passes swung here (converged: false, unsettled_gaps: 0, I1 1.118 A).
        {"--modulation bipolar --load R=10,L=0.01 --dead-time 0.5 400 99 300 0", 0,
         SquareRipple(300, 10, 0.01, 400, 99), nullptr},
        // Dead time of the shortest pulse: no two switches across the legs
        // are ever on together.
        {"--modulation unipolar --alignment edge --load R=2,L=0.03 --dead-time 46.25017641345263 50 99 24 2", 0,
         0, nullptr},
        {"--modulation unipolar --alignment edge --load R=2,L=0.03 --dead-time 46.25017641345263 "
         "--dead-time-model first-order 50 99 24 2",
         -1, -1, "first_order_dead_time_breaks"},
        // Usin = 0 without a dead time: the bridge's ripple.
        {"--modulation bipolar --load R=10,L=0.01 400 1 700 0", 0, SquareRipple(700, 10, 0.01, 400, 1), nullptr},
        {"--modulation bipolar --load R=10,L=0.01 --dead-time 5 400 1 700 0", 0, -1, nullptr},
        // An ordinary design keeps the first-order model without a warning.
        {"--modulation unipolar --load R=2,L=0.03 --dead-time 2 --dead-time-model first-order 50 99 240 200", -1, -1,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const ProcessResult r = Run(Words("--no-files --report=json " + c.command));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const json j = json::parse(r.out);
        const json& current = j.at("current");
        if (c.fundamentalA >= 0) {
            EXPECT_NEAR(current.at("fundamental_a").get<double>(), c.fundamentalA, 1e-9);
        }
        if (c.rippleA >= 0) {
            EXPECT_NEAR(current.at("ripple_peak_to_peak_a").get<double>(), c.rippleA, 1e-9 * c.rippleA + 1e-9);
        }
        EXPECT_TRUE(current.at("ripple_exact").get<bool>());
        if (j.at("dead_time").contains("converged")) {
            EXPECT_TRUE(j.at("dead_time").at("converged").get<bool>());
            EXPECT_EQ(j.at("dead_time").at("unsettled_gaps"), 0);
        }
        const json& warnings = j.at("warnings");
        const bool warned = std::find(warnings.begin(), warnings.end(), "first_order_dead_time_breaks") != warnings.end();
        EXPECT_EQ(warned, c.warning != nullptr) << warnings;
    }
}

TEST_F(TesmoraTablesSteadyState, TheFirstOrderModelSaysWhereItDoesNotHold) {
    const ProcessResult r = Run(Words("--no-files --report --lang en --modulation unipolar --alignment edge "
                                      "--load R=2,L=0.03 --dead-time 46.25017641345263 --dead-time-model first-order "
                                      "50 99 24 2"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("first_order_dead_time_breaks: the first-order dead-time model does not hold here (a pulse "
                         "lost, a gap that reaches the next edge or a current held at 0); the exact steady state "
                         "moves the fundamental otherwise, use --dead-time-model exact\n"),
              std::string::npos)
        << r.out;
}

TEST_F(TesmoraTablesSteadyState, StiffFiltersEndAndSayTheirRippleIsFromTheHarmonics) {
    // These asked for up to 1e9 looks a segment; the fundamental is still
    // V1 / |Z1|, Z = j w L + R / (1 + j w R C).
    for (const char* load : {"R=10,L=1e-12,C=1e-12", "R=1e6,L=1e-12,C=1e-15", "R=10,L=1e-9,C=1e-9"}) {
        SCOPED_TRACE(load);
        const ProcessResult r = Run({"--no-files", "--report=json", "--load", load, "50", "200", "300", "300"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const json j = json::parse(r.out);
        const json& l = j.at("current").at("load");
        const double w = 2 * Pi * 50, ohms = l.at("r_ohm"), henry = l.at("l_h"), farad = l.at("c_f");
        const std::complex<double> z =
            std::complex<double>(0, w * henry) + ohms / std::complex<double>(1, w * ohms * farad);
        const double v1 = j.at("fundamental").at("amplitude_v");
        EXPECT_NEAR(j.at("current").at("fundamental_a").get<double>(), v1 / std::abs(z), 1e-9 * v1 / std::abs(z));
        EXPECT_FALSE(j.at("current").at("ripple_exact").get<bool>());
    }
    const ProcessResult text = Run({"--no-files", "--report", "--lang", "en", "--load", "R=10,L=1e-12,C=1e-12", "50",
                                    "200", "300", "300"});
    EXPECT_NE(text.out.find("Ripple peak to peak (from the harmonics to order "), std::string::npos) << text.out;
}

TEST_F(TesmoraTablesSteadyState, AGridVerdictNeedsTheWholeBand) {
    // --harmonics 37 stopped the band below order 38, which is over its limit.
    const ProcessResult r = Run(Words("--no-files --report=json --limits iec61000-3-2-a --modulation three-phase "
                                      "--load R=10,L=0.01 --harmonics 37 50 20 300 150"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json l = json::parse(r.out).at("limits");
    EXPECT_TRUE(l.at("complete").get<bool>());
    EXPECT_FALSE(l.at("pass").get<bool>());
    ASSERT_EQ(l.at("orders").size(), 39u);  // 2 ... 40
    EXPECT_EQ(l.at("orders")[36].at("order"), 38);
    EXPECT_FALSE(l.at("orders")[36].at("pass").get<bool>());
    // N = 5: the default band 4N + 1 = 21 reaches 40 all the same.
    const ProcessResult small = Run(Words("--no-files --report=json --limits iec61000-3-2-a --modulation unipolar "
                                          "--load R=10,L=0.01 50 5 300 150"));
    ASSERT_EQ(small.exitCode, 0) << small.err;
    EXPECT_TRUE(json::parse(small.out).at("limits").at("complete").get<bool>());
}

TEST_F(TesmoraTablesSteadyState, ThreePhasesWithADeadTimeAtAnyN) {
    // 20 kHz at 50 Hz is N = 200: each leg has a table of its own. The
    // report, a family and the plot take its dead time; the textbook's
    // average model (each leg's error a square wave of td fs Udc against
    // its current, V1 moved by about 4 td fs Udc / pi in quadrature with
    // the load's angle) sets the scale the exact figure must be near.
    const std::string design = "--modulation three-phase --dead-time 2 --load R=5,L=0.01 50 200 300 120";
    const ProcessResult r = Run(Words("--no-files --report=json " + design));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json j = json::parse(r.out);
    EXPECT_EQ(j.at("dead_time").at("model"), "exact");
    EXPECT_TRUE(j.at("dead_time").at("converged").get<bool>());
    EXPECT_EQ(j.at("dead_time").at("gaps"), 800);  // two edges a slot
    const double square = 4 * 2e-6 * 20000 * 300 / Pi, lag = std::atan(2 * Pi * 50 * 0.01 / 5);
    const double change = j.at("dead_time").at("fundamental_change_v");
    EXPECT_LT(change, -0.8 * square * std::cos(lag));
    EXPECT_GT(change, -1.2 * square);
    const ProcessResult family = Run(Words("--no-files --report=json --usin-list 100,120 " + design));
    ASSERT_EQ(family.exitCode, 0) << family.err;
    const json tables = json::parse(family.out).at("tables");
    ASSERT_EQ(tables.size(), 2u);
    // The family's table at 120 V is the single run's.
    EXPECT_EQ(tables[1].at("dead_time").at("fundamental_change_v"), change);
    const ProcessResult plot = Run(Words("--no-files --plot p.svg " + design));
    ASSERT_EQ(plot.exitCode, 0) << plot.err;
    EXPECT_NE(tesmora::testing::ReadFile(dir_.path() / "p.svg").find("<svg"), std::string::npos);
}

}  // namespace
