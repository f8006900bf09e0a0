// What tesmora-tables makes of its inputs as a process: no input taken
// silently, a family checked before its first byte, a run short of memory
// going on with fewer threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "posix_support.h"
#include "test_support.h"
#include "tesmora_tables_process.h"

namespace {

namespace fs = std::filesystem;
using tesmora::testing::ListDirectory;
using tesmora::testing::ProcessResult;
using tesmora::testing::ReadFile;
using tesmora::testing::RunProcess;
using tesmora::testing::TablesProgram;
using tesmora::testing::HexName;
using tesmora::testing::DecName;

using TesmoraTablesInputs = tesmora::testing::TesmoraTablesProcess;

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A family whose tables cannot all be made stops as one table would, before
// anything is on stdout or in a file.
TEST_F(TesmoraTablesInputs, AFamilyIsRefusedAsItsTableAloneIsBeforeItsFirstByte) {
    // (Three legs of their own at N = 7 now take a dead time; one longer
    // than the slot is refused for every table.)
    const std::string tooLong =
        "tesmora-tables: --dead-time 2000 µs is not shorter than the slot, 1428.57143 µs (1 / (2 * 7 * 50 Hz)): "
        "no pulse would be left (see tesmora-tables --help)\n";
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--report=json", "--load", "R=1,L=1000", "--dead-time", "2000", "--modulation", "three-phase"}, tooLong},
        {{"--report", "--dead-time", "2000", "--modulation", "three-phase"}, tooLong},
        {{"--report=json", "--header", "h.h", "--dead-time", "2000", "--modulation", "three-phase"}, tooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        const ProcessResult alone = Run(With(c.arguments, {"50", "7", "300", "220"}));
        EXPECT_EQ(alone.exitCode, 2);
        EXPECT_EQ(alone.err, c.err);
        const ProcessResult family = Run(With(c.arguments, {"--usin-list", "0,1,220", "50", "7", "300", "220"}));
        EXPECT_EQ(family.exitCode, 2);
        EXPECT_EQ(family.out, "");
        EXPECT_EQ(family.err, c.err);
        EXPECT_TRUE(ListDirectory(dir_.path()).empty());
    }
}

// Under an address-space limit (ulimit -v) a family on many cores makes the
// same bytes as on one core, with fewer threads rather than a failure.
TEST_F(TesmoraTablesInputs, AFamilyShortOfAddressSpaceGoesOnWithFewerThreads) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime needs more address space than any limit here";
#endif
    const std::vector<std::string> family{"--header", "h.h", "--report=json", "--plot", "p.svg",
                                          "--harmonics", "2001", "--usin-steps", "1:200:1", "--timer-clock",
                                          "72e6", "--no-files", "50", "2000", "1000", "220"};
    const ProcessResult unlimited = Run(family);
    ASSERT_EQ(unlimited.exitCode, 0) << unlimited.err;
    const std::string header = ReadFile(dir_.path() / "h.h");
    const std::string plot = ReadFile(dir_.path() / "p.svg");
    for (const char* kib : {"32768", "98304", "163840"}) {
        SCOPED_TRACE(kib);
        fs::remove(dir_.path() / "h.h");
        fs::remove(dir_.path() / "p.svg");
        const ProcessResult limited = RunProcess(
            "/bin/sh", With({"-c", std::string("ulimit -v ") + kib + " && exec \"$0\" \"$@\"", TablesProgram.string()}, family),
            dir_.path());
        EXPECT_EQ(limited.exitCode, 0);
        EXPECT_EQ(limited.err, unlimited.err);
        EXPECT_EQ(limited.out, unlimited.out);
        EXPECT_EQ(ReadFile(dir_.path() / "h.h"), header);
        EXPECT_EQ(ReadFile(dir_.path() / "p.svg"), plot);
    }
}


