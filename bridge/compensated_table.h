#pragma once

#include <string>
#include <vector>

#include "dead_time_compensation.h"
#include "header_options.h"
#include "modulated_leg.h"
#include "parallel_runner.h"
#include "report_figures.h"
#include "report_settings.h"

namespace tesmora {

// A bridge's table compensated for one dead time and one load, with what
// the header, stderr and the report say of it.
struct CompensatedTable {
    DeadTimeCompensation table;
    double deadTimeUs = 0;  // compensated for
    Load load;
    // Before and after at the load, and the same table at 0.5 and 2 times
    // its impedance: how much the compensation leans on knowing the load.
    ReportFigures::Compensation figures;
};

// The report's model of a compensated table: leg A's values need not
// mirror about the quarter period.
LegsModel CompensatedModel(const ModulatedLeg& leg);

// The dead time the timer really makes: a target's dead-time generator
// (STM32's DTG code, or the low side's compare offset) has its own, else
// the one asked (µs).
double CompensatedDeadTimeUs(const HeaderOptions& header, bool timerTable, const TableInputs& inputs,
                             int valuesPerSlot, double askedUs);

// Raises DeadTimeProblem (switched_leg.h) where a steady state cannot be solved.
CompensatedTable CompensateTable(const ModulatedLeg& leg, double deadTimeUs, const Load& load,
                                 const ParallelRunner* runner);

// The arguments that ask for it again, for the header's command (the dead
// time as asked, where the header's own arguments do not hold it).
std::vector<std::string> CompensationArguments(const Load& load, double deadTimeUs, bool withDeadTime);
// The header's comment lines: compensated for what, and what another load does.
std::vector<std::string> CompensationComment(const CompensatedTable& c);
// The same for a family's header, whose rows are compensated one by one.
std::vector<std::string> FamilyCompensationComment(const CompensatedTable& c);
// For stderr: slots held at either end, a loop that did not settle.
std::vector<std::string> CompensationWarnings(const CompensatedTable& c);

}  // namespace tesmora
