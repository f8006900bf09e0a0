#pragma once

#include <string>
#include <string_view>

namespace tesmora {

// text with its line ends and other control characters shown as escapes
// (\n, \r, \t, \xHH), so that an argument echoed in a message cannot break
// the message into lines, drive the terminal or turn the line around: also
// the C1 controls, the bidirectional controls and the line and paragraph
// separators in UTF-8, each byte as \xHH. Other bytes stay as they are.
std::string ShownOnOneLine(std::string_view text);

// What tesmora-tables writes to stderr about a failure: exactly one line,
// "tesmora-tables: " and the message.
std::string ErrorLine(std::string_view message);

// A usage error: the reason and a pointer to --help, on the same one line.
std::string UsageErrorLine(std::string_view reason);
// The reason with that pointer, for a caller that writes the line itself.
std::string WithHelpPointer(std::string_view reason);

// The line tesmora-tables and the page give when a run runs out of memory:
// a constant, so that writing it needs no more memory.
inline constexpr char OutOfMemoryLine[] =
    "tesmora-tables: out of memory: the run needs more memory than the system gives it\n";

// A warning, one line: the run goes on.
std::string WarningLine(std::string_view message);

}  // namespace tesmora
