#include "c_qualifier.h"

#include <vector>

namespace tesmora {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsWordCharacter(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }
bool IsBlank(char c) { return c == ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

// Why a word that is no qualifier here was refused.
std::string UnknownWord(std::string_view word) {
    const std::string w(word);
    if (w == "extern") return "extern declares the table without its values, which the header defines";
    if (w == "typedef") return "typedef would make the table a type";
    if (w == "register" || w == "auto") return w + " is for variables inside a function";
    if (w == "inline" || w == "_Noreturn") return w + " is for functions";
    if (w == "restrict") return "restrict is for pointers";
    for (const char* type : {"int", "char", "short", "long", "signed", "unsigned", "float", "double", "void",
                             "_Bool", "bool", "struct", "union", "enum"}) {
        if (w == type) return w + " is a type: the header writes the table's type itself (--type)";
    }
    if (w.size() > 2 && w.compare(w.size() - 2, 2, "_t") == 0) {
        return w + " is a type: the header writes the table's type itself (--type)";
    }
    return "unknown word '" + w + "' (known: static, const, volatile, PROGMEM, __flash, __memx, __code and "
           "__attribute__((...)))";
}

// An attribute's name in either spelling: "section" or "__section__".
std::string_view Plain(std::string_view name) {
    if (name.size() > 4 && name.substr(0, 2) == "__" && name.substr(name.size() - 2) == "__") {
        return name.substr(2, name.size() - 4);
    }
    return name;
}

// One attribute of a group, name and arguments (without the parentheses).
std::string CheckAttribute(std::string_view name, std::string_view args, bool hasArgs, QualifierParts& q) {
    const std::string_view plain = Plain(name);
    auto trimmed = [](std::string_view s) {
        while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
        while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
        return s;
    };
    args = trimmed(args);
    if (plain == "section") {
        if (!hasArgs || args.size() < 3 || args.front() != '"' || args.back() != '"' ||
            args.substr(1, args.size() - 2).find('"') != std::string_view::npos) {
            return "section needs one name in quotes: __attribute__((section(\".NAME\")))";
        }
        // avr-gcc's program memory by its section's name.
        if (args.substr(1).substr(0, 8) == ".progmem") q.progmemSection = q.progmem = true;
        return {};
    }
    if (plain == "aligned") {
        if (!hasArgs) return {};
        bool digits = !args.empty();
        for (const char c : args) digits = digits && IsDigit(c);
        const unsigned long long n = digits && args.size() < 10 ? std::stoull(std::string(args)) : 0;
        if (n == 0 || (n & (n - 1)) != 0) return "aligned takes a power of two, not '" + std::string(args) + "'";
        return {};
    }
    for (const char* known : {"used", "unused", "weak", "progmem"}) {
        if (plain != known) continue;
        if (hasArgs) return std::string(known) + " takes no arguments";
        if (plain == "progmem") q.progmem = true;
        if (plain == "weak") q.weak = true;
        return {};
    }
    return "unknown attribute '" + std::string(name) +
           "' (known: section, aligned, used, unused, weak and progmem)";
}

// The group after __attribute__ at k, "((a, b(...)))"; k ends past it.
std::string ReadAttributes(std::string_view text, std::size_t& k, QualifierParts& q) {
    const std::string needs = "__attribute__ needs ((...)) with balanced parentheses";
    while (k < text.size() && IsBlank(text[k])) ++k;
    if (k + 1 >= text.size() || text[k] != '(') return needs;
    ++k;
    while (k < text.size() && IsBlank(text[k])) ++k;
    if (k >= text.size() || text[k] != '(') return needs;
    ++k;
    while (true) {
        while (k < text.size() && IsBlank(text[k])) ++k;
        const std::size_t start = k;
        while (k < text.size() && IsWordCharacter(text[k])) ++k;
        if (start == k || !IsLetter(text[start])) {
            if (k < text.size() && text[k] == '"') return "a quote outside section(\"...\")";
            return k >= text.size() ? needs : "an attribute's name in __attribute__((...)), not " + Shown(text[k]);
        }
        const std::string_view name = text.substr(start, k - start);
        while (k < text.size() && IsBlank(text[k])) ++k;
        std::string_view args;
        const bool hasArgs = k < text.size() && text[k] == '(';
        if (hasArgs) {
            const std::size_t open = ++k;
            bool quoted = false;
            while (k < text.size() && (quoted || text[k] != ')')) {
                if (text[k] == '"') quoted = !quoted;
                if (!quoted && text[k] == '(') return "no parentheses inside an attribute's arguments";
                ++k;
            }
            if (quoted) return "an unclosed quote in __attribute__((...))";
            if (k >= text.size()) return needs;
            args = text.substr(open, k - open);
            ++k;
        }
        if (std::string problem = CheckAttribute(name, args, hasArgs, q); !problem.empty()) return problem;
        while (k < text.size() && IsBlank(text[k])) ++k;
        if (k < text.size() && text[k] == ',') {
            ++k;
            continue;
        }
        break;
    }
    for (int close = 0; close < 2; ++close) {
        while (k < text.size() && IsBlank(text[k])) ++k;
        if (k >= text.size() || text[k] != ')') return needs;
        ++k;
    }
    return {};
}

// One word: the flag it sets, or why it is refused.
std::string ReadWord(std::string_view word, QualifierParts& q, std::vector<std::string_view>& seen) {
    for (const std::string_view s : seen) {
        if (s == word) return std::string(word) + " is given twice";
    }
    seen.push_back(word);
    if (word == "static") {
        q.isStatic = true;
    } else if (word == "const") {
        q.isConst = true;
    } else if (word == "volatile") {
        q.isVolatile = true;
    } else if (word == "PROGMEM") {
        q.progmemMacro = q.progmem = true;
    } else if (word == "__flash" || word == "__memx") {
        q.flashSpace = true;
    } else if (word == "__code") {
        q.code = true;
    } else {
        return UnknownWord(word);
    }
    return {};
}

// What the words ask together.
std::string Combination(const QualifierParts& q) {
    const char* flash = q.progmemMacro     ? "PROGMEM"
                        : q.progmemSection ? "a .progmem section"
                        : q.progmem        ? "__attribute__((progmem))"
                        : q.flashSpace     ? "__flash or __memx"
                                           : nullptr;
    if (flash && !q.isConst) return std::string(flash) + " needs const: a table in flash cannot be written";
    if (flash && q.code) return std::string(flash) + " is avr-gcc's and __code is SDCC's: one compiler takes the header";
    if (flash && q.isVolatile) return std::string(flash) + " and volatile: flash does not change under the program";
    if (q.weak && q.isStatic) return "weak and static: a weak table is one the linker may replace, so it is public";
    return {};
}

}  // namespace

QualifierParts ReadQualifier(std::string_view text) {
    QualifierParts q;
    auto refuse = [&q](std::string problem) {
        q = QualifierParts{};
        q.problem = std::move(problem);
        return q;
    };
    if (std::string forbidden = Forbidden(text); !forbidden.empty()) return refuse(forbidden);
    std::vector<std::string_view> seen;
    std::size_t k = 0;
    while (true) {
        while (k < text.size() && IsBlank(text[k])) ++k;
        if (k == text.size()) break;
        if (!IsLetter(text[k])) return refuse(Shown(text[k]) + " outside __attribute__((...)) (only words may stand there)");
        const std::size_t start = k;
        while (k < text.size() && IsWordCharacter(text[k])) ++k;
        const std::string_view word = text.substr(start, k - start);
        std::string problem = word == "__attribute__" || word == "__attribute" ? ReadAttributes(text, k, q)
                                                                               : ReadWord(word, q, seen);
        if (problem.empty() && k < text.size() && !IsBlank(text[k]) && text[k - 1] != ')') {
            problem = Shown(text[k]) + " outside __attribute__((...)) (only words may stand there)";
        }
        if (!problem.empty()) return refuse(problem);
    }
    if (std::string problem = Combination(q); !problem.empty()) return refuse(problem);
    return q;
}

std::string QualifierProblem(std::string_view text) { return ReadQualifier(text).problem; }

bool NamesProgmem(std::string_view qualifier) { return ReadQualifier(qualifier).progmem; }

}  // namespace tesmora
