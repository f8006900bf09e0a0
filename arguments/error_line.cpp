#include "error_line.h"

namespace tesmora {

std::string ShownOnOneLine(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
            continue;
        }
        switch (c) {
        case '\n': shown += "\\n"; break;
        case '\r': shown += "\\r"; break;
        case '\t': shown += "\\t"; break;
        default: {
            constexpr char Hex[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += Hex[byte >> 4];
            shown += Hex[byte & 0xF];
        }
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
