#pragma once

#include <cstdint>

#include "generate_tables.h"

namespace tesmora::testing {

// The four converted values of a run, as a test writes them.
inline TableInputs Inputs(int f, int n, int udc, int usin) {
    TableInputs in;
    in.frequency = static_cast<std::int16_t>(f);
    in.pulses = static_cast<std::int16_t>(n);
    in.udc = static_cast<std::int16_t>(udc);
    in.usin = static_cast<std::int16_t>(usin);
    return in;
}

}  // namespace tesmora::testing
