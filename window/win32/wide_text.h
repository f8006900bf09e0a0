#pragma once

#include <string>
#include <string_view>

namespace tesmora {

// Win32 speaks UTF-16, the generation core UTF-8. Text that is not valid in
// the source encoding comes out with U+FFFD in its place.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

}  // namespace tesmora
