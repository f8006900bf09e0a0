// What --qualifier lets in front of the array's type: the words and
// attributes that make a valid declaration, nothing that could end it, start
// another or reach the next line. That the accepted ones compile, and the
// refused ones do not, is checked with the compilers in scripts/firmware-test.sh.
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
             "static const __memx",
             "static volatile",
             "  static  const  ",
             "static const __attribute__((section(\".rodata.spwm\")))",
             "__attribute__ ((aligned (4), used)) static const",
             "static __attribute__((aligned)) const",
             "static const __attribute__((__progmem__))",
             "static const __attribute__((progmem, __aligned__(2)))",
             "__attribute__((section(\"a(b\"))) const",  // a parenthesis in a string
             "__attribute__((weak))const",
             "__attribute__((weak, unused)) const",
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
             Case{"const = 1, y", "'='"},
             Case{"const, z", "','"},
             Case{"2const", "'2'"},
             Case{"const*", "'*'"},
             Case{"enum { A }", "'{'"},
             Case{"__attribute__", "balanced"},
             Case{"__attribute__(x)", "balanced"},
             Case{"__attribute__((used)", "balanced"},
             Case{"__attribute__((used)))", "')' outside"},
             Case{"__attribute__() x", "balanced"},
             Case{"__attribute__((section(\"x)))", "unclosed quote"},
             Case{"__attribute__((x({int y})))", "'{'"},
             // What the compilers refuse, or take for something else.
             Case{"extern const", "extern declares the table without its values"},
             Case{"typedef const", "typedef would make the table a type"},
             Case{"static int", "int is a type: the header writes the table's type itself (--type)"},
             Case{"const uint8_t", "uint8_t is a type"},
             Case{"register const", "register is for variables inside a function"},
             Case{"static inline const", "inline is for functions"},
             Case{"static const MY_PROGMEM", "unknown word 'MY_PROGMEM'"},
             Case{"__far const", "unknown word '__far'"},
             Case{"static static const", "static is given twice"},
             Case{"static PROGMEM", "PROGMEM needs const: a table in flash cannot be written"},
             Case{"static __flash", "__flash or __memx needs const"},
             Case{"static __attribute__((progmem))", "__attribute__((progmem)) needs const"},
             Case{"__attribute__((section(\".progmem.data\")))", "a .progmem section needs const"},
             Case{"static const PROGMEM __code", "PROGMEM is avr-gcc's and __code is SDCC's"},
             Case{"static const volatile __flash", "flash does not change"},
             Case{"static const __attribute__((x))", "unknown attribute 'x'"},
             Case{"static const __attribute__((noinline))", "unknown attribute 'noinline'"},
             Case{"static const __attribute__((section))", "section needs one name in quotes"},
             Case{"static const __attribute__((section(.text)))", "section needs one name in quotes"},
             Case{"static const __attribute__((aligned(3)))", "aligned takes a power of two, not '3'"},
             Case{"static const __attribute__((aligned(2 * sizeof(int))))", "no parentheses inside"},
             Case{"static const __attribute__((used(1)))", "used takes no arguments"},
             Case{"static const(", "'(' outside"},
             Case{"static const __attribute__((weak))", "weak and static"},
             Case{"static const __attribute__((retain))", "unknown attribute 'retain'"},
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

// Where the table goes, for the headers that must read it back.
TEST(Qualifier, SaysWhereTheTableIsPlaced) {
    struct Case {
        const char* qualifier;
        bool isStatic, isConst, progmemMacro, progmem, flashSpace, code;
    };
    for (const Case& c : {
             Case{"static const", true, true, false, false, false, false},
             Case{"const", false, true, false, false, false, false},
             Case{"static const PROGMEM", true, true, true, true, false, false},
             Case{"static const __attribute__((progmem))", true, true, false, true, false, false},
             Case{"static const __attribute__((__progmem__, used))", true, true, false, true, false, false},
             Case{"static const __flash", true, true, false, false, true, false},
             Case{"const __memx", false, true, false, false, true, false},
             Case{"static const __code", true, true, false, false, false, true},
             Case{"static const __attribute__((section(\".progmem.data\")))", true, true, false, true, false, false},
             Case{"static const __attribute__((section(\".rodata.spwm\")))", true, true, false, false, false, false},
         }) {
        SCOPED_TRACE(c.qualifier);
        const tesmora::QualifierParts q = tesmora::ReadQualifier(c.qualifier);
        EXPECT_EQ(q.problem, "");
        EXPECT_EQ(q.isStatic, c.isStatic);
        EXPECT_EQ(q.isConst, c.isConst);
        EXPECT_EQ(q.progmemMacro, c.progmemMacro);
        EXPECT_EQ(q.progmem, c.progmem);
        EXPECT_EQ(q.flashSpace, c.flashSpace);
        EXPECT_EQ(q.code, c.code);
    }
}

}  // namespace
