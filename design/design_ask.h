#pragma once

#include "command_line.h"
#include "family_workers.h"
#include "parallel_runner.h"

namespace tesmora {

// What a front end wants of a design besides what the command names (the
// header, the CSV): tesmora-tables what its options ask, the page every
// report and the plot, and its table block.
struct DesignAsk {
    bool reportText = false;
    bool reportJson = false;
    bool plot = false;
    // Without --header, the header --header would write (DesignOutput::TableHeader).
    bool tableHeader = false;
    const ParallelRunner* runner = nullptr;  // the harmonics over the cores; none: one thread
    const FamilyWorkers* workers = nullptr;  // a family's tables; none: one after another

    bool Report() const { return reportText || reportJson; }
};

// What tesmora-tables' options ask.
DesignAsk AskedBy(const CommandLine& command, const ParallelRunner* runner, const FamilyWorkers* workers);

}  // namespace tesmora
