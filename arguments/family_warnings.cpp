#include "family_warnings.h"

#include <algorithm>

namespace tesmora {
namespace {

// The text with each run of digits (and points between them) as one "#".
std::string WithoutFigures(const std::string& text) {
    std::string key;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const bool digit = text[k] >= '0' && text[k] <= '9';
        if (!digit) {
            key += text[k];
            continue;
        }
        key += '#';
        while (k + 1 < text.size() &&
               ((text[k + 1] >= '0' && text[k + 1] <= '9') ||
                (text[k + 1] == '.' && k + 2 < text.size() && text[k + 2] >= '0' && text[k + 2] <= '9'))) {
            ++k;
        }
    }
    return key;
}

}  // namespace

void FamilyWarnings::Add(std::size_t k, const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings) {
        const std::string key = WithoutFigures(w);
        auto group = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.key == key; });
        if (group == groups_.end()) {
            groups_.push_back({key, w, k, 0, true, k});
            group = groups_.end() - 1;
        }
        // A table that says one warning twice counts once.
        if (group->tables > 0 && group->lastTable == k) continue;
        ++group->tables;
        group->lastTable = k;
        group->same = group->same && w == group->first;
    }
}

std::vector<std::string> FamilyWarnings::Lines() const {
    std::vector<std::string> lines;
    const std::size_t count = usin_.size();
    for (const Group& g : groups_) {
        if (count <= 1) {
            lines.push_back(g.first);
            continue;
        }
        const std::string tables = g.tables == count ? "in all " + std::to_string(count) + " tables"
                                                     : "in " + std::to_string(g.tables) + " of " +
                                                           std::to_string(count) + " tables";
        const std::string& at = usin_[g.firstTable];
        if (g.same && g.tables == count) {
            lines.push_back(tables + ": " + g.first);
        } else if (g.tables == 1) {
            lines.push_back(tables + ", at Usin " + at + ": " + g.first);
        } else if (g.same) {
            lines.push_back(tables + ", the first at Usin " + at + ": " + g.first);
        } else {
            lines.push_back(tables + ", as at Usin " + at +
                            " (the first; the figures differ from table to table): " + g.first);
        }
    }
    return lines;
}

}  // namespace tesmora
