#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tesmora {

// One argument as a POSIX shell reads it back unchanged, in a form that can
// also stand inside a C block comment: it never contains "*/", "/*" or "??"
// (a trigraph), so a copied command line cannot end the comment early.
std::string ShellQuote(std::string_view argument);

// The arguments quoted and joined by blanks.
std::string ShellCommand(const std::vector<std::string>& arguments);

}  // namespace tesmora
