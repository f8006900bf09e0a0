#pragma once

#include <string>

#include "header_plan.h"
#include "timer_target.h"

namespace tesmora {

// What a target adds to a header: its register values as NAME_<REGISTER>,
// with the rules they follow and NAME_HALF_PERIOD, after NAME_TOP ...
std::string TargetDefines(const HeaderPlan& plan, const TargetTimer& timer);
// ... and after the arrays, NAME_init() and NAME_update() behind
// NAME_WANT_INIT, in the vendor's register names.
std::string TargetInit(const HeaderPlan& plan, const TargetTimer& timer);

}  // namespace tesmora
