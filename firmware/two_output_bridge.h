#pragma once

#include <string>

#include "integer_type.h"
#include "slot_table_header.h"
#include "timer_target.h"

namespace tesmora {

// A bridge on a timer with two outputs and no dead-time generator: AVR
// Timer1's OC1A and OC1B, an RP2040 slice's A and B. Bipolar: A drives leg
// A's high and leg B's low switch, B the other two, the complement of A (with
// --dead-time its own table NAME_LOW, the dead time apart). Unipolar: A and
// B each a leg's high switch, the low switch its gate driver's complement.
// The registers and the pins after the table's defines ...
// deadTimeClipped: the slots whose pulse gave way to the dead time.
std::string TwoOutputBridgeDefines(const SlotTableLayout& layout, const TargetTimer& timer, int deadTimeClipped);
// ... and NAME_load(), NAME_init() and NAME_update() behind NAME_WANT_INIT.
std::string TwoOutputBridgeInit(const SlotTableLayout& layout, const TargetTimer& timer,
                                const IntegerType& type);

}  // namespace tesmora
