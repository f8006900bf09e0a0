// Names that go into a header as C: the array's name and the include guard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c_names.h"

namespace {

using tesmora::ArrayNameProblem;
using tesmora::IncludeGuard;

TEST(ArrayName, IdentifiersThatCompilersAcceptAsTheirOwn) {
    for (const char* name : {"SPWMTABLE", "sine2", "Table_1", "a", "spwm_int8_table", "int8",
                             "Ex", "INT16_TABLE", "integer_t_table",
                             "EPWM_TABLE", "phase_a", "sine_table", "tm", "quot", "s",
                             "SPWMTABLE_LENGTH"}) {
        EXPECT_EQ(ArrayNameProblem(name), "") << name;
    }
}

TEST(ArrayName, RejectsWhatWouldNotCompileOrIsReserved) {
    struct Case {
        const char* name;
        const char* problem;
    };
    for (const Case& c : {
             Case{"", "not a C identifier"},
             Case{"2table", "not a C identifier"},
             Case{"spwm-table", "not a C identifier"},
             Case{"sp wm", "not a C identifier"},
             Case{"\xe8\xa1\xa8", "not a C identifier"},  // 表
             Case{"int", "keyword"},
             Case{"static", "keyword"},
             Case{"class", "keyword"},      // C++
             Case{"bool", "keyword"},       // C23
             Case{"and", "keyword"},        // C++ alternative token
             Case{"main", "entry point"},   // g++: cannot declare '::main' a global variable
             Case{"PROGMEM", "standard macro"},
             Case{"NULL", "standard macro"},
             Case{"SIZE_MAX", "standard macro"},
             Case{"_sine", "reserved"},
             Case{"_Table", "reserved"},
             Case{"spwm__table", "reserved"},  // C++ reserves "__" anywhere
             Case{"uint8_t", "reserved"},
             Case{"int_fast16_t", "reserved"},
             Case{"INT16_MAX", "reserved"},
             Case{"UINT8_C", "reserved"},
             // What the tool chains predefine: gcc and clang in GNU modes,
             // avr-gcc, sdcc.
             Case{"linux", "compiler"},
             Case{"unix", "compiler"},
             Case{"AVR", "compiler"},
             Case{"SDCC", "compiler"},
             // What the standard headers and avr/pgmspace.h define or declare.
             Case{"EINVAL", "headers"},
             Case{"errno", "headers"},
             Case{"EOF", "headers"},
             Case{"stdin", "headers"},
             Case{"abs", "headers"},
             Case{"sin", "headers"},
             Case{"size_t", "headers"},
             Case{"div_t", "headers"},
             Case{"INFINITY", "headers"},
             Case{"memcpy_P", "headers"},
             Case{"PGM_P", "headers"},
         }) {
        const std::string problem = ArrayNameProblem(c.name);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
        EXPECT_NE(problem.find(std::string("'") + c.name + "'"), std::string::npos) << problem;
    }
}

TEST(IncludeGuard, FromTheFileNameAndTheArrayName) {
    struct Case {
        const char* file;
        const char* guard;
    };
    for (const Case& c : {
             Case{"spwm.h", "SPWM_H_SPWMTABLE"},
             Case{"SPWM_Table.h", "SPWM_TABLE_H_SPWMTABLE"},
             Case{"my-table.v2.hpp", "MY_TABLE_V2_HPP_SPWMTABLE"},
             Case{"sine  table..h", "SINE_TABLE_H_SPWMTABLE"},
             Case{".hidden.h", "HIDDEN_H_SPWMTABLE"},
             Case{"__x.h", "X_H_SPWMTABLE"},
             Case{"spwm", "SPWM_SPWMTABLE"},
             // Not an identifier or reserved as it stands: prefixed.
             Case{"50hz.h", "TESMORA_50HZ_H_SPWMTABLE"},
             Case{"errors.h", "TESMORA_ERRORS_H_SPWMTABLE"},
             // Non-ASCII letters are not identifier characters in C99: their
             // UTF-8 bytes are spelled in hex, so such names stay apart.
             Case{"\xe8\xa1\xa8.h", "TESMORA_E8A1A8_H_SPWMTABLE"},                // 表.h
             Case{"\xe6\xad\xa3\xe5\xbc\xa6.h", "TESMORA_E6ADA3E5BCA6_H_SPWMTABLE"},  // 正弦.h
             Case{"\xe4\xbd\x99\xe5\xbc\xa6.h", "TESMORA_E4BD99E5BCA6_H_SPWMTABLE"},  // 余弦.h
             Case{"spwm\xe8\xa1\xa8.h", "SPWM_E8A1A8_H_SPWMTABLE"},               // spwm表.h
             Case{"t\xc3\xa4\x62le.h", "T_C3A4_BLE_H_SPWMTABLE"},                 // täble.h
             Case{".h", "H_SPWMTABLE"},
             Case{"", "TESMORA_SPWMTABLE"},  // the array's own name is taken
         }) {
        EXPECT_EQ(IncludeGuard(c.file, "SPWMTABLE",
                               {"SPWMTABLE", "SPWMTABLE_LENGTH", "SPWMTABLE_TOP"}),
                  c.guard)
            << c.file;
    }
}

TEST(IncludeGuard, TwoArraysInFilesOfOneNameGetTwoGuards) {
    // a/spwm.h --name phase_a and b/spwm.h --name phase_b, included together.
    EXPECT_EQ(IncludeGuard("spwm.h", "phase_a", {}), "SPWM_H_phase_a");
    EXPECT_EQ(IncludeGuard("spwm.h", "phase_b", {}), "SPWM_H_phase_b");
    EXPECT_EQ(IncludeGuard("spwm.h", "PHASE_A", {}), "SPWM_H_PHASE_A");
    EXPECT_NE(IncludeGuard("a.h", "x", {}), IncludeGuard("b.h", "x", {}));
}

TEST(IncludeGuard, NeverOneOfTheHeadersOwnNames) {
    EXPECT_EQ(IncludeGuard("length", "LENGTH", {"LENGTH", "LENGTH_LENGTH", "LENGTH_TOP"}),
              "TESMORA_LENGTH_LENGTH");
    EXPECT_EQ(IncludeGuard("spwm.h", "T", {"SPWM_H_T", "TESMORA_SPWM_H_T"}),
              "TESMORA_TESMORA_SPWM_H_T");
}

TEST(IncludeGuard, IsAlwaysAnUnreservedIdentifier) {
    for (const char* file : {"9.h", "-.h", "...", "_", "a.b", "E1.h", "\xff\xfe", "x y z",
                             "e.h", "int_t", "INT_MAX.h", "int8_max", "null"}) {
        for (const char* name : {"SPWMTABLE", "t", "MAX", "C"}) {
            const std::string guard = IncludeGuard(file, name, {});
            EXPECT_EQ(ArrayNameProblem(guard), "") << file << " -> " << guard;
        }
    }
}

}  // namespace
