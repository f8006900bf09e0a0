// Families of tables (--usin-steps, --usin-list) as a process: each table of
// a family equals the same run made alone, in the report (figure for figure
// in JSON, byte for byte in text) and in the header (row by row).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "posix_support.h"
#include "test_support.h"
#include "tesmora_tables_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tesmora::testing::ListDirectory;
using tesmora::testing::ProcessResult;
using tesmora::testing::ReadFile;

using TesmoraTablesFamily = tesmora::testing::TesmoraTablesProcess;

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The items of the array between `from` and `to` in a header: its C
// constants in order, comments left out.
std::vector<std::string> Items(const std::string& header, const std::string& from, const std::string& to) {
    const std::size_t start = header.find(from);
    const std::size_t end = header.find(to, start + from.size());
    std::vector<std::string> items;
    if (start == std::string::npos || end == std::string::npos) return items;
    std::string item;
    for (std::size_t k = start + from.size(); k < end; ++k) {
        const char c = header[k];
        if (c == '/' && header[k + 1] == '*') {
            k = header.find("*/", k) + 1;
            continue;
        }
        if (c == ',' || c == '{' || c == '}' || c == ' ' || c == '\n') {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty()) items.push_back(item);
    return items;
}

TEST_F(TesmoraTablesFamily, EachTableEqualsTheSameRunAlone) {
    const std::vector<std::string> usin{"100", "130", "160", "190", "220"};
    const std::vector<std::string> common{"--no-files", "--dead-time", "1", "--load", "R=10,L=0.01",
                                          "--timer-clock", "72e6", "--max-duty", "0.95"};
    const ProcessResult json = Run(With(common, {"--report=json", "--usin-steps", "100:220:30", "50", "200", "300", "1"}));
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json family = nlohmann::json::parse(json.out);
    ASSERT_EQ(family.size(), 1u);
    ASSERT_EQ(family.at("tables").size(), usin.size());
    const ProcessResult text = Run(With(common, {"--report", "--usin-list", "100,130,160,190,220"}));
    ASSERT_EQ(text.exitCode, 0) << text.err;
    std::string expectedText;
    for (std::size_t k = 0; k < usin.size(); ++k) {
        SCOPED_TRACE(usin[k]);
        const ProcessResult aloneJson = Run(With(common, {"--report=json", "50", "200", "300", usin[k]}));
        ASSERT_EQ(aloneJson.exitCode, 0);
        EXPECT_EQ(family.at("tables")[k], nlohmann::json::parse(aloneJson.out));
        const ProcessResult aloneText = Run(With(common, {"--report", "50", "200", "300", usin[k]}));
        expectedText += "=== 表 " + std::to_string(k + 1) + " / 5：Usin " + usin[k] + " ===\n" + aloneText.out;
    }
    EXPECT_EQ(text.out, expectedText);
    EXPECT_TRUE(ListDirectory(dir_.path()).empty());
}

TEST_F(TesmoraTablesFamily, HeaderRowsAreTheSingleHeadersArrays) {
    const std::vector<std::string> options{"--no-files", "--timer-clock", "16e6", "--prescaler", "8",
                                           "--min-pulse", "3", "--type", "int16_t"};
    const ProcessResult r = Run(With(options, {"--header", "family.h", "--usin-list", "-220,0,55.5,310", "50", "40", "300", "0"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string header = ReadFile(dir_ / "family.h");
    EXPECT_NE(header.find("#define SPWMTABLE_COUNT 4\n#define SPWMTABLE_LENGTH 40\n#define SPWMTABLE_TOP 500\n"),
              std::string::npos);
    EXPECT_EQ(Items(header, "SPWMTABLE_USIN_V[SPWMTABLE_COUNT] = {", "};"),
              (std::vector<std::string>{"-220", "0", "56", "310"}));  // 55.5 rounds to even
    // 1000 * Usin / Udc, rounded.
    EXPECT_EQ(Items(header, "SPWMTABLE_INDEX_PERMILLE[SPWMTABLE_COUNT] = {", "};"),
              (std::vector<std::string>{"-733L", "0L", "187L", "1033L"}));
    const std::vector<std::string> all =
        Items(header, "SPWMTABLE[SPWMTABLE_COUNT][SPWMTABLE_LENGTH] = {", "\n};");
    ASSERT_EQ(all.size(), 4u * 40);
    const std::vector<std::string> usin{"-220", "0", "55.5", "310"};
    for (std::size_t k = 0; k < usin.size(); ++k) {
        SCOPED_TRACE(usin[k]);
        const ProcessResult alone = Run(With(options, {"--header", "one.h", "--", "50", "40", "300", usin[k]}));
        ASSERT_EQ(alone.exitCode, 0) << alone.err;
        const std::vector<std::string> row = Items(ReadFile(dir_ / "one.h"), "SPWMTABLE[SPWMTABLE_LENGTH] = {", "};");
        EXPECT_EQ(std::vector<std::string>(all.begin() + 40 * k, all.begin() + 40 * (k + 1)), row);
    }
    // The header compiles as C, with every warning an error.
    std::ofstream(dir_ / "use.c") << "#include \"family.h\"\n"
                                     "int main(void) { return SPWMTABLE[SPWMTABLE_COUNT - 1][0] + "
                                     "SPWMTABLE_USIN_V[0] + (int)SPWMTABLE_INDEX_PERMILLE[0]; }\n";
    if (std::system("command -v cc >/dev/null 2>&1") == 0) {
        const std::string compile = "cd '" + dir_.path().string() +
                                    "' && cc -std=c99 -Wall -Wextra -pedantic -Werror -fsyntax-only use.c";
        EXPECT_EQ(std::system(compile.c_str()), 0);
    }
}

TEST_F(TesmoraTablesFamily, PlotAgainstUsin) {
    const ProcessResult r = Run({"--no-files", "--plot", "family.svg", "--usin-steps", "0:400:50"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string svg = ReadFile(dir_ / "family.svg");
    EXPECT_NE(svg.find("9 张表"), std::string::npos);
    EXPECT_NE(svg.find("Usin (V)"), std::string::npos);
    EXPECT_NE(svg.find("WTHD"), std::string::npos);
    EXPECT_EQ(svg.find("电流 THD"), std::string::npos);  // no load
}

TEST_F(TesmoraTablesFamily, UsageErrors) {
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    for (const Case& c : std::vector<Case>{
             {{"--report", "--usin-steps", "0:100:10"}, "a family of tables (--usin-steps) writes no table files: add --no-files"},
             {{"--no-files", "--usin-steps", "0:100:10"}, "a family of tables needs --report, --plot or --header"},
             {{"--no-files", "--report", "--usin-steps", "0:1000:1"}, "a family has at most 1000 tables, not 1001"},
             {{"--no-files", "--report", "--usin-steps", "0:100:0"}, "--usin-steps: the step 0 does not lead from 0 to 100"},
             {{"--no-files", "--report", "--usin-steps", "100:0:10"}, "--usin-steps: the step 10 does not lead from 100 to 0"},
             {{"--no-files", "--report", "--usin-steps", "0:100"}, "--usin-steps needs A:B:STEP, three numbers, not '0:100'"},
             {{"--no-files", "--report", "--usin-list", "1,,2"}, "--usin-list needs numbers separated by commas, not ''"},
             {{"--no-files", "--report", "--usin-list", "1", "--usin-steps", "1:2:1"},
              "--usin-steps and --usin-list exclude each other"},
         }) {
        SCOPED_TRACE(c.reason);
        const ProcessResult r = Run(c.arguments);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "tesmora-tables: " + c.reason + " (see tesmora-tables --help)\n");
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(ListDirectory(dir_.path()).empty());
    }
    // A failing run of any table fails the family and writes nothing.
    const ProcessResult overflow =
        Run({"--no-files", "--report", "--plot", "p.svg", "--usin-list", "220,1e9", "50", "200", "1", "0"});
    EXPECT_EQ(overflow.exitCode, 1);
    EXPECT_EQ(overflow.out, "");
    EXPECT_TRUE(ListDirectory(dir_.path()).empty());
}

// The values of C integer constants (0x.. or decimal, any suffix): rows of
// one family share a type, so a row may be written wider than its table alone.
std::vector<long long> Values(const std::vector<std::string>& items) {
    std::vector<long long> values;
    for (const std::string& item : items) values.push_back(std::stoll(item, nullptr, 0));
    return values;
}

// The bridge kinds: each table of a family is the bridge its run alone makes.
struct BridgeCase {
    const char* kind;
    std::vector<std::string> options;
    const char* pulses;
    std::size_t length;  // slots times the values a slot
};

const std::vector<BridgeCase>& BridgeCases() {
    static const std::vector<BridgeCase> cases{
        {"bipolar", {"--timer-clock", "72e6", "--center-aligned", "--max-duty", "0.95"}, "20", 40},
        {"unipolar", {"--dead-time", "1", "--load", "R=10,L=0.01"}, "20", 40},
        {"three-phase", {"--timer-clock", "16e6", "--prescaler", "8", "--min-pulse", "3"}, "30", 60},
    };
    return cases;
}

TEST_F(TesmoraTablesFamily, BridgeTablesEqualTheSameRunAlone) {
    const std::vector<std::string> usin{"0", "75", "150", "225", "300"};
    for (const BridgeCase& c : BridgeCases()) {
        SCOPED_TRACE(c.kind);
        const std::vector<std::string> common = With({"--no-files", "--modulation", c.kind}, c.options);
        // With the header, the report judges its values where the timer's options are given.
        const ProcessResult json = Run(With(common, {"--header", "family.h", "--report=json", "--usin-steps",
                                                     "0:300:75", "50", c.pulses, "300", "1"}));
        ASSERT_EQ(json.exitCode, 0) << json.err;
        const nlohmann::json family = nlohmann::json::parse(json.out);
        ASSERT_EQ(family.size(), 1u);
        ASSERT_EQ(family.at("tables").size(), usin.size());
        const std::string familyHeader = ReadFile(dir_ / "family.h");
        const ProcessResult text = Run(With(common, {"--header", "family.h", "--report", "--usin-list",
                                                     "0,75,150,225,300", "50", c.pulses, "300", "1"}));
        ASSERT_EQ(text.exitCode, 0) << text.err;
        // The same header but for the command in its comment.
        const std::string again = ReadFile(dir_ / "family.h");
        EXPECT_EQ(again.substr(again.find("#ifndef")), familyHeader.substr(familyHeader.find("#ifndef")));
        EXPECT_NE(familyHeader.find("#define SPWMTABLE_COUNT 5\n#define SPWMTABLE_LENGTH " + std::to_string(c.length) + "\n"),
                  std::string::npos);
        EXPECT_EQ(Items(familyHeader, "SPWMTABLE_USIN_V[SPWMTABLE_COUNT] = {", "};"), usin);
        EXPECT_EQ(Items(familyHeader, "SPWMTABLE_INDEX_PERMILLE[SPWMTABLE_COUNT] = {", "};"),
                  (std::vector<std::string>{"0L", "250L", "500L", "750L", "1000L"}));
        const std::vector<std::string> all =
            Items(familyHeader, "SPWMTABLE[SPWMTABLE_COUNT][SPWMTABLE_LENGTH] = {", "\n};");
        ASSERT_EQ(all.size(), usin.size() * c.length);
        std::string expectedText;
        for (std::size_t k = 0; k < usin.size(); ++k) {
            SCOPED_TRACE(usin[k]);
            const ProcessResult aloneText = Run(With(common, {"--header", "one.h", "--report", "50", c.pulses, "300", usin[k]}));
            expectedText += "=== 表 " + std::to_string(k + 1) + " / 5：Usin " + usin[k] + " ===\n" + aloneText.out;
            const ProcessResult alone =
                Run(With(common, {"--header", "one.h", "--report=json", "50", c.pulses, "300", usin[k]}));
            ASSERT_EQ(alone.exitCode, 0) << alone.err;
            EXPECT_EQ(family.at("tables")[k], nlohmann::json::parse(alone.out));
            const std::vector<std::string> row =
                Items(ReadFile(dir_ / "one.h"), "SPWMTABLE[SPWMTABLE_LENGTH] = {", "};");
            EXPECT_EQ(Values({all.begin() + c.length * k, all.begin() + c.length * (k + 1)}), Values(row));
        }
        EXPECT_EQ(text.out, expectedText);
        // The header compiles as C, with every warning an error.
        std::ofstream(dir_ / "use.c") << "#include \"family.h\"\n"
                                         "int main(void) { return SPWMTABLE[SPWMTABLE_COUNT - 1][SPWMTABLE_SLOTS - 1] + "
                                         "SPWMTABLE_USIN_V[0] + (int)SPWMTABLE_INDEX_PERMILLE[0]; }\n";
        if (std::system("command -v gcc >/dev/null 2>&1") == 0) {
            const std::string compile = "cd '" + dir_.path().string() +
                                        "' && gcc -std=c99 -Wall -Wextra -pedantic -Werror -fsyntax-only use.c";
            EXPECT_EQ(std::system(compile.c_str()), 0);
        }
    }
}

TEST_F(TesmoraTablesFamily, BridgePlotAndErrors) {
    const ProcessResult r = Run({"--no-files", "--modulation", "unipolar", "--plot", "family.svg",
                                 "--load", "R=10,L=0.01", "--usin-steps", "0:300:50"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string svg = ReadFile(dir_ / "family.svg");
    EXPECT_NE(svg.find("7 张表"), std::string::npos);
    EXPECT_NE(svg.find("Usin (V)"), std::string::npos);
    EXPECT_NE(svg.find("WTHD"), std::string::npos);
    fs::remove(dir_ / "family.svg");
    for (const auto& [arguments, says] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             // The CSV lists the slots of one table.
             {{"--no-files", "--modulation", "bipolar", "--csv", "x.csv", "--usin-list", "1,2"},
              "tesmora-tables: a family of tables (--usin-list) has no CSV: the CSV lists the slots of one "
              "table; run once for each Usin (see tesmora-tables --help)\n"},
             // No pulse at all; nothing is written.
             {{"--no-files", "--modulation", "three-phase", "--header", "f.h", "--usin-list", "100,200", "50", "0",
               "300", "0"},
              "needs at least one pulse, and the divisions value gives 0"},
         }) {
        SCOPED_TRACE(arguments[3]);
        const ProcessResult e = Run(arguments);
        EXPECT_EQ(e.exitCode, 2);
        EXPECT_NE(e.err.find(says), std::string::npos) << e.err;
        EXPECT_EQ(e.out, "");
        EXPECT_TRUE(ListDirectory(dir_.path()).empty());
    }
}

// A family goes out as it is made: on two cores, 150 three-phase tables
// with their header and a JSON report of over 100 MB take a small part of
// that in memory, where the whole report held at once would not fit in it.
// It runs on the cores it is given (two workers besides its main thread,
// however many the machine has), and the report is whole: one object,
// every table in it.
TEST_F(TesmoraTablesFamily, ALargeFamilyIsWrittenAsItIsMadeInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory would be counted";
#endif
    cpu_set_t mask;
    ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &mask)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    std::vector<std::string> strings{tesmora::testing::TablesProgram.string(), "--no-files", "--modulation",
                                     "three-phase", "--report=json", "--header", "h.h", "--usin-steps",
                                     "1:150:1", "50", "3000", "300", "220"};
    std::vector<char*> argv;
    for (std::string& a : strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string cwd = dir_.path().string();
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        sched_setaffinity(0, sizeof two, &two);
        if (::chdir(cwd.c_str()) == 0) ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::size_t bytes = 0;
    std::string start;
    std::string end;
    char chunk[65536];
    const std::string statusPath = "/proc/" + std::to_string(pid) + "/status";
    int mostThreads = 0;
    int reads = 0;
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) != 0;) {
        if (reads++ % 16 == 0) {
            std::ifstream statusFile(statusPath);
            for (std::string line; std::getline(statusFile, line);) {
                if (line.rfind("Threads:", 0) == 0) mostThreads = std::max(mostThreads, std::atoi(line.c_str() + 8));
            }
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (start.size() < 64) start.append(chunk, static_cast<std::size_t>(std::min<ssize_t>(n, 64)));
        end = (end + std::string(chunk, static_cast<std::size_t>(n)));
        if (end.size() > 64) end.erase(0, end.size() - 64);
        bytes += static_cast<std::size_t>(n);
    }
    ::close(out[0]);
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(start.rfind("{\n  \"tables\": [\n    {", 0), 0u) << start;
    EXPECT_EQ(end.substr(end.size() - 12), "    }\n  ]\n}\n") << end;
    EXPECT_GT(bytes, 100'000'000u);
    EXPECT_GT(mostThreads, 0) << "the process was never seen";
    EXPECT_LE(mostThreads, 3) << "more threads than two cores and the main thread";
    const std::size_t peak = static_cast<std::size_t>(usage.ru_maxrss) * 1024;
    EXPECT_LT(peak, bytes / 4) << "a peak of " << peak << " bytes for " << bytes << " bytes of report";
    const std::string header = ReadFile(dir_ / "h.h");
    EXPECT_NE(header.find("#define SPWMTABLE_COUNT 150\n"), std::string::npos);
    EXPECT_EQ(header.substr(header.size() - 4), " */\n") << header.substr(header.size() - 40);
    EXPECT_EQ(ListDirectory(dir_.path()), std::vector<fs::path>{"h.h"});
}

}  // namespace
