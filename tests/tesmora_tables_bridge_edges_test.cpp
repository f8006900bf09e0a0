// Designs at the edges of a bridge's domain, as a process: the figures that
// a separate comparator, an exact R-L solution or ngspice gave for each,
// and the messages that point to what works.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "posix_support.h"
#include "test_support.h"
#include "tesmora_tables_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tesmora::testing::ProcessResult;
using tesmora::testing::ReadFile;

// The CSV's rows as cells by column name.
std::vector<std::vector<std::string>> Rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::istringstream split(line);
        std::string cell;
        while (std::getline(split, cell, ',')) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

double Cell(const std::string& csv, int slot, const std::string& column) {
    const auto rows = Rows(csv);
    for (std::size_t c = 0; c < rows.front().size(); ++c) {
        if (rows.front()[c] == column) return std::stod(rows.at(static_cast<std::size_t>(slot) + 1).at(c));
    }
    ADD_FAILURE() << "no column " << column;
    return NAN;
}

struct Check {
    std::string what;
    std::function<double(const ProcessResult&, const fs::path&)> got;
    double want;
    double tolerance;
};

auto CsvCell(const char* file, int slot, const char* column) {
    return [=](const ProcessResult&, const fs::path& dir) { return Cell(ReadFile(dir / file), slot, column); };
}

auto JsonFigure(const char* pointer) {
    return [=](const ProcessResult& r, const fs::path&) { return json::parse(r.out).at(json::json_pointer(pointer)).get<double>(); };
}

auto HasWarning(const char* warning) {
    return [=](const ProcessResult& r, const fs::path&) {
        const json w = json::parse(r.out).at("warnings");
        return std::find(w.begin(), w.end(), warning) != w.end() ? 1.0 : 0.0;
    };
}

// How many of the legs' values sit within 1e-6 us of 0 or the slot without being it.
auto Slivers(const char* file, double slotUs) {
    return [=](const ProcessResult&, const fs::path& dir) {
        const auto rows = Rows(ReadFile(dir / file));
        double count = 0;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            for (std::size_t c = 2; c < rows[r].size() && c < 5; ++c) {
                const double v = std::stod(rows[r][c]);
                if ((v > 0 && v < 1e-6) || (v < slotUs && v > slotUs - 1e-6)) ++count;
            }
        }
        return count;
    };
}

using TesmoraTablesBridgeEdges = tesmora::testing::TesmoraTablesProcess;

