#pragma once

#include <string>
#include <vector>

#include "modulated_leg.h"
#include "slot_table_header.h"

namespace tesmora {

// --csv: one row a slot of every leg, RFC 4180 (a header row, CR LF, fields
// that need no quotes): slot, start_us, then for each leg its on-time in
// microseconds exactly (as many digits as the double needs) and, with a
// timer, the compare counts the header holds. With two values a slot each
// leg has a first and a second column (the halves of the slot). counts may
// be null (no timer). table: the slots to list (source p's slot k at p S +
// k) in place of the leg's own, such as a compensated table's; null: the leg's.
std::string ModulationCsv(const ModulatedLeg& leg, const SlotTableHeader* counts,
                          const std::vector<LegSlot>* table = nullptr);

}  // namespace tesmora