// The classic run's values as they are read: the files are exactly those of
// the values read, and each way a text or a combination is taken otherwise
// than typed is one warning line, in Chinese by default and in English with
// --lang en, with the exit status unchanged.
TEST_F(TesmoraTablesInputs, TheClassicValuesAreSaidWhereTheyAreNotReadAsTyped) {
    const struct {
        std::vector<std::string> values;
        std::vector<std::string> read;  // the values that give the same files
        std::string zh;
        std::string en;
    } cases[] = {
        {{"50", "200", "300", "abc"}, {"50", "200", "300", "0"},
         "tesmora-tables: 警告：正弦波幅值Usin“abc”不是以数字开头：按0计算\n",
         "tesmora-tables: warning: USIN 'abc' does not start with a number: it is read as 0\n"},
        {{"20000", "50", "300", "220"}, {"20000", "50", "300", "0"},
         "tesmora-tables: 警告：所有脉宽都是0 us：输出频率20000 Hz、分成50份时每份只有1e6 / (2 f N) = 0.5 "
         "us（输出频率是正弦波的频率，不是开关频率）\n",
         "tesmora-tables: warning: every pulse width is 0 us: at FREQUENCY 20000 Hz and DIVISIONS 50 a slot is "
         "1e6 / (2 f N) = 0.5 us (FREQUENCY is the output sine's frequency, not the switching frequency)\n"},
        {{"50", "200", "220", "300"}, {"50", "200", "220", "300"},
         "tesmora-tables: 警告：正弦波幅值Usin 300 V大于方波幅值Udc 220 V（Usin / Udc = 1.364 > 1）：过调制，"
         "输出不是所要的正弦波\n",
         "tesmora-tables: warning: USIN 300 V is above UDC 220 V (Usin / Udc = 1.364 > 1): the table "
         "over-modulates, so its output is not the sine asked for\n"},
        {{"50.5", "200", "300", "220.6"}, {"50", "200", "300", "221"},
         "tesmora-tables: 警告：输出频率“50.5”不是整数：按50计算（恰为一半时取偶数）\n"
         "tesmora-tables: 警告：正弦波幅值Usin“220.6”不是整数：按221计算（恰为一半时取偶数）\n",
         "tesmora-tables: warning: FREQUENCY '50.5' is not a whole number: it is read as 50 (a half goes to the "
         "even one)\n"
         "tesmora-tables: warning: USIN '220.6' is not a whole number: it is read as 221 (a half goes to the "
         "even one)\n"},
        {{"50", "200.5", "300", "220V"}, {"50", "200", "300", "220"},
         "tesmora-tables: 警告：0-180°分成的份数“200.5”不是整数：按200计算（恰为一半时取偶数）\n"
         "tesmora-tables: 警告：正弦波幅值Usin“220V”：数字220之后的文字被忽略\n",
         "tesmora-tables: warning: DIVISIONS '200.5' is not a whole number: it is read as 200 (a half goes to "
         "the even one)\n"
         "tesmora-tables: warning: USIN '220V': the text after the number 220 is ignored\n"},
        {{"50", "2000", "1000", "100"}, {"50", "2000", "1000", "100"},
         "tesmora-tables: 警告：所有脉宽都是0 us：每份5 us、Usin / Udc = 0.1时最宽的脉冲也不到0.5 us\n",
         "tesmora-tables: warning: every pulse width is 0 us: in a slot of 5 us at Usin / Udc = 0.1 even the widest "
         "pulse is under 0.5 us\n"},
        // As typed: nothing to say.
        {{"50", "200", "300", "220"}, {"50", "200", "300", "220"}, "", ""},
        {{"50", "200", "300", "300"}, {"50", "200", "300", "300"}, "", ""},
        {{"50", "200", "300", "0"}, {"50", "200", "300", "0"}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values[0] + " " + c.values[1] + " " + c.values[2] + " " + c.values[3]);
        const ProcessResult read = Run(c.read);
        ASSERT_EQ(read.exitCode, 0);
        const std::string hex = ReadFile(dir_.path() / HexName);
        const std::string dec = ReadFile(dir_.path() / DecName);
        for (const bool english : {false, true}) {
            const ProcessResult typed = Run(english ? With({"--lang", "en"}, c.values) : c.values);
            EXPECT_EQ(typed.exitCode, 0);
            EXPECT_EQ(typed.err, english ? c.en : c.zh);
            EXPECT_EQ(ReadFile(dir_.path() / HexName), hex);
            EXPECT_EQ(ReadFile(dir_.path() / DecName), dec);
        }
    }
}