TEST_F(TesmoraTablesBridgeEdges, FiguresAgreeWithModelsWrittenApart) {
    const std::vector<std::string> threePhase{"--modulation", "three-phase"};
    struct Case {
        std::vector<std::string> arguments;
        std::vector<Check> checks;
    };
    const Case cases[] = {
        // A clamp's jump inside a half slot: the comparator's on-times.
        {{"--reference", "dpwm0", "--sampling", "natural", "--csv", "x.csv", "50", "10", "600", "90"},
         {{"slot 1, second half", CsvCell("x.csv", 1, "a_second_us"), 444.69, 0.01},
          {"slot 18, first half", CsvCell("x.csv", 18, "a_first_us"), 223.2, 0.05}}},
        {{"--reference", "dpwm1", "--sampling", "natural", "--no-files", "--report=json", "50", "100", "600", "150"},
         {{"V1 / Usin", JsonFigure("/fundamental/ratio_to_usin"), 1.0011, 1e-4}}},
        // N = 4 at m = 0.5: the time above the carrier counted at 2e5 points a half slot.
        {{"--reference", "dpwm1", "--sampling", "natural", "--no-files", "--report=json", "50", "4", "600", "150"},
         {{"V1 / Usin", JsonFigure("/fundamental/ratio_to_usin"), 1.02048, 1e-4}}},
        // Legs B and C clip in slots 1, 8 and 6, 13; leg A nowhere.
        {{"--reference", "sine", "--sampling", "regular", "--no-files", "--report=json", "50", "7", "300", "152"},
         {{"clipped_count", JsonFigure("/widths/clipped_count"), 4, 0},
          {"overmodulation", HasWarning("overmodulation"), 1, 0}}},
        // Clamped slots of the legs of their own are 0 or the slot, not beside them.
        {{"--reference", "dpwm1", "--csv", "d.csv", "50", "10", "600", "346"},
         {{"slivers", Slivers("d.csv", 1000), 0, 0},
          {"leg C, slot 9", CsvCell("d.csv", 9, "c_on_us"), 0, 0},
          {"leg C, slot 19", CsvCell("d.csv", 19, "c_on_us"), 1000, 0}}},
        // One table for the three legs: the ripple of the exact R-L star solution (and ngspice).
        {{"--no-files", "--report=json", "--load", "R=10,L=0.02", "50", "21", "300", "120"},
         {{"ripple", JsonFigure("/current/ripple_peak_to_peak_a"), 0.865, 0.001}}},
        {{"--no-files", "--report=json", "--load", "R=10,L=0.02", "50", "9", "300", "120"},
         {{"ripple", JsonFigure("/current/ripple_peak_to_peak_a"), 2.04, 0.01}}},
        // Legs of their own switch apart: each leg's edges, counted from the definition.
        {{"--reference", "dpwm1", "--no-files", "--report=json", "--load", "R=10,L=0.01", "50", "100", "600", "150"},
         {{"edges of A", JsonFigure("/switching/legs/0/edges"), 274, 0},
          {"edges of B", JsonFigure("/switching/legs/1/edges"), 270, 0},
          {"edges of C", JsonFigure("/switching/legs/2/edges"), 270, 0},
          {"edges of all legs", JsonFigure("/switching/edges_all_legs"), 814, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = threePhase;
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::string trace = "tesmora-tables";
        for (const std::string& a : arguments) trace += " " + a;
        SCOPED_TRACE(trace);
        const ProcessResult r = Run(arguments);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (const Check& check : c.checks) {
            EXPECT_NEAR(check.got(r, dir_.path()), check.want, check.tolerance) << check.what;
        }
    }
}

TEST_F(TesmoraTablesBridgeEdges, NoSwitchingLossIndexWithoutInductanceAndTheReasonWhy) {
    const ProcessResult r = Run({"--modulation", "three-phase", "--reference", "dpwm1", "--no-files", "--report=json",
                                 "--load", "R=10", "50", "100", "600", "150"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json s = json::parse(r.out).at("switching");
    EXPECT_TRUE(s.at("loss_index_a").is_null());
    EXPECT_TRUE(s.at("loss_index_all_legs_a").is_null());
    EXPECT_TRUE(s.at("least").is_null());
    EXPECT_EQ(s.at("no_index_reason"),
              "no inductance: the current steps with the voltage at each edge, so the current switched is no one value");
    const ProcessResult text = Run({"--modulation", "three-phase", "--reference", "dpwm1", "--no-files", "--report",
                                    "--lang", "en", "--load", "R=10", "50", "100", "600", "150"});
    EXPECT_NE(text.out.find("  No switching loss index: no inductance: the current steps with the voltage at each "
                            "edge, so the current switched is no one value\n"),
              std::string::npos)
        << text.out;
}

TEST_F(TesmoraTablesBridgeEdges, AnAsymmetricSampleWithAnUpCountingTimerNamesCenterAligned) {
    const ProcessResult r = Run({"--modulation", "three-phase", "--header", "t.h", "--timer-clock", "72e6",
                                 "--sampling", "regular-asymmetric", "50", "200", "300", "100"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err,
              "tesmora-tables: --sampling regular-asymmetric samples both halves of a centred pulse: with "
              "--timer-clock add --center-aligned (an up-down counting timer), or use --sampling regular "
              "(see tesmora-tables --help)\n");
    EXPECT_FALSE(fs::exists(dir_.path() / "t.h"));
    // What it names works.
    EXPECT_EQ(Run({"--modulation", "three-phase", "--header", "t.h", "--timer-clock", "72e6", "--center-aligned",
                   "--sampling", "regular-asymmetric", "50", "200", "300", "100"})
                  .exitCode,
              0);
}

}  // namespace
