#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tesmora {

// One argument as a shell reads it back unchanged, in a form that can also
// stand inside a C block comment: it never contains "*/", "/*" or "??" (a
// trigraph), a line end, a control character (C0, C1, the bidirectional
// controls U+202A-202E and U+2066-2069, the separators U+2028 and U+2029)
// or a byte that is not UTF-8, so a
// copied command line cannot end the comment early or splice a line into the
// code. Those characters are written as escapes in $'...' (bash, zsh, ksh and
// POSIX.1-2024 shells read them), everything else in single quotes.
std::string ShellQuote(std::string_view argument);

// The arguments quoted and joined by blanks.
std::string ShellCommand(const std::vector<std::string>& arguments);

}  // namespace tesmora