// --help says what the four values are, with their units, and that they
// are whole numbers.
TEST_F(TesmoraTablesInputs, HelpNamesTheFourValuesWithTheirUnits) {
    const ProcessResult help = Run({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    for (const char* line : {"whole numbers", "  FREQUENCY  the output sine's frequency in Hz",
                             "  DIVISIONS  the pulses in 0-180 degrees", "  UDC        the DC supply",
                             "in V\n", "  USIN       the sine's amplitude in V"}) {
        EXPECT_NE(help.out.find(line), std::string::npos) << line;
    }
}

// Under --lang en no message is Chinese: the run's own errors included.
TEST_F(TesmoraTablesInputs, TheRunsErrorsFollowTheLanguage) {
    const struct {
        std::vector<std::string> values;
        std::string zh;
        std::string en;
    } cases[] = {
        {{"0", "200", "300", "220"}, "tesmora-tables: 除数为零：输出频率和方波幅值Udc都不能为0\n",
         "tesmora-tables: division by zero: neither the output frequency nor Udc may be 0\n"},
        {{"50", "200", "300", "40000"}, "tesmora-tables: 溢出：数值超出16位整数范围（-32768～32767）\n",
         "tesmora-tables: overflow: a value is outside the 16-bit range (-32768 to 32767)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values[0] + " " + c.values[3]);
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{}, {"--no-files", "--report"}, {"--no-files", "--modulation", "bipolar", "--report"}}) {
            const ProcessResult zh = Run(With(options, c.values));
            EXPECT_EQ(zh.exitCode, 1);
            EXPECT_EQ(zh.err, c.zh);
            const ProcessResult en = Run(With(With(options, {"--lang", "en"}), c.values));
            EXPECT_EQ(en.exitCode, 1);
            EXPECT_EQ(en.err, c.en);
        }
    }
}

// An STM32 header follows the CMSIS device header: an array name that is
// that header's, or would make NAME_* macros of its TIM_ names, is refused.
TEST_F(TesmoraTablesInputs, AnStm32NameThatClashesWithTheDeviceHeaderIsRefused) {
    const std::string tail = ", which comes before this header for its init function (see tesmora-tables --help)\n";
    const std::string timer = "is a name of the CMSIS device header (a timer TIMn, TIMn_BASE, TIMn_UP_IRQn ...)";
    const std::string prefix = "starts with TIM_, the CMSIS device header's own (TIM_TypeDef, TIM_CR1_CMS, "
                               "TIM_BDTR_DTG ...), so it or its NAME_CMS, NAME_DTG ... would clash with that header";
    const struct {
        const char* name;
        std::string why;  // empty: taken
    } cases[] = {
        {"TIM1", timer}, {"TIM8", timer}, {"TIM1_UP", timer}, {"TIM_TypeDef", prefix}, {"TIM_CR1", prefix},
        {"RCC", "is a peripheral of the CMSIS device header"}, {"TIMER", ""}, {"tim1", ""}, {"MOTOR_TIM", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::vector<std::string>& kind : {std::vector<std::string>{}, {"--modulation", "bipolar"}}) {
            const ProcessResult r = Run(With(kind, {"--no-files", "--header", "s.h", "--timer-clock", "72e6", "--target",
                                                    "stm32", "--name", c.name, "50", "20", "300", "220"}));
            if (c.why.empty()) {
                EXPECT_EQ(r.exitCode, 0) << r.err;
                continue;
            }
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.err, "tesmora-tables: --name with --target stm32: '" + std::string(c.name) + "' " + c.why + tail);
            EXPECT_FALSE(fs::exists(dir_.path() / "s.h"));
        }
        fs::remove(dir_.path() / "s.h");
    }
    // Without a target the name is the header's alone.
    EXPECT_EQ(Run({"--no-files", "--header", "g.h", "--name", "TIM1", "50", "20", "300", "220"}).exitCode, 0);
}

