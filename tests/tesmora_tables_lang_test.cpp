// tesmora-tables --lang: the text report and the plot in English carry the
// same figures as the Chinese ones, with no Chinese left; the JSON report
// and the default stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "posix_support.h"
#include "test_support.h"
#include "tesmora_tables_process.h"

namespace {

using tesmora::testing::ProcessResult;
using tesmora::testing::ReadFile;

using TesmoraTablesLang = tesmora::testing::TesmoraTablesProcess;

// Any CJK character or full-width punctuation (U+2E80 and above).
bool HasChinese(const std::string& utf8) {
    for (std::size_t k = 0; k < utf8.size(); ++k) {
        const auto c = static_cast<unsigned char>(utf8[k]);
        if (c >= 0xF0) return true;
        if (c >= 0xE0 && k + 1 < utf8.size()) {
            const unsigned code = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[k + 1]) & 0x3Fu) << 6);
            if (code >= 0x2E80) return true;
        }
    }
    return false;
}

// The numbers of a text, in order: -?D+(.D+)?(e[-+]D+)? scanned by hand,
// since GCC 12's std::regex trips -Wmaybe-uninitialized in the sanitizer build.
std::vector<std::string> Numbers(const std::string& text) {
    const auto digit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    const auto digitsFrom = [&](std::size_t k) {
        while (digit(k)) ++k;
        return k;
    };
    std::vector<std::string> found;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        std::size_t k = text[i] == '-' ? i + 1 : i;
        if (!digit(k)) {
            ++i;
            continue;
        }
        k = digitsFrom(k);
        if (k < text.size() && text[k] == '.' && digit(k + 1)) k = digitsFrom(k + 1);
        if (k + 1 < text.size() && text[k] == 'e' && (text[k + 1] == '-' || text[k + 1] == '+') && digit(k + 2)) {
            k = digitsFrom(k + 2);
        }
        found.push_back(text.substr(start, k - start));
        i = k;
    }
    return found;
}

std::vector<std::string> With(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

const std::vector<std::vector<std::string>> Designs{
    {"50", "200", "300", "220"},
    // Overmodulated, with a dead time, a load with a filter and a timer: every part of the report.
    {"--dead-time", "2", "--load", "R=10,L=0.01,C=1e-5", "--timer-clock", "72e6", "--min-pulse", "3",
     "50", "20", "300", "320"},
    {"--modulation", "bipolar", "--dead-time", "1", "50", "24", "300", "220"},
    {"--modulation", "three-phase", "--sampling", "natural", "--load", "R=5,L=0.02", "50", "48", "300", "200"},
    {"--modulation", "unipolar", "--header", "u.h", "--timer-clock", "16e6", "--center-aligned", "50", "40",
     "300", "400"},
    {"--usin-steps", "100:300:100", "50", "20", "300", "220"},
    {"--modulation", "bipolar", "--load", "R=10,L=0.01", "--limits", "ieee1547", "--rated-current", "20",
     "50", "40", "300", "220"},
    {"--load", "R=10,L=0.005", "--limits", "iec61000-3-2-a", "50", "20", "300", "220"},
    {"--modulation", "three-phase", "--load", "R=5,L=0.02", "--usin-list", "50,150", "50", "24", "300", "220"},
};

TEST_F(TesmoraTablesLang, EnglishReportAndPlotHoldTheSameFiguresWithNoChinese) {
    for (const auto& design : Designs) {
        std::string trace = "tesmora-tables";
        for (const std::string& a : design) trace += " " + a;
        SCOPED_TRACE(trace);
        const ProcessResult zh = Run(With({"--no-files", "--report", "--plot", "zh.svg"}, design));
        const ProcessResult en = Run(With({"--no-files", "--report", "--lang", "en", "--plot", "en.svg"}, design));
        ASSERT_EQ(zh.exitCode, 0) << zh.err;
        ASSERT_EQ(en.exitCode, 0) << en.err;
        // The same warnings, each in its language.
        EXPECT_EQ(std::count(en.err.begin(), en.err.end(), '\n'), std::count(zh.err.begin(), zh.err.end(), '\n'));
        EXPECT_FALSE(HasChinese(en.err)) << en.err;
        EXPECT_TRUE(HasChinese(zh.out));
        // A new Chinese piece of the report goes through t() with its English
        // in the one table of report/text/report_language.cpp.
        EXPECT_FALSE(HasChinese(en.out)) << en.out;
        EXPECT_EQ(Numbers(en.out), Numbers(zh.out));
        const std::string zhPlot = ReadFile(dir_ / "zh.svg");
        const std::string enPlot = ReadFile(dir_ / "en.svg");
        EXPECT_TRUE(HasChinese(zhPlot));
        EXPECT_FALSE(HasChinese(enPlot));
        // The same drawing: only the words differ.
        EXPECT_EQ(std::count(enPlot.begin(), enPlot.end(), '<'), std::count(zhPlot.begin(), zhPlot.end(), '<'));
    }
}

TEST_F(TesmoraTablesLang, JsonAndTheDefaultStayAsTheyWere) {
    for (const auto& design : {Designs[1], Designs[3], Designs[5]}) {
        const ProcessResult plain = Run(With({"--no-files", "--report=json"}, design));
        const ProcessResult en = Run(With({"--no-files", "--report=json", "--lang", "en"}, design));
        ASSERT_EQ(plain.exitCode, 0) << plain.err;
        EXPECT_EQ(en.out, plain.out);
        EXPECT_EQ(Run(With({"--no-files", "--report", "--lang", "zh"}, design)).out,
                  Run(With({"--no-files", "--report"}, design)).out);
    }
}

TEST_F(TesmoraTablesLang, UnknownLanguageIsAUsageError) {
    for (const char* language : {"fr", "EN", ""}) {
        const ProcessResult r = Run({"--report", "--lang", language});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(std::string("--lang needs zh or en, not '") + language + "'"), std::string::npos) << r.err;
    }
}

}  // namespace
