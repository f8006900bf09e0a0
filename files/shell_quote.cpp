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

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Characters that change how the text around them is shown: the
// bidirectional embeddings, overrides and isolates (which make a line read
// otherwise than the compiler reads it; gcc -Werror refuses them unpaired),
// and the line and paragraph separators.
bool IsLayoutControl(unsigned long code) {
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
           code == 0x2028 || code == 0x2029;
}

// The length of the character at text[k] when it may stand as it is: printable
// ASCII, or a well-formed UTF-8 sequence that is not a C1 control. 0 when it
// must be escaped: a control character, DEL, or a byte that is not UTF-8
// (a header is UTF-8 throughout).
std::size_t PrintableLength(std::string_view text, std::size_t k) {
    const auto b = static_cast<unsigned char>(text[k]);
    if (b < 0x80) return b >= 0x20 && b != 0x7F ? 1 : 0;
    std::size_t length = 0;
    unsigned long code = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        code = b & 0x07;
    } else {
        return 0;
    }
    if (k + length > text.size()) return 0;
    for (std::size_t j = 1; j < length; ++j) {
        const auto next = static_cast<unsigned char>(text[k + j]);
        if (!IsContinuation(next)) return 0;
        code = code << 6 | (next & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates, beyond U+10FFFF, the C1 controls
    // and the layout controls.
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF ||
        (code >= 0x80 && code <= 0x9F) || IsLayoutControl(code)) {
        return 0;
    }
    return length;
}

// A byte inside $'...': the usual letter where there is one, else \xHH.
std::string Escaped(unsigned char byte) {
    switch (byte) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: break;
    }
    constexpr char Hex[] = "0123456789ABCDEF";
    return std::string("\\x") + Hex[byte >> 4] + Hex[byte & 0xF];
}

}  // namespace

std::string ShellQuote(std::string_view argument) {
    if (!argument.empty() && std::all_of(argument.begin(), argument.end(), IsPlain)) {
        return std::string(argument);
    }
    if (argument.empty()) return "''";
    // Printable runs go in single quotes, which keep every byte; a single
    // quote itself is written '\''. Closing and reopening the quotes ('')
    // between two characters leaves the word as it is, which keeps the
    // comment-breaking pairs apart. Everything else (line ends, control
    // characters, bytes that are not UTF-8) goes in $'...' as an escape, so
    // no raw line end can follow a backslash.
    std::string quoted;
    bool inSingle = false;
    bool inDollar = false;
    for (std::size_t k = 0; k < argument.size();) {
        const std::size_t length = PrintableLength(argument, k);
        if (length == 0) {
            if (inSingle) quoted += '\'';
            if (!inDollar) quoted += "$'";
            inSingle = false;
            inDollar = true;
            quoted += Escaped(static_cast<unsigned char>(argument[k]));
            ++k;
            continue;
        }
        if (inDollar) quoted += '\'';
        inDollar = false;
        const char c = argument[k];
        if (c == '\'') {
            quoted += inSingle ? "'\\'" : "\\'";
            inSingle = false;
        } else {
            if (!inSingle) quoted += '\'';
            inSingle = true;
            quoted.append(argument.substr(k, length));
        }
        k += length;
        if (inSingle && k < argument.size() && MustBeSplit(c, argument[k])) quoted += "''";
    }
    if (inSingle || inDollar) quoted += '\'';
    return quoted;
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
