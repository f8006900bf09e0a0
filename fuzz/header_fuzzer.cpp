// Makes a firmware header from random bytes in every argument that reaches
// it (the --header path and the file's name, --name, --qualifier, the four
// values) and checks that nothing of them escapes the comment: the comment
// ends where the header ends it, no line is spliced or trigraph formed, no
// raw control character or non-UTF-8 byte is written, and what follows the
// comment is exactly the guard, the two includes, NAME_LENGTH (and NAME_TOP)
// and the one declaration of NAME.
//
// Input: fields cut at NUL bytes: path, name, qualifier, frequency,
// divisions, Udc, Usin, option bits. Missing ones take the defaults.
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "c_names.h"
#include "c_qualifier.h"
#include "command_line.h"
#include "generate_tables.h"
#include "header_plan.h"
#include "header_writer.h"
#include "run_error.h"

namespace {

namespace fs = std::filesystem;

// One directory for the whole session; scripts/fuzz.sh points TMPDIR into its
// own working directory and removes that (libFuzzer runs no exit handlers).
const fs::path& OutputDirectory() {
    static const fs::path directory = [] {
        std::string name = (fs::temp_directory_path() / "tesmora-header-fuzz-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        return fs::path(name);
    }();
    return directory;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

[[noreturn]] void Fail(const char* what, std::string_view header) {
    std::fprintf(stderr, "header: %s\n--- header follows ---\n%.*s\n--- end ---\n", what,
                 static_cast<int>(header.size()), header.data());
    std::abort();
}

bool IsIdentifier(std::string_view text) {
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) {
        return false;
    }
    for (const char c : text) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    }
    return true;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t k = 0; k < text.size();) {
        const auto b = static_cast<unsigned char>(text[k]);
        std::size_t length = b < 0x80                   ? 1
                             : (b >= 0xC2 && b <= 0xDF) ? 2
                             : (b >= 0xE0 && b <= 0xEF) ? 3
                             : (b >= 0xF0 && b <= 0xF4) ? 4
                                                        : 0;
        if (length == 0 || k + length > text.size()) return false;
        for (std::size_t j = 1; j < length; ++j) {
            if ((static_cast<unsigned char>(text[k + j]) & 0xC0) != 0x80) return false;
        }
        k += length;
    }
    return true;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) Fail("last line has no line end", text);
        lines.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
    return lines;
}

// The qualifier as it stands in the declaration may hold words at the outer
// level and anything balanced inside parentheses, but nothing at the outer
// level that could end the declaration, add a declarator or open a body.
void CheckQualifier(std::string_view qualifier, std::string_view header) {
    int depth = 0;
    for (std::size_t k = 0; k < qualifier.size(); ++k) {
        const char c = qualifier[k];
        if ((c == '"' || c == '\'') && depth > 0) {
            const std::size_t close = qualifier.find(c, k + 1);
            if (close == std::string_view::npos) Fail("an unclosed quote in the qualifier", header);
            k = close;
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) Fail("unbalanced qualifier", header);
        if (c == ';' || c == '{' || c == '}' || c == '#' || c == '\\')
            Fail("qualifier breaks out", header);
        if (depth == 0 && c != ')' &&
            !(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ' ')) {
            Fail("qualifier has more than words outside parentheses", header);
        }
    }
    if (depth != 0) Fail("unbalanced qualifier", header);
}

void CheckHeader(std::string_view h, const std::string& name, const std::string& qualifier,
                 bool top) {
    // Whole file: no trigraph, no spliced line, no raw control character
    // but the line ends, UTF-8 throughout.
    if (h.find("?\?") != std::string_view::npos) Fail("a ?? pair", h);
    for (std::size_t k = 0; k < h.size(); ++k) {
        const auto b = static_cast<unsigned char>(h[k]);
        if ((b < 0x20 && b != '\n') || b == 0x7F) Fail("a raw control character", h);
        if (b == '\\') {
            std::size_t next = k + 1;
            while (next < h.size() && (h[next] == ' ' || h[next] == '\t')) ++next;
            if (next == h.size() || h[next] == '\n') Fail("a line ends with a backslash", h);
        }
    }
    if (!IsValidUtf8(h)) Fail("not UTF-8", h);
    // The comment: opened at the start, closed by the first */ on a line of
    // its own, with no /* inside.
    if (h.substr(0, 3) != "/*\n") Fail("no comment at the start", h);
    const std::size_t end = h.find("*/");
    if (end == std::string_view::npos || h.substr(end - 2, 5) != "\n */\n") {
        Fail("the comment ends early", h);
    }
    if (h.find("/*", 2) < end) Fail("a /* inside the comment", h);
    for (const std::string_view line : Lines(h.substr(3, end - 4))) {
        if (line != " *" && line.substr(0, 3) != " * " && line != " */")
            Fail("a comment line without its star", h);
    }
    // The code: exactly what the header declares.
    const std::vector<std::string_view> code = Lines(h.substr(end + 3));
    std::size_t at = 0;
    auto next = [&]() -> std::string_view {
        if (at == code.size()) Fail("the code ends early", h);
        return code[at++];
    };
    const std::string_view ifndef = next();
    if (ifndef.substr(0, 8) != "#ifndef ") Fail("no guard", h);
    const std::string guard(ifndef.substr(8));
    if (!IsIdentifier(guard) || guard == name || guard == name + "_LENGTH" ||
        guard == name + "_TOP") {
        Fail("a bad guard", h);
    }
    if (next() != "#define " + guard || next() != "" || next() != "#include <stdint.h>")
        Fail("guard or include", h);
    std::string_view line = next();
    if (line == "#include <avr/pgmspace.h>") line = next();
    if (line != "") Fail("after the includes", h);
    line = next();
    const std::string length = "#define " + name + "_LENGTH ";
    if (line.substr(0, length.size()) != length ||
        line.substr(length.size()).find_first_not_of("0123456789") != std::string_view::npos) {
        Fail("NAME_LENGTH", h);
    }
    line = next();
    if (top) {
        const std::string define = "#define " + name + "_TOP ";
        if (line.substr(0, define.size()) != define ||
            line.substr(define.size()).find_first_not_of("0123456789UL") !=
                std::string_view::npos) {
            Fail("NAME_TOP", h);
        }
        line = next();
    }
    if (line != "") Fail("after the defines", h);
    line = next();
    const std::string declarator = " " + name + "[" + name + "_LENGTH] = {";
    const std::string prefix = qualifier.empty() ? "" : qualifier + " ";
    if (line.substr(0, prefix.size()) != prefix || line.size() < declarator.size() ||
        line.substr(line.size() - declarator.size()) != declarator) {
        Fail("the declaration", h);
    }
    const std::string_view type =
        line.substr(prefix.size(), line.size() - declarator.size() - prefix.size());
    if (type != "uint8_t" && type != "uint16_t" && type != "uint32_t" && type != "int8_t" &&
        type != "int16_t" && type != "int32_t") {
        Fail("the type", h);
    }
    CheckQualifier(qualifier, h);
    for (line = next(); line != "};"; line = next()) {
        if (line.substr(0, 4) != "    " ||
            line.find_first_not_of("0123456789ABCDEFxUL ,()-", 4) != std::string_view::npos) {
            Fail("an item line", h);
        }
    }
    if (next() != "" || next() != "#endif /* " + guard + " */" || at != code.size())
        Fail("the end", h);
}

