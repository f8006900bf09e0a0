// What --qualifier lets in front of the array's type: words and attributes,
// nothing that could end the declaration, start another or reach the next line.
#include "c_qualifier.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tesmora::QualifierProblem;

TEST(Qualifier, WordsAndAttributes) {
    for (const char* qualifier : {
             "",
             "static const",
             "const",
             "static const PROGMEM",
             "static const __code",
             "const __flash",
             "static volatile",
             "  static  const  ",
             "__far const",
             "static const __attribute__((section(\".rodata.spwm\")))",
             "__attribute__ ((aligned (4), used)) static const",
             "static __attribute__((aligned(2 * sizeof(int)))) const",
             "__attribute__((section(\"a(b\"))) const",  // a parenthesis in a string
             "__attribute__((x))const",
             "__attribute__((section(\".my_Pragma\"))) const",  // only a part of a word
         }) {
        EXPECT_EQ(QualifierProblem(qualifier), "") << qualifier;
    }
}

// The spellings that put the array in AVR's program memory, which only
// pgm_read_* reads; a named address space the compiler reads by itself.
TEST(Qualifier, ProgramMemoryHoweverSpelled) {
    struct Case {
        const char* qualifier;
        bool flash;
    };
    for (const Case& c : {
             Case{"static const PROGMEM", true},
             Case{"PROGMEM static const", true},
             Case{"static const __attribute__((progmem))", true},
             Case{"static const __attribute__ (( __progmem__ ))", true},
             Case{"static const __attribute__((used, progmem))", true},
             Case{"static const __attribute__((section(\".progmem.data\")))", true},
             Case{"static const __attribute__((__section__ ( \".progmem1.spwm\")))", true},
             Case{"static const", false},
             Case{"const __flash", false},
             Case{"const __memx", false},
             Case{"static const PROGMEM_TABLE", false},
             Case{"static const __attribute__((section(\".rodata.progmem\")))", false},
             Case{"static const __attribute__((section(\".data\"), aligned(2)))", false},
         }) {
        EXPECT_EQ(tesmora::NamesProgmem(c.qualifier), c.flash) << c.qualifier;
    }
}

TEST(Qualifier, RefusesAnythingElse) {
    struct Case {
        const char* qualifier;
        const char* problem;
    };
    for (const Case& c : {
             Case{"#define A static", "'#'"},
             Case{"; int x = 1;", "';'"},
             Case{"static; int x", "';'"},
             Case{"const \"", "'\"' outside"},
             Case{"const '", "''' outside"},
             Case{"const \\", "'\\'"},
             Case{"static const\\", "'\\'"},
             Case{"a\nb", "control"},
             Case{"a\rb", "control"},
             Case{"static\tconst", "control"},
             Case{"const\x7f", "control or non-ASCII"},
             Case{"const \xe8\xa1\xa8", "non-ASCII"},
             Case{"x */ y", "*/"},
             Case{"const /* x", "/*"},
             Case{"const // x", "//"},
             Case{"const ?\?=", "?\?"},
             Case{"int x = 1, y", "'='"},
             Case{"int injected, z", "','"},
             Case{"2const", "'2'"},
             Case{"const*", "'*'"},
             Case{"enum { A }", "'{'"},
             Case{"__attribute__", "balanced"},
             Case{"__attribute__(x)", "balanced"},
             Case{"__attribute__((x)", "balanced"},
             Case{"__attribute__((x)))", "')' outside"},
             Case{"__attribute__() x", "balanced"},
             Case{"__attribute__((section(\"x)))", "unclosed quote"},
             Case{"__attribute__((x({int y})))", "'{'"},
             // Pragmas, wherever they stand.
             Case{"static const __attribute__((_Pragma(\"GCC poison memcpy\") unused))", "_Pragma"},
             Case{"__attribute__((unused, _Pragma (\"x\")))", "_Pragma"},
             Case{"_Pragma static", "_Pragma"},
             Case{"__attribute__((section(\"_Pragma\")))", "_Pragma"},
             Case{"static __pragma(warning(disable:4000)) const", "__pragma"},
             Case{"__attribute__((__pragma))", "__pragma"},
         }) {
        const std::string problem = QualifierProblem(c.qualifier);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.qualifier << ": " << problem;
    }
}

}  // namespace
