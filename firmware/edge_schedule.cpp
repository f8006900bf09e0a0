/*
 * Turns switching angles in radians into whole timer counts and writes them as a C header.
 * ScheduleEdges makes one EdgeSchedule from one list of angles; EdgeScheduleHeader joins one or
 * more of them into arrays of counts and levels. Its macros for edges and period come from the
 * first table alone, so there must be at least one table, and a family's tables must agree in
 * both. A family is recognised by usinTexts not being empty.
 */
#include "edge_schedule.h"

#include <cmath>
#include <cstdio>

#include "c_names.h"
#include "header_plan.h"

namespace tesmora {
namespace {

constexpr double TwoPi = 2 * 3.14159265358979323846;

std::string Hex(std::uint64_t value, bool hexadecimal) {
    char text[32];
    std::snprintf(text, sizeof text, hexadecimal ? "0x%llXu" : "%lluu", static_cast<unsigned long long>(value));
    return text;
}

// Items of one array, perLine to a line.
std::string Items(const std::vector<std::string>& items, int perLine) {
    // Breaks the line after each full perLine and after the last item: 12 items at 10 to a line
    // give lines of 10 and 2. perLine is a divisor, so it must not be 0.
    std::string out;
    for (std::size_t k = 0; k < items.size(); ++k) {
        out += (k % static_cast<std::size_t>(perLine) == 0) ? "    " : " ";
        out += items[k];
        if (k + 1 < items.size()) out += ",";
        if ((k + 1) % static_cast<std::size_t>(perLine) == 0 || k + 1 == items.size()) out += "\n";
    }
    return out;
}

}  // namespace

EdgeSchedule ScheduleEdges(const std::vector<double>& angles, const std::vector<int>& levels, double frequencyHz,
                           const HeaderOptions& options) {
    EdgeSchedule s;
    // Without timer settings a count is one microsecond. At 72 MHz with a prescaler of 72 the rate
    // is also 1 MHz, and 50 Hz then gives a period of 20000 counts.
    s.countHz = options.TimerCounts() ? options.timerClockHz / options.prescaler : 1e6;
    const double period = std::round(s.countHz / std::abs(frequencyHz));
    // A 16-bit timer's auto-reload on STM32 (TIM2 and TIM5 have 32, but the
    // schedule is written for any channel); 32 bits for the generic table.
    const double most = options.target == TimerTarget::Stm32 ? 65536.0 : 4294967296.0;
    // Written as a negated range so that NaN, which fails both comparisons, is refused together
    // with the infinite period of a zero frequency.
    if (!(period >= 1 && period <= most)) {
        char text[160];
        std::snprintf(text, sizeof text, "a period is %.0f counts, and the timer counts at most %.0f: %s", period, most,
                      options.TimerCounts() ? "raise --prescaler" : "give --timer-clock and --prescaler");
        throw HeaderError(text);
    }
    s.period = static_cast<std::uint64_t>(period);
    for (std::size_t k = 0; k < angles.size(); ++k) {
        // With a period of 20000, a quarter turn lands on count 5000. An angle just short of a
        // full turn can round up to 20000, which fmod brings back to 0 so that the count stays
        // below the period.
        const double count = std::round(angles[k] / TwoPi * period);
        const auto c = static_cast<std::uint32_t>(std::fmod(count, period));
        // Counts must rise strictly from edge to edge. The message numbers edges from 1, so index
        // k and the one before it appear as k + 1 and k.
        if (!s.counts.empty() && c <= s.counts.back()) {
            throw HeaderError("edges " + std::to_string(k) + " and " + std::to_string(k + 1) +
                              " fall on the same timer count: give a faster --timer-clock or a smaller --prescaler");
        }
        s.counts.push_back(c);
        s.levels.push_back(levels[k]);
    }
    return s;
}

namespace {

// NAME[...] = { ... }; for one table, or a row of braces for each of a family's.
std::string Array(const std::string& declaration, const std::vector<std::vector<std::string>>& rows, int perLine,
                  bool family) {
    std::string out = declaration + " = {\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!family) {
            out += Items(rows[r], perLine);
            continue;
        }
        out += "  {\n" + Items(rows[r], perLine) + (r + 1 < rows.size() ? "  },\n" : "  }\n");
    }
    return out + "};\n";
}

std::string Defines(const EdgeSchedule& s, const HeaderOptions& options, std::size_t tables, bool family) {
    const std::string& name = options.name;
    std::string out;
    if (family) out += "#define " + name + "_COUNT " + std::to_string(tables) + "u\n";
    out += "#define " + name + "_EDGES " + std::to_string(s.counts.size()) + "u\n";
    out += "#define " + name + "_PERIOD " + std::to_string(s.period) + "u\n";
    if (options.target == TimerTarget::Stm32) {
        char psc[32];
        // The register holds the divider less one: a prescaler of 72 is written as 71u.
        std::snprintf(psc, sizeof psc, "%.0fu", options.prescaler - 1);
        out += "#define " + name + "_PSC " + psc + "  /* TIMx_PSC */\n";
        out += "#define " + name + "_ARR (" + name + "_PERIOD - 1u)  /* TIMx_ARR, up-counting */\n";
    }
    return out + "\n";
}

}  // namespace

std::string EdgeScheduleHeader(const std::vector<EdgeSchedule>& tables, const std::vector<std::string>& usinTexts,
                               const HeaderOptions& options, const std::vector<std::string>& description,
                               const std::string& fileName) {
    const std::string& name = options.name;
    const bool family = !usinTexts.empty();
    // Empty for a single table, so the same pieces give NAME[NAME_EDGES] for one and
    // NAME[NAME_COUNT][NAME_EDGES] for a family.
    const std::string row = family ? "[" + name + "_COUNT]" : "";
    std::string out = "/* " + fileName + ": made by tesmora-tables.\n";
    for (const std::string& line : description) out += " * " + line + "\n";
    out += " * " + name + row + "[k] is the count of edge k from the period's start (0 ... " + name +
           "_PERIOD - 1);\n * " + name + "_LEVEL" + row + "[k] the output after it (+1, 0 or -1, in units of Udc).\n";
    if (family) out += " * Row r is the table for Usin " + name + "_USIN_V[r].\n";
    const std::string guard = IncludeGuard(fileName, name, {});
    out += " */\n#ifndef " + guard + "\n#define " + guard + "\n\n#include <stdint.h>\n\n";
    out += Defines(tables.front(), options, tables.size(), family);
    std::vector<std::vector<std::string>> counts, levels;
    bool wide = false;
    for (const EdgeSchedule& s : tables) {
        // A period of exactly 65536 still fits uint16_t, as its highest count is 65535. One longer
        // period widens the whole array, since its rows share a type.
        wide = wide || s.period > 65536;
        counts.emplace_back();
        for (const std::uint32_t c : s.counts) counts.back().push_back(Hex(c, options.hexadecimal));
        levels.emplace_back();
        for (const int l : s.levels) levels.back().push_back(std::to_string(l));
    }
    const std::string type = wide ? "uint32_t" : "uint16_t";
    const std::string edges = "[" + name + "_EDGES]";
    out += Array(options.qualifier + " " + type + " " + name + row + edges, counts, options.perLine, family);
    out += Array(options.qualifier + " int8_t " + name + "_LEVEL" + row + edges, levels, options.perLine, family);
    // The voltages go in as one row with family off, so they print as a flat list; usinTexts needs
    // one text per table to match NAME_COUNT.
    if (family) out += Array(options.qualifier + " int16_t " + name + "_USIN_V" + row, {usinTexts}, options.perLine, false);
    return out + "\n#endif\n";
}

}  // namespace tesmora
