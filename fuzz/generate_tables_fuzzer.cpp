// Runs the whole generation on four texts cut from the input at '\n' (missing
// ones are empty) and checks that both files of a successful run agree.
#include <unistd.h>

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

#include "generate_tables.h"
#include "run_error.h"
#include "table_files.h"

namespace {

namespace fs = std::filesystem;

// One directory for the whole fuzzing session. libFuzzer ends without running
// exit handlers, so it is not removed here: scripts/fuzz.sh points TMPDIR into
// its own working directory and removes that.
const fs::path& OutputDirectory() {
    static const fs::path directory = [] {
        std::string name = (fs::temp_directory_path() / "tesmora-fuzz-XXXXXX").string();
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

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "table files: %s\n", what);
    std::abort();
}

// The file's lines without their CR LF; every line must end with one.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) Fail("last line has no line end");
        if (lf == start || text[lf - 1] != '\r') Fail("LF without CR");
        const std::string_view line = text.substr(start, lf - 1 - start);
        if (line.find('\r') != std::string_view::npos) Fail("CR without LF");
        lines.push_back(line);
        start = lf + 1;
    }
    return lines;
}

// The digits after "0x" of each item in one row.
std::vector<std::string_view> HexadecimalRow(std::string_view row) {
    std::vector<std::string_view> items;
    std::size_t p = 0;
    while (p < row.size()) {
        if (row.substr(p, 2) != "0x") Fail("hexadecimal item without 0x");
        p += 2;
        const std::size_t start = p;
        while (p < row.size() &&
               ((row[p] >= '0' && row[p] <= '9') || (row[p] >= 'A' && row[p] <= 'F'))) {
            ++p;
        }
        items.push_back(row.substr(start, p - start));
        if (row.substr(p, 3) == " ,\t") {
            p += 3;
        } else if (row.substr(p) == "\t") {
            p += 1;
        } else {
            Fail("bad separator in the hexadecimal file");
        }
    }
    return items;
}

// The hexadecimal text a width must have in a table of n items: the 16-bit
// pattern in upper case, padded with zeros to two digits (n >= 39) or three.
std::string ExpectedHexadecimal(std::int16_t width, std::size_t n) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%X",
                  static_cast<unsigned>(static_cast<std::uint16_t>(width)));
    std::string text = digits;
    const std::size_t padded = n >= 39 ? 2 : 3;
    if (width < 0) return (n >= 39 ? "0" : "00") + text;
    while (text.size() < padded) text.insert(0, "0");
    return text;
}

std::vector<std::int16_t> DecimalRow(std::string_view row) {
    std::vector<std::int16_t> widths;
    std::size_t p = 0;
    while (p < row.size()) {
        const bool negative = row[p] == '-';
        if (row[p] != ' ' && !negative) Fail("decimal item without blank or minus");
        ++p;
        long value = 0;
        std::size_t digits = 0;
        for (; p < row.size() && row[p] >= '0' && row[p] <= '9'; ++p, ++digits) {
            value = value * 10 + (row[p] - '0');
        }
        if (digits == 0 || digits > 5 || (digits > 1 && row[p - digits] == '0')) {
            Fail("bad decimal digits");
        }
        if (negative && value == 0) Fail("negative zero");
        if (p >= row.size() || row[p] != ' ') Fail("decimal item without closing blank");
        ++p;
        if (row.substr(p, 2) == ",\t") {
            p += 2;
        } else if (row.substr(p) == "\t") {
            p += 1;
        } else {
            Fail("bad separator in the decimal file");
        }
        if (value > (negative ? 32768 : 32767)) Fail("decimal width out of 16 bits");
        widths.push_back(static_cast<std::int16_t>(negative ? -value : value));
    }
    return widths;
}

void CheckFiles(const fs::path& directory) {
    const std::string hexadecimal =
        ReadFile(directory / tesmora::TableFiles::HexadecimalFileName());
    const std::string decimal = ReadFile(directory / tesmora::TableFiles::DecimalFileName());
    const auto hexLines = Lines(hexadecimal);
    const auto decLines = Lines(decimal);
    if (hexLines.size() != decLines.size()) Fail("the files differ in their number of lines");
    if (hexLines.size() < 4) Fail("fewer than four lines");
    if (hexLines.front() != "SPWMTABLE[]={" || decLines.front() != "SPWMTABLE[]={") {
        Fail("bad header");
    }
    // The three closing lines are the same in both files.
    for (std::size_t k = hexLines.size() - 3; k < hexLines.size(); ++k) {
        if (hexLines[k] != decLines[k]) Fail("closing lines differ");
    }
    if (hexLines[hexLines.size() - 3].substr(0, 2) != "};") Fail("no closing brace");
    // Rows of ten, the last one possibly shorter, ending in a TAB alone.
    const std::size_t rows = hexLines.size() - 4;
    std::vector<std::string_view> hexItems;
    std::vector<std::int16_t> widths;
    for (std::size_t r = 1; r <= rows; ++r) {
        const auto hex = HexadecimalRow(hexLines[r]);
        const auto dec = DecimalRow(decLines[r]);
        if (hex.size() != dec.size()) Fail("rows of different lengths");
        if (hex.empty() || hex.size() > 10 || (r < rows && hex.size() != 10)) {
            Fail("a row does not hold ten items");
        }
        const bool lastRow = r == rows;
        const std::string_view line = hexLines[r];
        const bool endsWithComma = line.size() >= 3 && line.substr(line.size() - 3) == " ,\t";
        if (lastRow == endsWithComma) Fail("the last item is not the only one without a comma");
        hexItems.insert(hexItems.end(), hex.begin(), hex.end());
        widths.insert(widths.end(), dec.begin(), dec.end());
    }
    // A run that wrote items wrote n of them: that fixes the padding.
    for (std::size_t k = 0; k < widths.size(); ++k) {
        if (hexItems[k] != ExpectedHexadecimal(widths[k], widths.size())) {
            Fail("hexadecimal and decimal items disagree");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view texts[4];
    std::size_t start = 0;
    for (int k = 0; k < 4 && start <= input.size(); ++k) {
        const std::size_t end = k == 3 ? input.size() : input.find('\n', start);
        const std::size_t stop = end == std::string_view::npos ? input.size() : end;
        texts[k] = input.substr(start, stop - start);
        start = stop + 1;
    }

    const fs::path& directory = OutputDirectory();
    try {
        tesmora::GenerateTables(texts[0], texts[1], texts[2], texts[3], directory);
    } catch (const tesmora::RunError& error) {
        if (error.kind() == tesmora::RunError::Kind::FileError) {
            std::fprintf(stderr, "unexpected file error: %s\n", error.what());
            std::abort();
        }
        return 0;
    }
    CheckFiles(directory);
    return 0;
}
