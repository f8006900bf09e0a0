#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "slot_table_header.h"

namespace tesmora {

// A family of slot tables, one for each Usin, in one header: NAME[NAME_COUNT]
// [NAME_LENGTH] with NAME_USIN_V[NAME_COUNT] and NAME_INDEX_PERMILLE
// [NAME_COUNT] (1000 Usin / Udc, rounded), as the classic family writes them.
// Row k holds exactly the values the header of table k alone would hold; the
// tables differ only in Usin. description replaces the tables' own comment
// lines on the pattern. Raises HeaderError when no one type holds every row.
// The same header a table at a time, so that a family of any size needs no
// more than one table's header in memory: Add every table in order (each
// adds its share to the comment, the type and the Usin lists), then Head,
// Row for each table again in order, and Tail.
class SlotFamilyHeader {
public:
    void Add(const SlotTableHeader& table);
    // The type every row takes; raises HeaderError when there is none.
    const IntegerType& Type() const;
    std::string Head(const std::vector<std::string>& familyArguments,
                     const std::vector<std::string>& description, const std::string& fileName) const;
    std::string Row(const SlotTableHeader& table, std::size_t k) const;
    std::string Tail(const std::string& fileName) const;

private:
    std::string Guard(const std::string& fileName) const;

    std::size_t count_ = 0;
    SlotTableLayout layout_;  // the first table's
    const IntegerType* firstType_ = nullptr;
    bool timerCounts_ = false;
    double top_ = 0;
    double exactTop_ = 0;
    double cap_ = 0;
    double min_ = 0;
    double max_ = 0;
    int capped_ = 0;
    int zeroed_ = 0;
    std::vector<int> usin_;
    std::vector<double> permille_;
};

std::string SlotFamilyHeaderText(const std::vector<const SlotTableHeader*>& tables,
                                 const std::vector<std::string>& familyArguments,
                                 const std::vector<std::string>& description, const std::string& fileName);

}  // namespace tesmora
