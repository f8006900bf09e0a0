#pragma once

#include <string>

namespace tesmora {

// A number as a header's comment and the tool's messages show it: a whole
// number with all its digits (72000000, not 7.2e+07), anything else with up
// to nine significant digits.
std::string NumberText(double value);

// A number that reads back as exactly the same double, for a command line
// that must reproduce a result: whole numbers as above, anything else with
// as few digits as that takes.
std::string ExactNumberText(double value);

// The shortest text that reads back as exactly the same double, whole
// numbers included, as std::to_chars writes it without a format (1e+22,
// 0.0001 as 1e-04); -0 is written 0.
std::string ShortestNumberText(double value);
// The same text added to the end of out, for texts of many numbers.
void AppendShortestNumberText(std::string& out, double value);

}  // namespace tesmora