std::vector<std::string> Fields(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> fields{""};
    for (std::size_t k = 0; k < size; ++k) {
        if (data[k] == 0) {
            fields.emplace_back();
        } else {
            fields.back() += static_cast<char>(data[k]);
        }
    }
    return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> f = Fields(data, size);
    const std::vector<std::string> defaults{"spwm.h", "SPWMTABLE", "static const", "50",
                                            "20",     "300",       "220",          ""};
    for (std::size_t k = f.size(); k < defaults.size(); ++k) f.push_back(defaults[k]);
    const std::string& path = f[0];
    std::string name = f[1];
    std::string qualifier = f[2];
    const unsigned bits = f[7].empty() ? 0 : static_cast<unsigned char>(f[7][0]);
    // A path that names a directory (empty, ending in "/", "." or "..") is a
    // usage error of its own.
    const std::string last = path.substr(path.rfind('/') + 1);
    if (last.empty() || last == "." || last == "..") return 0;

    std::vector<std::string> arguments{"--no-files", "--header", path};
    // A refused name or qualifier ends a real run with exit 2 and writes
    // nothing; here the header is made without it instead.
    if (tesmora::ArrayNameProblem(name).empty()) {
        arguments.insert(arguments.end(), {"--name", name});
    } else {
        name = "SPWMTABLE";
    }
    if (tesmora::QualifierProblem(qualifier).empty()) {
        arguments.insert(arguments.end(), {"--qualifier", qualifier});
    } else {
        qualifier = "static const";
    }
    if (bits & 1) arguments.push_back("--dec");
    const auto withTimer = [&](bool timer) {
        std::vector<std::string> a = arguments;
        if (timer) a.insert(a.end(), {"--timer-clock", "72e6"});
        if (timer && (bits & 4)) a.push_back("--center-aligned");
        if (bits & 8) a.insert(a.end(), {"--min-pulse", "3"});
        if (bits & 16) a.insert(a.end(), {"--max-duty", "0.9"});
        const char* perLine[] = {"10", "1", "3", "16"};
        a.insert(a.end(), {"--per-line", perLine[(bits >> 5) & 3]});
        if (bits & 128) a.insert(a.end(), {"--type", "int32_t"});
        a.push_back("--");
        a.insert(a.end(), f.begin() + 3, f.begin() + 7);
        return tesmora::ParseCommandLine(a);
    };
    tesmora::CommandLine command = withTimer(bits & 2);
    // A design whose slot the timer cannot count (below 2 counts, or wider
    // than its register) is a usage error of its own; here the header is
    // then made without the timer instead.
    if (command.action != tesmora::CommandLine::Action::Generate && (bits & 2)) command = withTimer(false);
    if (command.action != tesmora::CommandLine::Action::Generate) {
        std::fprintf(stderr, "unexpected usage error: %s\n", command.error.c_str());
        std::abort();
    }
    const bool timer = command.header.timerClockHz != 0;
    // The file is made under the path's last part: any bytes but '/'.
    const std::string fileName = last.substr(0, 200);
    const fs::path file = OutputDirectory() / fileName;
    try {
        tesmora::HeaderPlan plan = tesmora::PlanHeader(command.header, command.values);
        tesmora::HeaderWriter writer(std::move(plan), file);
        const auto& v = command.values;
        tesmora::ComputePulses(v[0], v[1], v[2], v[3], writer);
        writer.Prepare();
        writer.Commit();
    } catch (const tesmora::HeaderError&) {
        return 0;
    } catch (const tesmora::RunError&) {
        return 0;
    }
    const std::string header = ReadFile(file);
    std::error_code ignored;
    fs::remove(file, ignored);
    CheckHeader(header, name, qualifier, timer);
    return 0;
}
