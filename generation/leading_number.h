#pragma once

#include <cstddef>
#include <string_view>

namespace tesmora {

// The number at the start of a text, as a double: leading blanks are skipped,
// then the longest prefix of the form [sign] digits [. digits] [e|E [sign] digits]
// is read, with "." as the decimal point in every locale. Anything after it
// is ignored, and a text that does not start with a number gives 0.
// A number too large for a double gives plus or minus infinity, which the
// caller's range check then rejects. used, if given, is set to where the
// number ends in text (0 when the text does not start with one).
double LeadingNumber(std::string_view text, std::size_t* used = nullptr);

}  // namespace tesmora
