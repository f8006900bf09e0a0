// tesmora-tables --target as a process: the usage errors, the generic header
// as it always was, and the playback of each timer's registers. A model
// written here from the reference manuals' words turns the header's
// register values and table back into the pin's level tick by tick; its
// pulses must give the report's fundamental, area, switching frequency and
// count of slots the timer cannot play as asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "posix_support.h"
#include "report_reference.h"
#include "tesmora_tables_process.h"
#include "test_support.h"

namespace {

using nlohmann::json;
using tesmora::testing::Edge;
using tesmora::testing::Fourier;
using tesmora::testing::ProcessResult;

class Target : public tesmora::testing::TesmoraTablesProcess {
protected:
    std::filesystem::path Dir() const { return dir_.path(); }
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

int Lines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

TEST_F(Target, UsageErrorsWriteNothing) {
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    const Case cases[] = {
        {{"--target", "avr", "--prescaler", "3"}, "1, 8, 64, 256 or 1024, not 3"},
        {{"--target", "avr", "--prescaler", "8", "--dead-time", "1"}, "needs --center-aligned"},
        {{"--target", "rp2040", "--prescaler", "0.3333333333"}, "sixteenths"},
        {{"--target", "rp2040", "--prescaler", "1.3333333333"}, "sixteenths"},
        {{"--target", "rp2040", "--dead-time", "1"}, "needs --center-aligned"},
        // 4032 clocks at 72 MHz are 56 us.
        {{"--target", "stm32", "--dead-time", "56.01"}, "longest at 72000000 Hz: 56 us"},
        {{"--target", "stm32", "--prescaler", "2.5"}, "whole prescaler"},
        {{"--target", "pic"}, "generic, stm32, avr or rp2040"},
        // Two outputs: two legs, or one leg's two switches; fast PWM's OC1B
        // is the BOTTOM marker of the classic table.
        {{"--target", "avr", "--modulation", "bipolar"}, "with --modulation needs --center-aligned: OC1B"},
        {{"--target", "rp2040", "--modulation", "three-phase"}, "has two outputs; for --modulation three-phase"},
        {{"--target", "avr", "--modulation", "unipolar", "--center-aligned", "--dead-time", "1"},
         "no dead time between a leg's switches"},
        // Timer1 and a slice load their compare registers once a slot.
        {{"--target", "rp2040", "--modulation", "bipolar", "--sampling", "regular-asymmetric", "--center-aligned"},
         "loads its compare registers once a slot"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--header", "t.h", "--timer-clock", "72e6"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(testing::PrintToString(arguments));
        const ProcessResult r = Run(arguments);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(std::filesystem::is_empty(Dir()));
    }
    // A slot shorter than two counts has no period register worth the name.
    const ProcessResult slow = Run({"--header", "t.h", "--timer-clock", "1000", "--target", "rp2040"});
    EXPECT_EQ(slow.exitCode, 2);
    EXPECT_EQ(Lines(slow.err), 1) << slow.err;
    EXPECT_NE(slow.err.find("and a timer needs at least 2"), std::string::npos) << slow.err;
    EXPECT_TRUE(std::filesystem::is_empty(Dir()));
    // Without a clock there are no registers to count.
    const ProcessResult r = Run({"--no-files", "--header", "t.h", "--target", "stm32"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("needs --timer-clock"), std::string::npos) << r.err;
}

TEST_F(Target, GenericIsTheHeaderAndReportOfBefore) {
    const std::vector<std::vector<std::string>> options{
        {"--timer-clock", "72e6"},
        {"--timer-clock", "16e6", "--prescaler", "8", "--center-aligned", "--dec"},
        {"--timer-clock", "48e6", "--max-duty", "0.9", "--min-pulse", "2"},
    };
    for (const auto& o : options) {
        SCOPED_TRACE(testing::PrintToString(o));
        std::vector<std::string> before{"--no-files", "--header", "before.h", "--report=json"};
        std::vector<std::string> generic{"--no-files", "--header", "generic.h", "--report=json",
                                         "--target", "generic"};
        before.insert(before.end(), o.begin(), o.end());
        generic.insert(generic.end(), o.begin(), o.end());
        const ProcessResult a = Run(before);
        const ProcessResult b = Run(generic);
        ASSERT_EQ(a.exitCode, 0) << a.err;
        ASSERT_EQ(b.exitCode, 0) << b.err;
        EXPECT_EQ(a.out, b.out);
        std::string headerA = tesmora::testing::ReadFile(Dir() / "before.h");
        std::string headerB = tesmora::testing::ReadFile(Dir() / "generic.h");
        // Only the file's own name differs: in the first line, the command and the guard.
        headerB = Replaced(Replaced(headerB, "generic", "before"), "GENERIC", "BEFORE");
        EXPECT_EQ(headerA, headerB);
        EXPECT_EQ(headerA.find("_HALF_PERIOD"), std::string::npos);
    }
}

// --- The model -----------------------------------------------------------

struct Header {
    std::map<std::string, double> defines;
    std::vector<double> table;
    std::vector<double> low;  // NAME_LOW, when there is one
};

std::vector<double> Items(const std::string& text, const std::string& array) {
    std::vector<double> items;
    const std::size_t at = text.find(array + "[SPWMTABLE_LENGTH] = {");
    if (at == std::string::npos) return items;
    const std::size_t open = text.find('{', at);
    const std::size_t close = text.find('}', open);
    std::stringstream list(text.substr(open + 1, close - open - 1));
    std::string item;
    while (std::getline(list, item, ',')) items.push_back(std::stod(item));
    return items;
}

Header ReadHeader(const std::string& text) {
    Header h;
    // "#define SPWMTABLE_ARR 35999UL  /* ... */": a name and a whole number.
    std::stringstream lines(text);
    std::string line;
    const std::string define = "#define SPWMTABLE_";
    while (std::getline(lines, line)) {
        if (line.rfind(define, 0) != 0) continue;
        std::stringstream words(line.substr(define.size()));
        std::string name, value;
        words >> name >> value;
        if (!value.empty() && value[0] >= '0' && value[0] <= '9') h.defines[name] = std::stod(value);
    }
    h.table = Items(text, "SPWMTABLE");
    h.low = Items(text, "SPWMTABLE_LOW");
    return h;
}

// One tick of the counter: its value and whether it counts up.
struct Tick {
    double value;
    bool up;
};

// The counter's ticks over one slot, from one load of the compare value to
// the next, as each manual describes the counting.
std::vector<Tick> SlotTicks(const std::string& target, bool centre, const Header& h) {
    std::vector<Tick> ticks;
    auto up = [&](double from, double to) {
        for (double v = from; v <= to; ++v) ticks.push_back({v, true});
    };
    auto down = [&](double from, double to) {
        for (double v = from; v >= to; --v) ticks.push_back({v, false});
    };
    if (target == "stm32") {
        const double arr = h.defines.at("ARR");
        // Up-counting: 0 ... ARR, then an overflow. Centre-aligned: from 0 to
        // ARR - 1, an overflow, then from ARR down to 1, an underflow; the
        // update comes every second of these (RCR = 1) at the overflow.
        if (centre) {
            down(arr, 1);
            up(0, arr - 1);
        } else {
            up(0, arr);
        }
    } else if (target == "avr") {
        const double icr1 = h.defines.at("ICR1");
        // Fast PWM: BOTTOM to TOP, then BOTTOM again. Phase and frequency
        // correct: BOTTOM to TOP to BOTTOM, OCR1x updated at BOTTOM.
        if (centre) {
            up(0, icr1 - 1);
            down(icr1, 1);
        } else {
            up(0, icr1);
        }
    } else {
        const double top = h.defines.at("WRAP");
        // Up to TOP then wrap to 0; phase-correct: up to TOP, down to 0, CC
        // latched on the 0 to 0 transition.
        up(0, top);
        if (centre) down(top, 0);
    }
    return ticks;
}

// The pin's level in one tick, by the compare output rules.
bool High(const std::string& target, bool centre, const Tick& t, double compare) {
    if (target == "stm32") {
        // PWM mode 1: counting up, active while CNT < CCR; counting down,
        // inactive while CNT > CCR, else active.
        return t.up ? t.value < compare : t.value <= compare;
    }
    if (target == "avr") {
        // Inverting, phase and frequency correct: set on the match counting
        // up, cleared on the match counting down.
        if (centre) return t.up ? t.value >= compare : t.value > compare;
        // Fast PWM, non-inverting: set at BOTTOM, cleared on the match; OCR1x
        // = BOTTOM is a spike one tick long, so the match tick is still high.
        return t.value <= compare;
    }
    // RP2040: high while the counter is below CC; channel A is inverted when
    // counting up and down.
    return centre ? !(t.value < compare) : t.value < compare;
}

// The low side's channel, not inverted, when counting up and down.
bool LowHigh(const std::string& target, const Tick& t, double compare) {
    if (target == "avr") return t.up ? t.value < compare : t.value <= compare;
    return t.value < compare;
}

struct Played {
    std::vector<Edge> pulses;  // both halves
    double period = 0;         // seconds
    double onUs = 0;           // of the first half
    std::vector<double> onTicksPerSlot;
    std::vector<double> onClocksPerSlot;  // in system clocks (the RP2040's divider)
    double slotSeconds = 0;               // the first slot
};

// Plays the first half period and mirrors it. The tick lasts prescaler /
// clock, or for the RP2040 DIV_INT system clocks, one more each time the
// fraction's sixteenths add up past 16.
Played Play(const std::string& target, bool centre, const Header& h, double clockHz,
            double prescaler, double udc, double deadTimeSeconds) {
    Played p;
    const std::vector<Tick> slot = SlotTicks(target, centre, h);
    const bool divider = target == "rp2040";
    const int divInt = divider ? static_cast<int>(h.defines.at("DIV_INT")) : 0;
    const int divFrac = divider ? static_cast<int>(h.defines.at("DIV_FRAC")) : 0;
    int accumulator = 0;
    double clocks = 0;  // system clocks so far
    double t = 0;
    for (std::size_t i = 0; i < h.table.size(); ++i) {
        double onTicks = 0;
        double onClocks = 0;
        const double slotStart = t;
        for (const Tick& tick : slot) {
            double length = prescaler / clockHz;
            if (divider) {
                int c = divInt;
                accumulator += divFrac;
                if (accumulator >= 16) {
                    accumulator -= 16;
                    ++c;
                }
                length = c / clockHz;
                clocks += c;
            }
            if (High(target, centre, tick, h.table[i])) {
                ++onTicks;
                onClocks += std::round(length * clockHz);
                if (!p.pulses.empty() && p.pulses.back().to == t) {
                    p.pulses.back().to = t + length;
                } else {
                    p.pulses.push_back({t, t + length, udc});
                }
            }
            t += length;
        }
        if (i == 0) p.slotSeconds = t - slotStart;
        p.onTicksPerSlot.push_back(onTicks);
        p.onClocksPerSlot.push_back(onClocks);
    }
    (void)clocks;
    // The report's area is of the pulses before the dead time.
    for (const Edge& e : p.pulses) p.onUs += (e.to - e.from) * 1e6;
    // An STM32's dead-time generator delays each rising edge of OCx; a pulse
    // no longer than that is lost.
    if (deadTimeSeconds > 0) {
        std::vector<Edge> kept;
        for (Edge e : p.pulses) {
            e.from += deadTimeSeconds;
            if (e.to > e.from) kept.push_back(e);
        }
        p.pulses = kept;
    }
    const std::size_t half = p.pulses.size();
    for (std::size_t k = 0; k < half; ++k) {
        const Edge e = p.pulses[k];
        p.pulses.push_back({e.from + t, e.to + t, -e.height});
    }
    p.period = 2 * t;
    return p;
}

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

struct PlaybackCase {
    std::string target;
    bool centre;
    double clockHz;
    double prescaler;
    int usin;
    double deadTimeUs;     // STM32: its DTG; 0: none
    double tolerance;      // relative, of the fundamental
    int expectedInexact;   // -1: whatever the model counts, but some
};

TEST_F(Target, RegistersPlayBackAsTheReportSays) {
    const int f = 50, n = 20, udc = 300;
    const PlaybackCase cases[] = {
        // Slots of about 100 ticks (50 when counting up and down).
        {"stm32", false, 200e3, 1, 220, 0, 1e-9, 0},
        {"stm32", true, 200e3, 1, 220, 0, 1e-9, 0},
        {"stm32", false, 400e3, 2, 150, 0, 1e-9, 0},
        // 21 us is 4.2 ticks: DTG 5 makes 25 us.
        {"stm32", true, 200e3, 1, 220, 21, 1e-9, 0},
        {"avr", false, 1.6e6, 8, 220, 0, 1e-9, 0},
        {"avr", true, 1.6e6, 8, 220, 0, 1e-9, 0},
        // Usin 10 V: the first and last pulses are below half a count, and
        // fast PWM plays each as a spike of one tick.
        {"avr", false, 1.6e6, 8, 10, 0, 1e-9, 2},
        {"avr", true, 1.6e6, 8, 10, 0, 1e-9, 0},
        {"rp2040", false, 400e3, 2, 220, 0, 1e-9, 0},
        {"rp2040", true, 400e3, 2, 220, 0, 1e-9, 0},
        // 2 + 9/16: the ticks are 2 or 3 clocks; the mean is exact, single
        // pulses are a clock off.
        {"rp2040", false, 1e6, 2.5625, 220, 0, 2e-3, -1},
        {"rp2040", true, 1e6, 2.5625, 220, 0, 2e-3, -1},
    };
    const std::vector<double> exact = ExactSeconds(f, n, udc, 220);
    for (const PlaybackCase& c : cases) {
        SCOPED_TRACE(c.target + (c.centre ? " centre-aligned" : " edge-aligned") + " at " +
                     std::to_string(c.clockHz) + " / " + std::to_string(c.prescaler) + ", Usin " +
                     std::to_string(c.usin));
        std::vector<std::string> arguments{"--no-files", "--header", "t.h", "--dec", "--report=json",
                                           "--target", c.target, "--timer-clock",
                                           std::to_string(c.clockHz), "--prescaler",
                                           std::to_string(c.prescaler)};
        if (c.centre) arguments.push_back("--center-aligned");
        if (c.deadTimeUs > 0) arguments.insert(arguments.end(), {"--dead-time", std::to_string(c.deadTimeUs)});
        for (int v : {f, n, udc, c.usin}) arguments.push_back(std::to_string(v));
        const ProcessResult r = Run(arguments);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const json j = json::parse(r.out);
        const Header h = ReadHeader(tesmora::testing::ReadFile(Dir() / "t.h"));
        ASSERT_EQ(h.table.size(), static_cast<std::size_t>(n));

        double deadTime = 0;
        if (c.deadTimeUs > 0) {
            // DTG below 128: DTG times tDTS, which is the clock with CKD = 0.
            ASSERT_EQ(h.defines.at("CKD"), 0);
            ASSERT_LT(h.defines.at("DTG"), 128);
            deadTime = h.defines.at("DTG") / c.clockHz;
            EXPECT_EQ(h.defines.at("DEAD_TIME_NS"), std::round(deadTime * 1e9));
            EXPECT_GE(deadTime * 1e6, c.deadTimeUs);
            EXPECT_LT((h.defines.at("DTG") - 1) / c.clockHz * 1e6, c.deadTimeUs);
        }
        const Played played = Play(c.target, c.centre, h, c.clockHz, c.prescaler, udc, deadTime);

        const json& timer = j["timer"];
        EXPECT_EQ(timer["target"], c.target);
        for (const auto& [name, value] : timer["registers"].items()) {
            EXPECT_EQ(value.get<double>(), h.defines.at(name)) << name;
        }
        const double fundamental = Fourier(played.pulses, played.period, 1).Amplitude();
        EXPECT_NEAR(j["fundamental"]["amplitude_v"].get<double>(), fundamental, c.tolerance * fundamental);
        EXPECT_NEAR(j["area"]["table_us"].get<double>(), played.onUs,
                    c.tolerance == 1e-9 ? 1e-6 : 1e-3 * played.onUs);
        EXPECT_NEAR(timer["achieved_switching_hz"].get<double>(), 2 * n / played.period,
                    c.tolerance * 2 * n / played.period);

        // What the timer's rules change: the played pulses against pulses of
        // exactly the asked counts, at the slot's start or in its middle.
        if (c.deadTimeUs == 0 && c.tolerance == 1e-9) {
            const std::vector<double> asked = ExactSeconds(f, n, udc, c.usin);
            const double count = (c.centre ? 2 : 1) * c.prescaler / c.clockHz;
            std::vector<Edge> ideal;
            for (int half = 0; half < 2; ++half) {
                for (int i = 0; i < n; ++i) {
                    const double w = std::nearbyint(asked[i] / count) * count;
                    const double start = (half * n + i + (c.centre ? 0.5 : 0)) * played.slotSeconds -
                                         (c.centre ? w / 2 : 0);
                    if (w > 0) ideal.push_back({start, start + w, half ? -1.0 * udc : udc});
                }
            }
            const double change = fundamental - Fourier(ideal, played.period, 1).Amplitude();
            EXPECT_NEAR(timer["playback_change_v"].get<double>(), change, 1e-9 * fundamental);
            if (c.expectedInexact == 0) {
                EXPECT_NEAR(change, 0, 1e-9 * fundamental);
            }
        }

        // The slot the registers make is the one asked for, to the nearest count.
        const double counts = std::nearbyint(c.clockHz / c.prescaler / (2.0 * n * f) / (c.centre ? 2 : 1));
        EXPECT_NEAR(played.slotSeconds, counts * (c.centre ? 2 : 1) * c.prescaler / c.clockHz,
                    c.tolerance == 1e-9 ? 1e-12 : 2 / c.clockHz);

        // The slots the timer cannot make as the table asks: the asked
        // counts are round(w * clock / prescaler), halved up and down.
        const double ticksPerCount = c.centre ? 2 : 1;
        const std::vector<double> widths = ExactSeconds(f, n, udc, c.usin);
        int inexact = 0;
        for (int i = 0; i < n; ++i) {
            const double asked = std::nearbyint(widths[i] * c.clockHz / c.prescaler / ticksPerCount);
            if (c.target == "rp2040") {
                inexact += played.onClocksPerSlot[i] != asked * ticksPerCount * c.prescaler;
            } else {
                inexact += played.onTicksPerSlot[i] != asked * ticksPerCount;
            }
        }
        EXPECT_EQ(timer["inexact_slots"].get<int>(), inexact);
        if (c.expectedInexact >= 0) {
            EXPECT_EQ(inexact, c.expectedInexact);
        } else {
            EXPECT_GT(inexact, 0);
        }
        if (c.expectedInexact > 0 && c.target == "avr") {
            EXPECT_NE(r.err.find("fast PWM cannot make"), std::string::npos) << r.err;
        }
        if (c.target == "rp2040" && c.prescaler != std::floor(c.prescaler)) {
            EXPECT_NE(r.err.find("fractional"), std::string::npos) << r.err;
        }
    }
    (void)exact;
}

std::vector<std::map<std::string, std::string>> ReadCsv(const std::string& text) {
    std::vector<std::map<std::string, std::string>> rows;
    std::stringstream lines(text);
    std::string line;
    std::vector<std::string> names;
    // CR LF line ends, as RFC 4180 has them.
    auto cells = [](std::string l) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        std::vector<std::string> c;
        std::stringstream in(l);
        std::string cell;
        while (std::getline(in, cell, ',')) c.push_back(cell);
        return c;
    };
    if (std::getline(lines, line)) names = cells(line);
    while (std::getline(lines, line)) {
        const std::vector<std::string> c = cells(line);
        std::map<std::string, std::string> row;
        for (std::size_t k = 0; k < names.size() && k < c.size(); ++k) row[names[k]] = c[k];
        rows.push_back(row);
    }
    return rows;
}

// A bridge on an STM32: every leg's values, played tick by tick from the
// header by the timer's rules and unfolded by the header's own rule, are
// the on-times the CSV lists for every leg and slot.
TEST_F(Target, Stm32BridgesPlayTheCsvsOnTimes) {
    struct Case {
        std::string kind, sampling;
        bool centre;
        int n;
    };
    for (const Case& c : {Case{"bipolar", "equal-area", false, 21}, Case{"unipolar", "equal-area", true, 21},
                          Case{"three-phase", "natural", true, 21}, Case{"three-phase", "equal-area", true, 20}}) {
        SCOPED_TRACE(c.kind + " " + c.sampling + (c.centre ? " centre-aligned" : " edge-aligned"));
        std::vector<std::string> arguments{"--header", "t.h", "--csv", "t.csv", "--dec", "--report=json",
                                           "--modulation", c.kind, "--sampling", c.sampling, "--target",
                                           "stm32", "--timer-clock", "400e3"};
        if (c.centre) arguments.push_back("--center-aligned");
        arguments.insert(arguments.end(), {"50", std::to_string(c.n), "300", "170"});
        const ProcessResult r = Run(arguments);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Header h = ReadHeader(tesmora::testing::ReadFile(Dir() / "t.h"));
        const auto csv = ReadCsv(tesmora::testing::ReadFile(Dir() / "t.csv"));
        const json j = json::parse(r.out);
        EXPECT_EQ(j["timer"]["target"], "stm32");
        for (const auto& [name, value] : j["timer"]["registers"].items()) {
            EXPECT_EQ(value.get<double>(), h.defines.at(name)) << name;
        }
        const int slots = static_cast<int>(h.defines.at("SLOTS"));
        const int per = static_cast<int>(h.defines.at("VALUES_PER_SLOT"));
        ASSERT_EQ(csv.size(), static_cast<std::size_t>(slots));
        // An update a slot, or at every over- and underflow with a value a half.
        EXPECT_EQ(h.defines.at("RCR"), c.centre && per == 1 ? 1 : 0);
        const bool rows = h.defines.count("LEGS") != 0;
        const int legs = c.kind == "three-phase" ? 3 : 2;
        std::vector<double> table = h.table;
        if (rows) {
            // NAME[3][LENGTH] reads as one list of 3 * LENGTH items.
            const std::string text = tesmora::testing::ReadFile(Dir() / "t.h");
            const std::size_t open = text.find("] = {");
            const std::size_t close = text.find("};", open);
            std::string items = text.substr(open + 5, close - open - 5);
            for (std::size_t at = items.find("/*"); at != std::string::npos; at = items.find("/*")) {
                items.erase(at, items.find("*/", at) + 2 - at);  // the rows' "leg A" comments
            }
            for (char& ch : items) {
                if (ch == '{' || ch == '}') ch = ' ';
            }
            table.clear();
            std::stringstream list(items);
            std::string item;
            while (std::getline(list, item, ',')) {
                if (item.find_first_of("0123456789") != std::string::npos) table.push_back(std::stod(item));
            }
            ASSERT_EQ(table.size(), static_cast<std::size_t>(3 * slots * per));
        }
        const std::vector<Tick> slotTicks = SlotTicks("stm32", c.centre, h);
        const double arr = h.defines.at("ARR");
        for (int leg = 0; leg < legs; ++leg) {
            const char name = static_cast<char>('a' + leg);
            for (int k = 0; k < slots; ++k) {
                // The unfolding rule: leg B in slot k is leg A in slot
                // (k + SLOTS - OFFSET) % SLOTS, leg C with twice the offset.
                int source = k;
                if (!rows && leg > 0) {
                    const double offset = c.kind == "unipolar" ? h.defines.at("LEG_B_OFFSET")
                                          : c.kind == "three-phase" ? leg * h.defines.at("PHASE_OFFSET")
                                                                    : 0;
                    source = (k + slots - static_cast<int>(offset) % slots) % slots;
                }
                const std::size_t base = static_cast<std::size_t>((rows ? leg * slots : 0) + source) * per;
                // Each half of the slot with its own value when there are two.
                double first = 0, second = 0;
                for (std::size_t t = 0; t < slotTicks.size(); ++t) {
                    const bool firstHalf = t < slotTicks.size() / 2;
                    const double compare = table[base + (per == 2 && !firstHalf ? 1 : 0)];
                    bool high = High("stm32", c.centre, slotTicks[t], compare);
                    if (c.kind == "bipolar" && leg == 1) high = !high;  // PWM mode 2 on the same value
                    (firstHalf ? first : second) += high;
                }
                const auto& row = csv[static_cast<std::size_t>(k)];
                if (per == 2) {
                    EXPECT_EQ(first, std::min(std::stod(row.at(std::string(1, name) + "_first_counts")), arr))
                        << name << " slot " << k;
                    EXPECT_EQ(second, std::min(std::stod(row.at(std::string(1, name) + "_second_counts")), arr))
                        << name << " slot " << k;
                } else {
                    const double counts = std::stod(row.at(std::string(1, name) + "_on_counts"));
                    const double ticks = static_cast<double>(slotTicks.size());
                    EXPECT_EQ(first + second, std::min(counts * (c.centre ? 2 : 1), ticks)) << name << " slot " << k;
                }
            }
        }
    }
}

// --dma-burst: each slot's three CCR values side by side are the three legs
// the CSV lists for that slot, whether the legs are copies of one table or
// tables of their own.
TEST_F(Target, DmaBurstHoldsTheThreeLegsOfEachSlot) {
    for (const std::string n : {"21", "20"}) {
        SCOPED_TRACE("N = " + n);
        const ProcessResult r = Run({"--header", "t.h", "--csv", "t.csv", "--dec", "--modulation", "three-phase",
                                     "--target", "stm32", "--timer-clock", "400e3", "--center-aligned",
                                     "--dma-burst", "50", n, "300", "170"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string text = tesmora::testing::ReadFile(Dir() / "t.h");
        const Header h = ReadHeader(text);
        EXPECT_EQ(h.defines.at("BURST"), 3);
        const std::size_t open = text.find("[SPWMTABLE_LENGTH][3] = {");
        ASSERT_NE(open, std::string::npos);
        std::stringstream rows(text.substr(open, text.find("};", open) - open));
        std::string line;
        std::getline(rows, line);
        const auto csv = ReadCsv(tesmora::testing::ReadFile(Dir() / "t.csv"));
        std::size_t slot = 0;
        while (std::getline(rows, line)) {
            for (char& ch : line) {
                if (ch == '{' || ch == '}' || ch == ',') ch = ' ';
            }
            std::stringstream items(line);
            double a = -1, b = -1, c = -1;
            items >> a >> b >> c;
            ASSERT_LT(slot, csv.size());
            EXPECT_EQ(a, std::stod(csv[slot].at("a_on_counts"))) << "slot " << slot;
            EXPECT_EQ(b, std::stod(csv[slot].at("b_on_counts"))) << "slot " << slot;
            EXPECT_EQ(c, std::stod(csv[slot].at("c_on_counts"))) << "slot " << slot;
            ++slot;
        }
        EXPECT_EQ(slot, csv.size());
    }
    const ProcessResult r = Run({"--header", "u.h", "--modulation", "unipolar", "--target", "stm32",
                                 "--timer-clock", "72e6", "--dma-burst", "50", "21", "300", "170"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("--dma-burst needs --target stm32, --modulation three-phase"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(Dir() / "u.h"));
}

// Timer1 and a PWM slice have no dead-time generator: the low side's own
// table must keep it off for the dead time on both sides of every pulse.
TEST_F(Target, LowTablesKeepTheDeadTime) {
    struct Case {
        std::string target;
        double clockHz, prescaler, deadTimeUs, deadTicks;
    };
    for (const Case& c : {Case{"avr", 16e6, 8, 1, 2}, Case{"avr", 16e6, 1, 0.3, 5},
                          Case{"rp2040", 125e6, 1, 0.5, 63}}) {
        SCOPED_TRACE(c.target + " " + std::to_string(c.deadTimeUs) + " us");
        const ProcessResult r = Run({"--no-files", "--header", "t.h", "--dec", "--target", c.target,
                                     "--timer-clock", std::to_string(c.clockHz), "--prescaler",
                                     std::to_string(c.prescaler), "--center-aligned", "--dead-time",
                                     std::to_string(c.deadTimeUs), "50", "20", "300", "220"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Header h = ReadHeader(tesmora::testing::ReadFile(Dir() / "t.h"));
        ASSERT_EQ(h.low.size(), h.table.size());
        // In whole nanoseconds, an exact half to the even one (312.5 ns: 312).
        EXPECT_EQ(h.defines.at("DEAD_TIME_NS"), std::nearbyint(c.deadTicks * c.prescaler / c.clockHz * 1e9));
        // The pins over the half period, tick by tick.
        const std::vector<Tick> slot = SlotTicks(c.target, true, h);
        std::vector<bool> high, low;
        for (std::size_t i = 0; i < h.table.size(); ++i) {
            for (const Tick& t : slot) {
                high.push_back(High(c.target, true, t, h.table[i]));
                low.push_back(LowHigh(c.target, t, h.low[i]));
            }
        }
        int edges = 0;
        for (std::size_t k = 0; k < high.size(); ++k) {
            ASSERT_FALSE(high[k] && low[k]) << "tick " << k;
            const bool rises = k > 0 && high[k] && !high[k - 1];
            const bool falls = k > 0 && !high[k] && high[k - 1];
            const std::size_t d = static_cast<std::size_t>(c.deadTicks);
            if (rises && k >= d + 1) {
                // Off for exactly the dead time before the high side turns on.
                EXPECT_TRUE(low[k - d - 1]) << "tick " << k;
                for (std::size_t m = k - d; m < k; ++m) EXPECT_FALSE(low[m]) << "tick " << m;
                ++edges;
            }
            if (falls && k + d < low.size()) {
                for (std::size_t m = k; m < k + d; ++m) EXPECT_FALSE(low[m]) << "tick " << m;
                EXPECT_TRUE(low[k + d]) << "tick " << k;
                ++edges;
            }
        }
        EXPECT_GE(edges, 38);
    }
}


// The two pins of a leg over a whole half period, tick by tick, with the
// length of every tick in system clocks (a fractional RP2040 divider makes
// some one clock longer).
struct LegTicks {
    std::vector<bool> high, low;
    std::vector<int> clocks;
    std::vector<double> highTicksPerSlot;
};

LegTicks PlayLeg(const std::string& target, const Header& h, int clocksPerTick) {
    LegTicks leg;
    const std::vector<Tick> slot = SlotTicks(target, true, h);
    const bool divider = target == "rp2040";
    const int divInt = divider ? static_cast<int>(h.defines.at("DIV_INT")) : clocksPerTick;
    const int divFrac = divider ? static_cast<int>(h.defines.at("DIV_FRAC")) : 0;
    int accumulator = 0;
    for (std::size_t i = 0; i < h.table.size(); ++i) {
        double on = 0;
        for (const Tick& t : slot) {
            leg.high.push_back(High(target, true, t, h.table[i]));
            leg.low.push_back(LowHigh(target, t, h.low[i]));
            on += leg.high.back();
            accumulator += divFrac;
            leg.clocks.push_back(divInt + (accumulator >= 16));
            if (accumulator >= 16) accumulator -= 16;
        }
        leg.highTicksPerSlot.push_back(on);
    }
    return leg;
}

// The shortest stretch, in clocks and in ticks, from a tick where one pin is
// on to the next where the other is: the table repeats, so around the end too.
struct Gap {
    double clocks = 1e300;
    double ticks = 1e300;
};

Gap ShortestGap(const LegTicks& leg) {
    Gap gap;
    const std::size_t n = leg.high.size();
    // From each tick where a pin is on, walk on while both are off.
    for (std::size_t k = 0; k < n; ++k) {
        if (!leg.high[k] && !leg.low[k]) continue;
        const bool fromHigh = leg.high[k];
        double clocks = 0, ticks = 0;
        for (std::size_t m = (k + 1) % n; m != k; m = (m + 1) % n) {
            if (leg.high[m] == fromHigh && leg.high[m] != leg.low[m]) break;  // the same side again
            if (leg.high[m] || leg.low[m]) {
                gap.clocks = std::min(gap.clocks, clocks);
                gap.ticks = std::min(gap.ticks, ticks);
                break;
            }
            clocks += leg.clocks[m];
            ++ticks;
        }
    }
    return gap;
}

// A sweep of designs, 0 % and 100 % slots among them (Usin up to beyond
// Udc), the classic table and the bipolar bridge (its period of slots, leg
// A's high switch against its low one): wherever the table asks for a pulse
// that leaves no room for the dead time, the pulse gives way, never the gap,
// and the header, the report and stderr count those slots.
TEST_F(Target, DeadTimeHoldsInEverySlotOfASweep) {
    std::mt19937 random(28);
    auto uniform = [&](double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); };
    int designs = 0, clippedDesigns = 0;
    while (designs < 40) {
        const bool avr = designs % 2 == 0;
        const std::string target = avr ? "avr" : "rp2040";
        const double clockHz = avr ? 16e6 : 125e6;
        const double prescalers[2][4] = {{1, 8, 64, 8}, {1, 2.5, 3.0625, 7}};
        const double prescaler = prescalers[avr ? 0 : 1][(designs / 2) % 4];
        const int f = static_cast<int>(uniform(10, 400));
        const int n = static_cast<int>(uniform(3, 40));
        const int usin = static_cast<int>(uniform(0, 345));
        // The slot in counts (two ticks each); a design beyond 16 bits is drawn again.
        const double top = std::round(clockHz / prescaler / (2.0 * n * f) / 2);
        if (top > 60000 || top < 20) continue;
        const double deadUs = std::round(uniform(0.005, avr ? 0.4 : 0.7) * top * 2 * prescaler / clockHz * 1e7) / 10;
        if (deadUs <= 0) continue;
        ++designs;
        std::ostringstream dead;
        dead << deadUs;
        std::vector<std::string> timer = {"--timer-clock", std::to_string(clockHz), "--prescaler",
                                          std::to_string(prescaler), "--center-aligned"};
        const bool bridge = designs % 3 == 0;
        if (bridge) timer.insert(timer.end(), {"--modulation", "bipolar"});
        const std::vector<std::string> values = {"--", std::to_string(f), std::to_string(n), "300",
                                                 std::to_string(usin)};
        SCOPED_TRACE(std::string(bridge ? "bipolar " : "") + target + " p " + std::to_string(prescaler) + " dead " + dead.str() + " us, " +
                     std::to_string(f) + " " + std::to_string(n) + " 300 " + std::to_string(usin));
        // The counts the table asks for: the generic header of the same timer
        // (a bridge's: leg A's on-times).
        std::vector<std::string> generic = {"--no-files", "--dec", "--header", "g.h"};
        generic.insert(generic.end(), timer.begin(), timer.end());
        generic.insert(generic.end(), values.begin(), values.end());
        const ProcessResult g = Run(generic);
        ASSERT_EQ(g.exitCode, 0) << g.err;
        const Header asked = ReadHeader(tesmora::testing::ReadFile(Dir() / "g.h"));
        ASSERT_EQ(asked.defines.at("TOP"), top);

        std::vector<std::string> made = {"--no-files", "--dec", "--header", "t.h", "--report=json",
                                         "--target", target, "--dead-time", dead.str()};
        made.insert(made.end(), timer.begin(), timer.end());
        made.insert(made.end(), values.begin(), values.end());
        const ProcessResult r = Run(made);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string text = tesmora::testing::ReadFile(Dir() / "t.h");
        const Header h = ReadHeader(text);
        ASSERT_EQ(h.low.size(), h.table.size());

        // The dead time in ticks of the counter (whole divider) and in clocks.
        const double deadClocks = std::ceil(deadUs * 1e-6 * clockHz - 1e-6);
        const int clocksPerTick = static_cast<int>(prescaler);
        const LegTicks leg = PlayLeg(target, h, clocksPerTick);
        for (std::size_t k = 0; k < leg.high.size(); ++k) ASSERT_FALSE(leg.high[k] && leg.low[k]) << "tick " << k;
        const Gap gap = ShortestGap(leg);
        const bool lowOn = std::find(leg.low.begin(), leg.low.end(), true) != leg.low.end();
        const bool highOn = std::find(leg.high.begin(), leg.high.end(), true) != leg.high.end();
        if (lowOn && highOn) {
            ASSERT_LT(gap.ticks, 1e300);
            EXPECT_GE(gap.clocks, deadClocks);
            if (prescaler == std::floor(prescaler)) {
                EXPECT_EQ(gap.ticks, std::ceil(deadClocks / prescaler));
            }
        }

        // Each high pulse as asked, or as long as the dead time leaves it.
        const double deadTicks = avr || prescaler == std::floor(prescaler) ? std::ceil(deadClocks / prescaler)
                                                                            : gap.ticks;
        int clipped = 0;
        for (std::size_t i = 0; i < h.table.size(); ++i) {
            const double room = std::max(top - deadTicks, 0.0);
            clipped += asked.table[i] > room;
            EXPECT_EQ(leg.highTicksPerSlot[i], 2 * std::min(asked.table[i], room)) << "slot " << i;
        }
        clippedDesigns += clipped > 0;
        const json report = json::parse(r.out);
        EXPECT_EQ(report["timer"]["dead_time_clipped_slots"].get<int>(), clipped);
        EXPECT_NE(text.find(" * Dead time: " + std::to_string(clipped) + (clipped == 1 ? " slot asks" : " slots ask")),
                  std::string::npos);
        const bool said = r.err.find("for a pulse too long to leave the low side the dead time") != std::string::npos;
        EXPECT_EQ(said, clipped > 0) << r.err;
        // With a dead time no pulse fills its slot, so no warning says one does.
        EXPECT_EQ(r.err.find("fill"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("stays on"), std::string::npos) << r.err;
    }
    // The sweep reaches the slots that must give way.
    EXPECT_GE(clippedDesigns, 10);
}

}  // namespace
