#pragma once

#include <string>
#include <vector>

#include "header_plan.h"

namespace tesmora {

// The arguments of a tesmora-tables command that makes the same header
// again, byte for byte: --no-files, --header and every option that shapes
// the table, then the four values as they were given.
std::vector<std::string> ReproducingArguments(const HeaderPlan& plan);

// The block comment that opens a header: the inputs, the options, the tool's
// version and the command that reproduces it. Whatever the user gave goes in
// shell-quoted, which also keeps it from ending the comment.
std::string HeaderComment(const HeaderPlan& plan, const std::string& fileName);

// What a header's comment says of an input: "50 Hz", or "50 Hz (from '50Hz')"
// when the text said more than the number.
std::string InputText(int value, const std::string& text, const char* unit);
// "1 pulse", "3 pulses".
std::string Plural(int count, const char* one, const char* many);

}  // namespace tesmora
