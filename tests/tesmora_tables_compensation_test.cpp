// tesmora-tables --compensate-dead-time as a process: what the header, the
// CSV, stderr and the report hold. The widths are judged by the first-order
// picture (away from the current's zero crossings each pulse gains the
// dead time where the current flows out of leg A and loses it where it
// flows in); the circuit itself is the time-step test's
// (dead_time_compensation_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "posix_support.h"
#include "tesmora_tables_process.h"

namespace {

using nlohmann::json;
using tesmora::testing::ProcessResult;
using tesmora::testing::ReadFile;
using TesmoraTablesCompensation = tesmora::testing::TesmoraTablesProcess;
constexpr double Pi = std::numbers::pi;

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Column `column` of every row after the CSV's header row.
std::vector<double> CsvColumn(const std::string& csv, std::size_t column) {
    std::vector<double> values;
    std::istringstream in(csv);
    std::string row;
    std::getline(in, row);
    while (std::getline(in, row)) {
        std::istringstream cells(row);
        std::string cell;
        for (std::size_t c = 0; c <= column; ++c) std::getline(cells, cell, ',');
        values.push_back(std::stod(cell));
    }
    return values;
}

// The numbers of the header's first array (decimal or 0x), its rows' comments left out.
std::vector<double> HeaderValues(const std::string& header) {
    const std::size_t from = header.find("] = {") + 5, to = header.find("\n};", from);
    std::string body = header.substr(from, to - from);
    for (std::size_t c = body.find("/*"); c != std::string::npos; c = body.find("/*")) {
        body.erase(c, body.find("*/", c) + 2 - c);
    }
    std::replace(body.begin(), body.end(), '{', ' ');
    std::replace(body.begin(), body.end(), '}', ' ');
    std::istringstream in(body);
    std::vector<double> values;
    for (std::string w; std::getline(in, w, ',');) {
        if (w.find_first_of("0123456789") != std::string::npos) values.push_back(std::stod(w));
    }
    return values;
}

TEST_F(TesmoraTablesCompensation, WithoutADeadTimeNothingChanges) {
    const char* designs[] = {
        "--modulation bipolar 50 99 300 220",
        "--modulation unipolar --alignment edge 50 40 300 200",
        "--modulation three-phase --sampling natural 50 100 300 120",
    };
    for (const char* design : designs) {
        SCOPED_TRACE(design);
        const std::string common = "--no-files --header t.h --csv t.csv --report=json --dead-time 0 --load "
                                   "R=10,L=0.0116 ";
        const ProcessResult plain = Run(Words(common + design));
        ASSERT_EQ(plain.exitCode, 0) << plain.err;
        const std::string header = ReadFile(dir_ / "t.h"), csv = ReadFile(dir_ / "t.csv");
        const ProcessResult asked = Run(Words(common + "--compensate-dead-time " + design));
        ASSERT_EQ(asked.exitCode, 0) << asked.err;
        EXPECT_EQ(asked.out, plain.out);
        EXPECT_EQ(asked.err, plain.err);
        EXPECT_EQ(ReadFile(dir_ / "t.h"), header);
        EXPECT_EQ(ReadFile(dir_ / "t.csv"), csv);
    }
}

TEST_F(TesmoraTablesCompensation, EachPulseTakesBackTheDeadTime) {
    const std::string design = "--modulation bipolar --dead-time 2 --load R=10,L=0.0116 50 99 300 220";
    const ProcessResult plain = Run(Words("--no-files --csv t.csv --report=json " + design));
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const std::vector<double> before = CsvColumn(ReadFile(dir_ / "t.csv"), 2);
    const double phase = json::parse(plain.out).at("current").at("phase_deg").get<double>() * Pi / 180;
    const ProcessResult r =
        Run(Words("--no-files --csv t.csv --header t.h --report=json --compensate-dead-time " + design));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<double> after = CsvColumn(ReadFile(dir_ / "t.csv"), 2);
    ASSERT_EQ(after.size(), 198u);
    int judged = 0;
    for (std::size_t k = 0; k < after.size(); ++k) {
        // The current out of leg A at the slot's middle, as a share of its peak.
        const double i = std::sin(2 * Pi * (k + 0.5) / 198 + phase);
        if (std::fabs(i) < 0.3) continue;
        ++judged;
        EXPECT_NEAR(after[k] - before[k], i > 0 ? 2 : -2, 0.05) << "slot " << k;
    }
    EXPECT_GT(judged, 150);
    // The header holds the same values, rounded to microseconds, and says what they are.
    const std::string header = ReadFile(dir_ / "t.h");
    const std::vector<double> written = HeaderValues(header);
    ASSERT_EQ(written.size(), after.size());
    for (std::size_t k = 0; k < after.size(); ++k) EXPECT_EQ(written[k], std::nearbyint(after[k])) << k;
    EXPECT_NE(header.find(" * Dead time: compensated for 2 us with the load R = 10 ohm, L = 0.0116 H:\n"),
              std::string::npos);
    EXPECT_NE(header.find("--modulation bipolar --compensate-dead-time --load R=10,L=0.0116 --dead-time 2 50 99 "
                          "300 220\n"),
              std::string::npos);
    EXPECT_NE(header.find(" at half its current\n"), std::string::npos);
}

TEST_F(TesmoraTablesCompensation, TheReportShowsBeforeAndAfter) {
    const ProcessResult r = Run(Words("--no-files --report=json --compensate-dead-time --modulation bipolar "
                                      "--dead-time 2 --load R=10,L=0.0116 50 99 300 220"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json c = json::parse(r.out).at("dead_time").at("compensation");
    EXPECT_TRUE(c.at("settled").get<bool>());
    EXPECT_EQ(c.at("clipped_slots"), 0);
    EXPECT_GT(c.at("passes").get<int>(), 1);
    EXPECT_EQ(c.at("dead_time_us"), 2.0);
    // 2 us at 9.9 kHz and 300 V: 2 * 4 td fs Udc / pi = 15.1 V by the first-order
    // picture; 14.4 V in the circuit (as ngspice found it), ripple included.
    EXPECT_NEAR(c.at("fundamental_change_before_v").get<double>(), -14.4, 0.2);
    EXPECT_LT(std::fabs(c.at("fundamental_change_v").get<double>()), 0.01);
    std::vector<int> orders;
    for (const json& h : c.at("harmonics")) {
        orders.push_back(h.at("order"));
        EXPECT_LT(5 * h.at("after_a").get<double>(), h.at("before_a").get<double>()) << h;
    }
    EXPECT_EQ(orders, (std::vector<int>{3, 5, 7, 9, 11, 13}));
    // Scaled as a whole, the load's current keeps its signs and zero crossings: the same figures.
    const json& others = c.at("other_loads");
    ASSERT_EQ(others.size(), 4u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(others[k].at("impedance_scale"), k == 0 ? 0.5 : 2.0);
        EXPECT_NEAR(others[k].at("fundamental_change_v").get<double>(), c.at("fundamental_change_v").get<double>(),
                    1e-6);
        EXPECT_NEAR(others[k].at("fundamental_a").get<double>(), c.at("fundamental_a").get<double>() / (k == 0 ? 0.5 : 2),
                    1e-6);
    }
    // Another angle is another current: the compensation no longer fits.
    EXPECT_EQ(others[3].at("inductance_scale"), 2.0);
    EXPECT_GT(std::fabs(others[3].at("fundamental_change_v").get<double>()), 0.5);
}

TEST_F(TesmoraTablesCompensation, ThePlotDrawsBothCurrentSpectra) {
    const std::string design = "--no-files --plot p.svg --lang en --modulation unipolar --dead-time 3 --load "
                               "R=5,L=0.0275 50 60 300 220";
    ASSERT_EQ(Run(Words(design)).exitCode, 0);
    EXPECT_EQ(ReadFile(dir_ / "p.svg").find("Orders 3"), std::string::npos);
    const ProcessResult r = Run(Words(design + " --compensate-dead-time"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string svg = ReadFile(dir_ / "p.svg");
    EXPECT_NE(svg.find(">Orders 3 … 13 of the load current: uncompensated, and compensated for the dead time of "
                       "3.000 µs</text>"),
              std::string::npos);
    // One bar of each for orders 3, 5 ... 13.
    for (const char* colour : {"#9a9a9a", "#3a6fb0"}) {
        const std::size_t at = svg.rfind(std::string("<path fill=\"none\" stroke=\"") + colour + "\" stroke-width");
        ASSERT_NE(at, std::string::npos) << colour;
        const std::size_t from = svg.find("d=\"", at), to = svg.find('"', from + 3);
        const std::string d = svg.substr(from, to - from);
        EXPECT_EQ(std::count(d.begin(), d.end(), 'M'), 6) << colour;
    }
}

TEST_F(TesmoraTablesCompensation, AFamilyIsCompensatedTableByTable) {
    const std::string design = "--no-files --compensate-dead-time --modulation bipolar --load R=10,L=0.0116 "
                               "--dead-time 2 ";
    const ProcessResult family = Run(Words(design + "--report=json --header f.h --usin-list 100,220 50 99 300 220"));
    ASSERT_EQ(family.exitCode, 0) << family.err;
    const json tables = json::parse(family.out).at("tables");
    const std::string header = ReadFile(dir_ / "f.h");
    EXPECT_NE(header.find(" * Dead time: each row compensated for 2 us with the load R = 10 ohm, L = 0.0116 H:\n"),
              std::string::npos);
    // The rows one after the other, as the values of the one array.
    const std::vector<double> rows = HeaderValues(header.substr(header.find("SPWMTABLE[SPWMTABLE_COUNT]")));
    ASSERT_EQ(rows.size(), 2 * 198u);
    for (int k = 0; k < 2; ++k) {
        const std::string usin = k == 0 ? "100" : "220";
        SCOPED_TRACE(usin);
        const ProcessResult alone = Run(Words(design + "--report=json --header t.h 50 99 300 " + usin));
        ASSERT_EQ(alone.exitCode, 0) << alone.err;
        EXPECT_EQ(tables[k].at("dead_time").at("compensation"), json::parse(alone.out).at("dead_time").at("compensation"));
        const std::vector<double> own = HeaderValues(ReadFile(dir_ / "t.h"));
        EXPECT_EQ(std::vector<double>(rows.begin() + k * 198, rows.begin() + (k + 1) * 198), own);
    }
}

TEST_F(TesmoraTablesCompensation, TheTextReportNamesWhatItLists) {
    // The compensated table, as written, has no exact half-wave symmetry:
    // the current's list has the even orders, and its heading says so.
    const ProcessResult r = Run(Words("--no-files --report --compensate-dead-time --modulation bipolar "
                                      "--dead-time 2 --load R=10,L=0.0116 50 99 300 220"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\n谐波（各次 2 … 397，无半波对称）\n"), std::string::npos) << r.out;
    const std::size_t current = r.out.find("\n电流谐波（各次 2 … 397）\n");
    ASSERT_NE(current, std::string::npos);
    // Its first row, after the column names, is the 2nd.
    const std::size_t rows = r.out.find('\n', r.out.find('\n', current + 1) + 1);
    EXPECT_EQ(r.out.substr(rows, 9), "\n     2  ");
    EXPECT_NE(r.out.find("\n  不能完全补偿的时隙：0 个\n"), std::string::npos);
}

TEST_F(TesmoraTablesCompensation, SlotsThatCannotBeCompensatedAreSaid) {
    const char* designs[] = {
        // m = 1: the slots at the peak would need more than the whole slot.
        "--modulation bipolar --dead-time 2 --load R=10,L=0.0116 50 99 300 300",
        // Off-times that the compensation takes near the dead time: gaps that
        // swallow the next edge on one pass and not on the next.
        "--modulation unipolar --dead-time 1 --load R=5,L=0.01 50 500 300 250",
    };
    for (const char* design : designs) {
        SCOPED_TRACE(design);
        const ProcessResult r = Run(Words(std::string("--no-files --report=json --compensate-dead-time ") + design));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const json c = json::parse(r.out).at("dead_time").at("compensation");
        const int clipped = c.at("clipped_slots");
        EXPECT_GT(clipped, 0);
        EXPECT_TRUE(c.at("settled").get<bool>());
        EXPECT_EQ(r.err, "tesmora-tables: warning: --compensate-dead-time: " + std::to_string(clipped) +
                             " slots would need a pulse below 0 or beyond the slot, or swing from pass to pass: they "
                             "are clipped at the slot's end (or a sliver inside it, where its edges' gaps come "
                             "nearer) or held where they swing, and the dead time is not made up in full in them\n");
    }
}

TEST_F(TesmoraTablesCompensation, AnStm32IsCompensatedForTheDeadTimeItsCodeMakes) {
    // 1.99 us at 72 MHz is 143.28 clocks: the DTG makes 144, 2 us.
    const ProcessResult r = Run(Words("--no-files --header s.h --report=json --compensate-dead-time --target stm32 "
                                      "--timer-clock 72e6 --modulation three-phase --dead-time 1.99 --load "
                                      "R=5,L=0.0275 50 100 300 120"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json d = json::parse(r.out).at("dead_time");
    EXPECT_DOUBLE_EQ(d.at("compensation").at("dead_time_us").get<double>(), 2.0);
    EXPECT_DOUBLE_EQ(d.at("us").get<double>(), 2.0);
    EXPECT_NE(ReadFile(dir_ / "s.h").find(" * Dead time: compensated for 2 us with the load R = 5 ohm, L = 0.0275 H:\n"),
              std::string::npos);
}

}  // namespace
