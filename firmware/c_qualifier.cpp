#include "c_qualifier.h"

#include <string>

namespace tesmora {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsWordCharacter(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }
bool IsBlank(char c) { return c == ' '; }

std::string Shown(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) return "a control or non-ASCII character";
    return std::string("'") + c + "'";
}

// Where a word stands in text as a whole word, not inside a longer one.
bool HasWord(std::string_view text, std::string_view word) {
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !IsWordCharacter(text[at - 1])) && (end == text.size() || !IsWordCharacter(text[end]))) {
            return true;
        }
    }
    return false;
}

// Where a character is no use in any qualifier, whatever surrounds it.
std::string Forbidden(std::string_view text) {
    // A pragma, even inside an attribute, would act on every file that
    // includes the header (poison memcpy, change the warnings).
    for (const char* pragma : {"_Pragma", "__pragma"}) {
        if (HasWord(text, pragma)) {
            return std::string(pragma) + " (a pragma would act on every file that includes the header)";
        }
    }
    for (const char* pair : {"/*", "*/", "//", "?\?"}) {
        if (text.find(pair) != std::string_view::npos)
            return std::string(pair) + " (a comment marker or trigraph)";
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == ';' || c == '#' || c == '\\' || c == '{' ||
            c == '}') {
            return Shown(c);
        }
    }
    return {};
}

}  // namespace

std::string QualifierProblem(std::string_view text) {
    if (std::string forbidden = Forbidden(text); !forbidden.empty()) return forbidden;
    std::size_t k = 0;
    auto skipBlanks = [&] {
        while (k < text.size() && IsBlank(text[k])) ++k;
    };
    skipBlanks();
    while (k < text.size()) {
        if (!IsLetter(text[k])) {
            return Shown(text[k]) + " outside __attribute__((...)) (only words may stand there)";
        }
        const std::size_t start = k;
        while (k < text.size() && IsWordCharacter(text[k])) ++k;
        const std::string_view word = text.substr(start, k - start);
        if (word == "__attribute__" || word == "__attribute") {
            const std::string needs = "__attribute__ needs ((...)) with balanced parentheses";
            skipBlanks();
            if (k == text.size() || text[k] != '(') return needs;
            const std::size_t open = k;
            int depth = 0;
            for (; k < text.size(); ++k) {
                const char c = text[k];
                if (c == '"' || c == '\'') {
                    const std::size_t close = text.find(c, k + 1);
                    if (close == std::string_view::npos)
                        return "an unclosed quote in __attribute__((...))";
                    k = close;
                } else if (c == '(') {
                    ++depth;
                } else if (c == ')' && --depth == 0) {
                    break;
                }
            }
            if (k == text.size()) return needs;
            // The group opens with "((" and closes with "))".
            std::size_t first = open + 1;
            while (IsBlank(text[first])) ++first;
            std::size_t last = k - 1;
            while (IsBlank(text[last])) --last;
            if (text[first] != '(' || text[last] != ')' || last <= first) return needs;
            ++k;
        } else if (k < text.size() && !IsBlank(text[k])) {
            return Shown(text[k]) + " outside __attribute__((...)) (only words may stand there)";
        }
        skipBlanks();
    }
    return {};
}

bool NamesProgmem(std::string_view qualifier) {
    // The words outside the strings an attribute holds (a section may be
    // named ".rodata.progmem").
    std::string words(qualifier);
    for (std::size_t open = words.find('"'); open != std::string::npos; open = words.find('"', open + 1)) {
        const std::size_t close = words.find('"', open + 1);
        if (close == std::string::npos) break;
        words.replace(open + 1, close - open - 1, close - open - 1, ' ');
        open = close;
    }
    for (const char* word : {"PROGMEM", "progmem", "__progmem__"}) {
        if (HasWord(words, word)) return true;
    }
    // section(".progmem...") or __section__ (".progmem..."): the name the
    // attribute gives, after its parenthesis and quote.
    for (const std::string_view word : {std::string_view("section"), std::string_view("__section__")}) {
        for (std::size_t at = qualifier.find(word); at != std::string_view::npos; at = qualifier.find(word, at + 1)) {
            std::size_t k = at + word.size();
            if ((at > 0 && IsWordCharacter(qualifier[at - 1])) || (k < qualifier.size() && IsWordCharacter(qualifier[k]))) {
                continue;
            }
            auto next = [&](char wanted) {
                while (k < qualifier.size() && IsBlank(qualifier[k])) ++k;
                return k < qualifier.size() && qualifier[k++] == wanted;
            };
            if (next('(') && next('"') && qualifier.substr(k).starts_with(".progmem")) return true;
        }
    }
    return false;
}

}  // namespace tesmora
