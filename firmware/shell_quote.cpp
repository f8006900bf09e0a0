#include "shell_quote.h"

#include <algorithm>

namespace tesmora {
namespace {

bool IsPlain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-+=.,:/@%").find(c) != std::string_view::npos;
}

// Pairs that would mean something to the C preprocessor inside a comment.
bool MustBeSplit(char first, char second) {
    return (first == '*' && second == '/') || (first == '/' && second == '*') ||
           (first == '?' && second == '?');
}

}  // namespace

std::string ShellQuote(std::string_view argument) {
    if (!argument.empty() && std::all_of(argument.begin(), argument.end(), IsPlain)) {
        return std::string(argument);
    }
    // Single quotes keep every byte; a single quote itself is written '\''.
    // Closing and reopening the quotes ('') between two characters leaves the
    // word as it is, which keeps the comment-breaking pairs apart.
    std::string quoted = "'";
    for (std::size_t k = 0; k < argument.size(); ++k) {
        const char c = argument[k];
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
        if (k + 1 < argument.size() && MustBeSplit(c, argument[k + 1])) quoted += "''";
    }
    return quoted + "'";
}

std::string ShellCommand(const std::vector<std::string>& arguments) {
    std::string command;
    for (const std::string& argument : arguments) {
        if (!command.empty()) command += ' ';
        command += ShellQuote(argument);
    }
    return command;
}

}  // namespace tesmora
