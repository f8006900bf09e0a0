#include "modulation_csv.h"

#include <string>
#include <vector>

#include "number_text.h"
#include "space_vector.h"

namespace tesmora {

std::string ModulationCsv(const ModulatedLeg& leg, const SlotTableHeader* counts, const std::vector<LegSlot>* table) {
    const int slots = leg.Slots();
    const int values = leg.ValuesPerSlot();
    const std::vector<LegCopy> legs = leg.Legs();
    const double slotUs = leg.SlotSeconds() * 1e6;
    const double spanUs = slotUs / values;  // what one value can hold
    const char* parts[2][2] = {{"on", ""}, {"first", "second"}};

    std::string text = "slot,start_us";
    // Column names such as a_on_us, b_first_counts.
    auto column = [&text](char leg, const char* part, const char* unit) {
        text += ',';
        text += static_cast<char>(leg - 'A' + 'a');
        text += '_';
        text += part;
        text += unit;
    };
    for (const LegCopy& copy : legs) {
        for (int v = 0; v < values; ++v) column(copy.name, parts[values - 1][v], "_us");
        if (counts) {
            for (int v = 0; v < values; ++v) column(copy.name, parts[values - 1][v], "_counts");
        }
    }
    // Three phases: the same slots as a space-vector modulator's sector
    // and dwell times.
    const bool spaceVector = leg.Settings().kind == ModulationKind::ThreePhase && legs.size() == 3;
    if (spaceVector) text += ",sector,t1_us,t2_us,t0_us,t7_us";
    text += "\r\n";
    // About 20 characters a number: one allocation for most tables.
    const std::size_t numbers = legs.size() * static_cast<std::size_t>(values) * (counts ? 2 : 1) + (spaceVector ? 5 : 0);
    text.reserve(text.size() + static_cast<std::size_t>(slots) * (8 + numbers * 20));
    // Every slot of every table solved once: the copies read them back.
    std::vector<LegSlot> solved(static_cast<std::size_t>(slots * leg.Sources()));
    for (int p = 0; p < leg.Sources(); ++p) {
        for (int k = 0; k < slots; ++k) {
            const std::size_t at = static_cast<std::size_t>(p * slots + k);
            solved[at] = table ? (*table)[at] : leg.Slot(k, p);
        }
    }
    for (int k = 0; k < slots; ++k) {
        text += std::to_string(k);
        text += ',';
        AppendShortestNumberText(text, k * slotUs);
        double onUs[3] = {0, 0, 0};
        for (const LegCopy& copy : legs) {
            const int from = ((k - copy.delaySlots) % slots + slots) % slots;
            const LegSlot& slot = solved[static_cast<std::size_t>(copy.source * slots + from)];
            if (spaceVector) {
                for (int v = 0; v < values; ++v) onUs[copy.name - 'A'] += slot.values[v] * slotUs;
            }
            for (int v = 0; v < values; ++v) {
                const double us = slot.values[v] * slotUs;
                text += ',';
                AppendShortestNumberText(text, copy.complement ? spanUs - us : us);
            }
            if (counts) {
                for (int v = 0; v < values; ++v) {
                    const double count = counts->Value(copy.source * slots + from, v);
                    text += ',';
                    AppendShortestNumberText(text, copy.complement ? counts->Top() - count : count);
                }
            }
        }
        if (spaceVector) {
            const SpaceVectorSlot sv = SpaceVectorOf(onUs[0], onUs[1], onUs[2], slotUs);
            text += ',';
            text += std::to_string(sv.sector);
            for (double us : {sv.t1, sv.t2, sv.t0, sv.t7}) {
                text += ',';
                AppendShortestNumberText(text, us + 0.0);
            }
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace tesmora
