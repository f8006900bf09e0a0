#include "error_line.h"

namespace tesmora {

namespace {

void AppendHex(std::string& shown, unsigned char byte) {
    constexpr char Hex[] = "0123456789ABCDEF";
    shown += "\\x";
    shown += Hex[byte >> 4];
    shown += Hex[byte & 0xF];
}

// The length of a UTF-8 sequence at text[k] that a terminal would take as a
// control: a C1 control (U+0080-009F), a bidirectional embedding, override
// or isolate (U+202A-202E, U+2066-2069), a line or paragraph separator
// (U+2028, U+2029); 0 for anything else.
std::size_t ControlSequenceLength(std::string_view text, std::size_t k) {
    const auto at = [&](std::size_t j) { return static_cast<unsigned char>(text[k + j]); };
    if (at(0) == 0xC2 && k + 1 < text.size() && at(1) >= 0x80 && at(1) <= 0x9F) return 2;
    if (at(0) == 0xE2 && k + 2 < text.size()) {
        const unsigned code = 0x2000u | (at(1) & 0x3Fu) << 6 | (at(2) & 0x3Fu);
        const bool wellFormed = (at(1) & 0xC0) == 0x80 && (at(2) & 0xC0) == 0x80;
        if (wellFormed && ((code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
                           code == 0x2028 || code == 0x2029)) {
            return 3;
        }
    }
    return 0;
}

}  // namespace

std::string ShownOnOneLine(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        const auto byte = static_cast<unsigned char>(c);
        if (const std::size_t length = ControlSequenceLength(text, k); length > 0) {
            for (std::size_t j = 0; j < length; ++j) AppendHex(shown, static_cast<unsigned char>(text[k + j]));
            k += length - 1;
            continue;
        }
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
            continue;
        }
        switch (c) {
        case '\n': shown += "\\n"; break;
        case '\r': shown += "\\r"; break;
        case '\t': shown += "\\t"; break;
        default: AppendHex(shown, byte);
        }
    }
    return shown;
}

std::string ErrorLine(std::string_view message) {
    return "tesmora-tables: " + ShownOnOneLine(message) + "\n";
}

std::string UsageErrorLine(std::string_view reason) {
    return "tesmora-tables: " + ShownOnOneLine(WithHelpPointer(reason)) + "\n";
}

std::string WithHelpPointer(std::string_view reason) {
    return std::string(reason) + " (see tesmora-tables --help)";
}

std::string WarningLine(std::string_view message) {
    return "tesmora-tables: warning: " + ShownOnOneLine(message) + "\n";
}

}  // namespace tesmora
