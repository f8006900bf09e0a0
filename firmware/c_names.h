#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tesmora {

// Why name cannot be the array's name in a header that C and C++ compilers
// both read: not an identifier, a keyword, reserved for the implementation,
// or a name <stdint.h> defines. Empty when it is fine.
std::string ArrayNameProblem(std::string_view name);

// The include guard for a header file: its file name in upper case, every
// run of other characters one "_", then "_" and the array's name as it is;
// prefixed with "TESMORA_" when that would not be a valid, unreserved
// identifier or would be one of the names in taken.
std::string IncludeGuard(std::string_view fileName, std::string_view arrayName,
                         const std::vector<std::string>& taken);

}  // namespace tesmora
