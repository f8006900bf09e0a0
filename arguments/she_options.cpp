/*
 * Reads the options of --modulation she and settles what may stand beside them. ApplySheOption
 * takes one option at a time and judges its value alone; SheArgumentsProblem compares options with
 * each other, so it has to run once all of them have been applied. Both stop at the first problem
 * and hand it back as text. When she is wanted and nothing is wrong, the second also clears
 * writeFiles.
 */
#include "she_options.h"

#include <algorithm>
#include <charconv>

#include "command_line.h"
#include "option_values.h"

namespace tesmora {
namespace {

// from_chars takes neither a leading "+" nor blanks, and the comparison of end refuses a number
// with something after it: "7" gives 7, while "7x", "+7" and "" give nothing. A minus sign passes,
// so the callers check the range.
std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// 5,7,11: distinct odd orders above 1.
std::string ParseOrders(const std::string& text, std::vector<int>& orders) {
    // Each call replaces the list. After an error it still holds the items read before the bad
    // one.
    orders.clear();
    for (const std::string& item : CommaItems(text)) {
        const auto n = WholeNumber(item);
        if (!n || *n < 3 || *n % 2 == 0 || *n > 9999) {
            return "--eliminate needs odd orders from 3 to 9999 separated by commas, not '" + item + "'";
        }
        if (std::find(orders.begin(), orders.end(), *n) != orders.end()) {
            return "--eliminate names the order " + item + " twice";
        }
        orders.push_back(*n);
    }
    // Sorted, 11,5,7 and 5,7,11 leave the same list.
    std::sort(orders.begin(), orders.end());
    return {};
}

// What a waveform of solved angles has no use for.
constexpr std::string_view Foreign[] = {"reference", "clamp-angle", "sampling", "alignment", "csv",
                                        "dead-time", "dead-time-model", "load", "limits", "rated-current",
                                        "center-aligned", "min-pulse", "max-duty", "dma-burst", "type"};
constexpr std::string_view Own[] = {"angles", "eliminate", "she-solution", "she-levels"};

}  // namespace

// The name is not checked: whatever is not one of the first three is read as she-levels. A refused
// number leaves she as it was.
std::string ApplySheOption(std::string_view name, const std::string& value, SheOptions& she) {
    if (name == "eliminate") return ParseOrders(value, she.eliminate);
    const auto n = WholeNumber(value);
    if (name == "angles") {
        if (!n || *n < 1 || *n > MaxSheAngles) {
            return "--angles needs a whole number of angles from 1 to " + std::to_string(MaxSheAngles) +
                   ", not '" + value + "'";
        }
        she.angles = *n;
    } else if (name == "she-solution") {
        if (!n || *n < 1) return "--she-solution needs a solution's number, 1 or more, not '" + value + "'";
        she.solution = *n;
    } else {
        if (!n || (*n != 2 && *n != 3)) return "--she-levels needs 2 or 3, not '" + value + "'";
        she.levels = *n;
    }
    return {};
}

std::string SheArgumentsProblem(CommandLine& c, const std::vector<std::string>& given) {
    auto was = [&](std::string_view name) { return std::find(given.begin(), given.end(), name) != given.end(); };
    if (!c.she.wanted) {
        for (const std::string_view own : Own) {
            if (was(own)) return "--" + std::string(own) + " needs --modulation she";
        }
        return {};
    }
    for (const std::string_view foreign : Foreign) {
        if (was(foreign)) {
            return "--" + std::string(foreign) + " does not go with --modulation she: its edges are the "
                   "solved angles, not the slots of a sampled reference";
        }
    }
    if (c.header.prescalerAuto) {
        return std::string("--prescaler auto does not go with --modulation she: give the prescaler; the header "
                           "says when a period does not fit the timer");
    }
    if (c.header.target == TimerTarget::Avr || c.header.target == TimerTarget::Rp2040) {
        return std::string("--modulation she takes --target generic or stm32: its header is a schedule "
                           "of compare values, one for each edge");
    }
    // With 3 angles, 5,7 passes and 5,7,11 is refused. While angles is 0 or no orders are listed
    // there is nothing to compare, and the check is skipped.
    if (c.she.angles > 0 && !c.she.eliminate.empty() &&
        static_cast<int>(c.she.eliminate.size()) != c.she.angles - 1) {
        return "--eliminate names " + std::to_string(c.she.eliminate.size()) + (c.she.eliminate.size() == 1 ? " order; " : " orders; ") +
               std::to_string(c.she.angles) + " angles remove " + std::to_string(c.she.angles - 1) +
               " (one angle sets the fundamental)";
    }
    if (!c.usinFamily.empty() && !c.report.plotPath.empty()) {
        return std::string("a family of --modulation she tables has no plot: run once for each Usin for its plot");
    }
    if (!c.report.Wanted() && !c.header.Wanted()) {
        return std::string("--modulation she writes neither classic table file: add --header, --report or --plot");
    }
    // Changed only after the last check, so a refused command line keeps its writeFiles.
    c.writeFiles = false;
    return {};
}

}  // namespace tesmora
