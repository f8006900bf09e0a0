#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tesmora {

// The warnings of a family's tables, said once each with the number of
// tables that have them rather than once a table: warnings that differ
// only in their figures ("36 pulses ...", "68 pulses ...") are one, shown
// with the figures of the first table that has it.
class FamilyWarnings {
public:
    // usin: the family's Usin texts, one a table.
    explicit FamilyWarnings(std::vector<std::string> usin) : usin_(std::move(usin)) {}
    // Table k's warnings; the tables in order.
    void Add(std::size_t k, const std::vector<std::string>& warnings);
    // One line each, in the order they first came.
    std::vector<std::string> Lines() const;

private:
    struct Group {
        std::string key;    // the text with its figures left out
        std::string first;  // as the first table says it
        std::size_t firstTable = 0;
        std::size_t tables = 0;
        bool same = true;  // every table says it with the same figures
        std::size_t lastTable = 0;
    };
    std::vector<std::string> usin_;
    std::vector<Group> groups_;
};

}  // namespace tesmora
