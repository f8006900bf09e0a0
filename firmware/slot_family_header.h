#pragma once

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
std::string SlotFamilyHeaderText(const std::vector<const SlotTableHeader*>& tables,
                                 const std::vector<std::string>& familyArguments,
                                 const std::vector<std::string>& description, const std::string& fileName);

}  // namespace tesmora
