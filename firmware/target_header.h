#pragma once

#include <string>
#include <string_view>

#include "header_plan.h"
#include "timer_target.h"

namespace tesmora {

struct SlotTableLayout;

// What a target adds to a header: its register values as NAME_<REGISTER>,
// with the rules they follow and NAME_HALF_PERIOD, after NAME_TOP ...
std::string TargetDefines(const HeaderPlan& plan, const TargetTimer& timer);
// ... and after the arrays, NAME_init() and NAME_update() behind
// NAME_WANT_INIT, in the vendor's register names.
std::string TargetInit(const HeaderPlan& plan, const TargetTimer& timer);

// The same for a bridge's table of slots (an STM32's TIM1/TIM8 only): the
// registers after the table's defines, and an init that drives one channel
// a leg (CH1 ... CH3 with their complementary outputs).
std::string SlotTargetDefines(const SlotTableLayout& layout, const TargetTimer& timer);
std::string SlotTargetInit(const SlotTableLayout& layout, const TargetTimer& timer);

// The pieces the headers share: TEXT with each NAME replaced by name; one
// #define a register, its meaning beside it; and an item of a table as the
// firmware reads it (through pgm_read_* where the qualifier puts it in flash).
std::string Named(const std::string& text, const std::string& name);
std::string RegisterDefines(const TargetTimer& timer, const std::string& name);
std::string TableRead(const std::string& qualifier, std::string_view type, const std::string& table,
                      const std::string& index);
// The comment lines that count the slots a low table's dead time shortened.
std::string DeadTimeClippedComment(int slots);

}  // namespace tesmora
