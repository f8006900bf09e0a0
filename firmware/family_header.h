#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "header_plan.h"

namespace tesmora {

// A family of tables, one for each Usin, in one header: NAME[NAME_COUNT]
// [NAME_LENGTH], with NAME_USIN_V[NAME_COUNT] and NAME_INDEX_PERMILLE
// [NAME_COUNT] (1000 Usin / Udc, rounded) beside it. Row k holds exactly the
// values the header of table k alone would hold.
struct FamilyHeaderPlan {
    std::vector<HeaderPlan> tables;    // planned one by one, in order
    std::vector<std::string> familyArguments;  // e.g. {"--usin-steps", "100:220:10"}
    const IntegerType* type = nullptr;  // one type for every row
    double min = 0;
    double max = 0;
    std::vector<std::string> warnings;  // each once
};

// Merges the tables' plans; raises HeaderError when no one type holds them all.
FamilyHeaderPlan PlanFamilyHeader(std::vector<HeaderPlan> tables,
                                  std::vector<std::string> familyArguments);

// The header up to the first row, row k (computing its pulses again), and
// the end; together the whole file. fileName is the header's own name.
std::string FamilyHeaderHead(const FamilyHeaderPlan& plan, const std::string& fileName);
std::string FamilyHeaderRow(const FamilyHeaderPlan& plan, std::size_t k);
std::string FamilyHeaderTail(const FamilyHeaderPlan& plan, const std::string& fileName);

}  // namespace tesmora