// A family says each of its header's warnings once with the number of
// tables, not once a table (three hundred lines before).
TEST_F(TesmoraTablesInputs, AFamilysWarningIsSaidOnceWithItsCount) {
    const ProcessResult bridges = Run({"--header", "h.h", "--modulation", "three-phase", "--timer-clock", "72e6",
                                       "--usin-steps", "1:300:1", "50", "200", "300", "220"});
    ASSERT_EQ(bridges.exitCode, 0) << bridges.err;
    // From Usin 260 up the peaks reach TOP: 2 Usin / Udc > 1 less the slot's rounding.
    EXPECT_EQ(std::count(bridges.err.begin(), bridges.err.end(), '\n'), 1) << bridges.err;
    EXPECT_EQ(bridges.err.rfind("tesmora-tables: warning: in ", 0), 0u) << bridges.err;
    EXPECT_NE(bridges.err.find(" of 300 tables, as at Usin "), std::string::npos) << bridges.err;
    EXPECT_NE(bridges.err.find("values are SPWMTABLE_TOP (3600) or more: the switch stays on for its slot\n"),
              std::string::npos) << bridges.err;

    // Each table alone says its warnings; the family says each kind once,
    // with how many tables and the first one's words.
    const std::vector<std::string> options{"--no-files", "--header", "c.h", "--timer-clock", "72e6"};
    const ProcessResult classic = Run(With(options, {"--usin-steps", "200:1000:100", "50", "2000", "1000", "220"}));
    ASSERT_EQ(classic.exitCode, 0) << classic.err;
    struct Kind {
        std::string line;  // the first table's, without "tesmora-tables: warning: "
        std::string usin;
        int tables = 0;
    };
    std::vector<std::pair<std::string, Kind>> kinds;  // by the line with its digits left out
    for (int usin = 200; usin <= 1000; usin += 100) {
        const ProcessResult alone = Run(With(options, {"50", "2000", "1000", std::to_string(usin)}));
        ASSERT_EQ(alone.exitCode, 0);
        for (std::size_t at = 0; at < alone.err.size(); at = alone.err.find('\n', at) + 1) {
            const std::string line = alone.err.substr(at + 25, alone.err.find('\n', at) - at - 25);
            std::string key;
            for (const char c : line) key += (c >= '0' && c <= '9') ? '#' : c;
            auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == key; });
            if (kind == kinds.end()) kind = kinds.insert(kinds.end(), {key, Kind{line, std::to_string(usin)}});
            ++kind->second.tables;
        }
    }
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(std::count(classic.err.begin(), classic.err.end(), '\n'), static_cast<long>(kinds.size())) << classic.err;
    for (const auto& [key, kind] : kinds) {
        const std::string count = "in " + std::to_string(kind.tables) + " of 9 tables, ";
        EXPECT_TRUE(classic.err.find(count + "at Usin " + kind.usin + ": " + kind.line + "\n") != std::string::npos ||
                    classic.err.find(count + "the first at Usin " + kind.usin + ": " + kind.line + "\n") !=
                        std::string::npos ||
                    classic.err.find(count + "as at Usin " + kind.usin) != std::string::npos)
            << kind.line << "\nin\n" << classic.err;
    }
}

