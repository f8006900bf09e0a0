#pragma once

#include <optional>
#include <string>

namespace tesmora {

// An option's value read strictly: the whole text is the number (a leading
// "+" allowed), in from_chars' decimal shapes, and a finite one. Hexadecimal,
// inf, nan, blanks and units are refused.
std::optional<double> ParseNumber(const std::string& text);
std::optional<int> ParseInteger(const std::string& text);

}  // namespace tesmora
