#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tesmora {

// Why name cannot be the array's name in a header that C and C++ compilers
// both read: not an identifier, a keyword, reserved for the implementation,
// or a name <stdint.h> defines. Empty when it is fine.
std::string ArrayNameProblem(std::string_view name);

// Why name cannot be the array's name in an STM32 target's header, which
// comes after the CMSIS device header: that header's timers (TIM1, TIM8 ...)
// and peripherals are macros, and it owns every name that starts with TIM_
// (TIM_TypeDef, TIM_CR1_CMS ...), which NAME and the NAME_* macros would
// hit. Empty when it is fine.
std::string Stm32NameProblem(std::string_view name);

// The include guard for a header file: its file name in upper case, every
// run of other characters one "_", then "_" and the array's name as it is;
// prefixed with "TESMORA_" when that would not be a valid, unreserved
// identifier or would be one of the names in taken.
std::string IncludeGuard(std::string_view fileName, std::string_view arrayName,
                         const std::vector<std::string>& taken);

}  // namespace tesmora
