#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "header_options.h"

namespace tesmora {

// The edges of a whole period of a waveform, for a timer that fires one
// compare interrupt per edge: each edge's count from the period's start and
// the output level it switches to.
struct EdgeSchedule {
    std::vector<std::uint32_t> counts;  // ascending, all below period
    std::vector<int> levels;            // after each edge: -1, 0 or +1
    std::uint64_t period = 0;           // counts a period
    double countHz = 0;                 // the counting rate: clock / prescaler (1 MHz: microseconds)
};

// The edges at angles (radians, 0 <= angle < 2 pi, ascending) rounded to the
// timer's counts at the options' clock (1 MHz without --timer-clock).
// Raises HeaderError when the period does not fit the timer or two edges
// fall on one count (no interrupt can make both).
EdgeSchedule ScheduleEdges(const std::vector<double>& angles, const std::vector<int>& levels,
                           double frequencyHz, const HeaderOptions& options);

// The header: NAME[NAME_EDGES] the compare counts, NAME_LEVEL[NAME_EDGES]
// the level after each, NAME_PERIOD; description lines go into its comment.
// A family (usinTexts, one a table, all with as many edges and one period)
// has a row of each for each table, NAME_COUNT and NAME_USIN_V.
std::string EdgeScheduleHeader(const std::vector<EdgeSchedule>& tables, const std::vector<std::string>& usinTexts,
                               const HeaderOptions& options, const std::vector<std::string>& description,
                               const std::string& fileName);

}  // namespace tesmora
