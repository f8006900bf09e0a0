#pragma once

#include "legs_model.h"
#include "modulated_leg.h"
#include "parallel_runner.h"
#include "report_figures.h"
#include "report_settings.h"

namespace tesmora {

// The switching of the table as reported (reported, through model), and
// for three phases with a load that of every reference at the same load and
// sampling (exact patterns): which of them switches the least current.
// exactTable: reported is leg's own exact pattern, so the reference it asks
// is that one and is not worked out again. The references are tasks over
// the runner's cores (none: one after another); each is worked out alone,
// so the figures are the same bits on any number of cores.
ReportFigures::Switching SwitchingFigures(const ModulatedLeg& leg, const LegsModel& model, const LegSource& reported,
                                          const Load* load, bool exactTable, const ParallelRunner* runner);

}  // namespace tesmora
