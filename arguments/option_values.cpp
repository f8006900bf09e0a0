/*
 * Checks the option values that need more than one comparison: file names, positive numbers, the
 * load and the two ways to give a family of Usin values. Each parser writes its result through a
 * reference and returns the problem as text for the user, empty when the value is good. The two
 * family parsers produce the same thing, a list of value texts no longer than MaxFamilyTables, and
 * share the number format and the message for too many.
 */
#include "option_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "strict_number.h"

namespace tesmora {
namespace {

// A Usin of a family as a value text: up to twelve significant digits, so
// that 0.1 steps read 0.3, not 0.30000000000000004.
std::string UsinText(double value) {
    char text[32];
    // Adding 0.0 turns -0.0 into 0.0, which would otherwise print as "-0". Twelve digits with
    // sign, point and exponent fit the 32 characters.
    std::snprintf(text, sizeof text, "%.12g", value + 0.0);
    return text;
}

std::string TooMany(double count) {
    std::string shown;
    // This case comes first because converting an infinite or NaN double to an integer is
    // undefined. Below 1e15 a double holds whole numbers exactly, so 1001 is shown as 1001; larger
    // counts are rounded.
    if (!std::isfinite(count)) {
        shown = "more than can be counted";
    } else if (count < 1e15) {
        shown = std::to_string(static_cast<unsigned long long>(count));
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "%.3g", count);
        shown = std::string("about ") + text;
    }
    return "a family has at most " + std::to_string(MaxFamilyTables) + " tables, not " + shown;
}

}  // namespace

// Gives one item more than there are commas and keeps empty ones: "3,,5" gives "3", "" and "5",
// and an empty text gives one empty item. Callers have to refuse the empty items.
std::vector<std::string> CommaItems(const std::string& text) {
    std::vector<std::string> items;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = text.find(',', at);
        items.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) return items;
        at = comma + 1;
    }
}

std::string FileNameProblem(const std::string& option, const std::string& path) {
    if (path.empty()) return option + " needs a file name";
    // Going through u8string makes the path read the bytes as UTF-8 on every platform; a plain
    // string would be read in the system's code page on Windows.
    const std::filesystem::path name =
        std::filesystem::path(std::u8string(path.begin(), path.end())).filename();
    // A path that ends in a separator, such as "out/", has an empty filename.
    if (name.empty() || name == "." || name == "..") {
        return option + " " + path + ": names a directory, not a file";
    }
    return {};
}

bool NamesAnotherFormat(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    // Only the last part of the path counts, so the dot in "v1.2/wave" is not taken for an
    // extension.
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A name whose only dot comes first, like ".svg", has no extension.
    if (dot == std::string::npos || dot == 0) return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension != "svg";
}

std::string Positive(const std::string& option, const std::string& text, double& out) {
    const auto value = ParseNumber(text);
    if (!value || *value <= 0) return option + " needs a positive number, not '" + text + "'";
    out = *value;
    return {};
}

// R=OHMS,L=HENRY[,C=FARAD]: each key once, R finite and positive, L and C
// finite and not negative, a capacitor only behind an inductor.
std::string ParseLoad(const std::string& text, Load& load) {
    const std::string usage = "--load needs R=OHMS,L=HENRY[,C=FARAD], not '" + text + "'";
    bool seen[3] = {false, false, false};
    for (const std::string& item : CommaItems(text)) {
        const std::size_t equals = item.find('=');
        // Asks for a key of exactly one character; an item without "=" gives npos and fails here
        // too.
        if (equals != 1) return usage;
        const std::string key = item.substr(0, 1);
        const auto value = ParseNumber(item.substr(2));
        const std::size_t k = key == "R" ? 0 : key == "L" ? 1 : key == "C" ? 2 : 3;
        if (k == 3) return "--load: unknown key '" + key + "' (R, L and C are known)";
        // Refused even when both values agree, so that neither silently wins.
        if (seen[k]) return "--load: " + key + " is given twice";
        seen[k] = true;
        if (!value) return usage;
        if (k == 0) {
            if (*value <= 0) return "--load: R needs a positive number of ohms, not '" + item.substr(2) + "'";
            load.ohms = *value;
        } else {
            // Zero is allowed: L=0 is a plain resistor.
            if (*value < 0) return "--load: " + key + " must not be negative, not '" + item.substr(2) + "'";
            (k == 1 ? load.henry : load.farad) = *value + 0.0;
        }
    }
    if (!seen[0]) return "--load needs R=OHMS";
    // Stands after the loop, so C may be written before L.
    if (load.farad > 0 && load.henry <= 0) return "--load: C needs an L above 0 in front of it";
    return {};
}

// A:B:STEP, from A towards B; a step that does not land on B ends at the
// last value before it.
std::string ParseUsinSteps(const std::string& text, std::vector<std::string>& family) {
    const std::string usage = "--usin-steps needs A:B:STEP, three numbers, not '" + text + "'";
    const std::size_t first = text.find(':');
    // If there is no first colon, npos is passed on; adding 1 to it would wrap to 0 and restart
    // the search.
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos || text.find(':', second + 1) != std::string::npos) return usage;
    const auto a = ParseNumber(text.substr(0, first));
    const auto b = ParseNumber(text.substr(first + 1, second - first - 1));
    const auto step = ParseNumber(text.substr(second + 1));
    if (!a || !b || !step) return usage;
    // The product is negative when the step points away from B: 300:100:-50 gives -200 * -50 =
    // 10000 and passes, 300:100:50 is refused.
    if (*step == 0 || (*b - *a) * *step < 0) {
        return "--usin-steps: the step " + text.substr(second + 1) + " does not lead from " +
               text.substr(0, first) + " to " + text.substr(first + 1, second - first - 1);
    }
    // Each value from A by multiplication, so no error piles up; a hair of
    // slack keeps a B that the steps land on.
    const double steps = std::floor((*b - *a) / *step * (1 + 1e-12) + 1e-9);
    // The negated form also catches NaN, and it must come before the cast to int below, which is
    // undefined for a value out of range.
    if (!(steps + 1 <= static_cast<double>(MaxFamilyTables))) {
        return TooMany(steps + 1);
    }
    family.clear();
    for (int k = 0; k <= static_cast<int>(steps); ++k) family.push_back(UsinText(*a + k * *step));
    return {};
}

std::string ParseUsinList(const std::string& text, std::vector<std::string>& family) {
    // Counts as CommaItems would, but before anything is split, so an overlong list is refused
    // without being built.
    const std::size_t count = static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1;
    if (count > MaxFamilyTables) return TooMany(static_cast<double>(count));
    family.clear();
    for (const std::string& item : CommaItems(text)) {
        const auto value = ParseNumber(item);
        if (!value) return "--usin-list needs numbers separated by commas, not '" + item + "'";
        // Order and duplicates stay as typed.
        family.push_back(UsinText(*value));
    }
    return {};
}

}  // namespace tesmora