// What a first user trips on: a plot named for another format, an option
// spelled nearly right. Nothing is written.
TEST_F(TesmoraTablesInputs, SmallSlipsAreRefusedWithWhatWasMeant) {
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--plot", "p.png"}, "--plot draws SVG: name the file FILE.svg, not 'p.png'"},
        {{"--plot", "out/plot.PDF"}, "--plot draws SVG: name the file FILE.svg, not 'out/plot.PDF'"},
        {{"--deadtime", "1"}, "unknown option --deadtime; did you mean --dead-time?"},
        {{"--dead_time=1"}, "unknown option --dead_time=1; did you mean --dead-time?"},
        {{"--harmonic", "7"}, "unknown option --harmonic; did you mean --harmonics?"},
        {{"--reprot"}, "unknown option --reprot; did you mean --report?"},
        {{"--modulaton", "bipolar"}, "unknown option --modulaton; did you mean --modulation?"},
        {{"--xyz"}, "unknown option --xyz"},
        {{"-q"}, "unknown option -q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const ProcessResult r = Run(With(c.arguments, {"50", "20", "300", "220"}));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "tesmora-tables: " + c.err + " (see tesmora-tables --help)\n");
        EXPECT_TRUE(ListDirectory(dir_.path()).empty());
    }
    // The plot's own format in any case, or no extension at all, is drawn.
    for (const char* plot : {"p.svg", "P.SVG", "plot"}) {
        EXPECT_EQ(Run({"--no-files", "--plot", plot, "50", "20", "300", "220"}).exitCode, 0) << plot;
        EXPECT_EQ(ReadFile(dir_.path() / plot).rfind("<?xml", 0), 0u) << plot;
    }
}

// The report says what its figures judge: a warning's code once, the
// three-phase load's power per phase and for the three, and which table the
// widths' counts are of when a header's values are judged.
TEST_F(TesmoraTablesInputs, TheReportSaysWhatEachFigureJudges) {
    const ProcessResult over = Run({"--no-files", "--report", "--lang", "en", "--modulation", "three-phase",
                                    "--load", "R=10,L=0.01", "50", "24", "300", "250"});
    ASSERT_EQ(over.exitCode, 0) << over.err;
    EXPECT_NE(over.out.find("\n  overmodulation: some pulses are wider than their slot and count as filling it\n"),
              std::string::npos);
    EXPECT_EQ(over.out.find("overmodulation: overmodulation"), std::string::npos);
    auto figure = [&](const std::string& label) {
        const std::size_t at = over.out.find("\n  " + label + ": ");
        EXPECT_NE(at, std::string::npos) << label;
        return at == std::string::npos ? 0.0 : std::stod(over.out.substr(at + label.size() + 5));
    };
    const double phase = figure("Fundamental power per phase");
    EXPECT_GT(phase, 0);
    // Three equal phases: the total is three times one, to the 4 decimals shown.
    EXPECT_NEAR(figure("Fundamental power of the three phases"), 3 * phase, 2e-4);
    EXPECT_EQ(over.out.find("\n  Fundamental power: "), std::string::npos);

    const ProcessResult single = Run({"--no-files", "--report", "--lang", "en", "--load", "R=10,L=0.01", "50",
                                      "24", "300", "220"});
    EXPECT_NE(single.out.find("\n  Fundamental power: "), std::string::npos);
    EXPECT_EQ(single.out.find("per phase"), std::string::npos);

    const std::string files = "Pulse widths (as written in the table)\n";
    const std::string beside = "Pulse widths (the µs of the two table files; the fundamental, harmonics and THD "
                               "judge the firmware's values, see Timer)\n";
    const ProcessResult alone = Run({"--no-files", "--report", "--lang", "en", "50", "200", "300", "220"});
    EXPECT_NE(alone.out.find(files), std::string::npos);
    const ProcessResult header = Run({"--no-files", "--report", "--lang", "en", "--header", "h.h", "--timer-clock",
                                      "72e6", "--min-pulse", "3", "50", "200", "300", "220"});
    EXPECT_NE(header.out.find(beside), std::string::npos);
    EXPECT_EQ(header.out.find(files), std::string::npos);
}

}  // namespace
