// The reproducing command line in a header's comment: a POSIX shell must
// read every argument back unchanged, and no argument may end the comment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "posix_support.h"
#include "shell_quote.h"
#include "test_support.h"

namespace {

using tesmora::ShellCommand;
using tesmora::ShellQuote;

TEST(ShellQuote, QuotesOnlyWhatNeedsIt) {
    struct Case {
        const char* argument;
        const char* quoted;
    };
    for (const Case& c : {
             Case{"spwm.h", "spwm.h"},
             Case{"--timer-clock", "--timer-clock"},
             Case{"out/gen/spwm.h", "out/gen/spwm.h"},
             Case{"-220", "-220"},
             Case{"", "''"},
             Case{"static const", "'static const'"},
             Case{"a$b`c\"d\\e", "'a$b`c\"d\\e'"},
             Case{"it's", "'it'\\''s'"},
             Case{"~x", "'~x'"},
             Case{"x*", "'x*'"},
             // Pairs that would end a comment, open one, or form a trigraph.
             Case{"x*/y", "'x*''/y'"},
             Case{"/*", "'/''*'"},
             Case{"a?\?\?/", "'a?''?''?/'"},
             // Line ends, control characters and bytes that are not UTF-8 as
             // escapes, so that none reaches the comment raw.
             Case{"new\nline", "'new'$'\\n''line'"},
             Case{"a\\\n*/", "'a\\'$'\\n''*''/'"},
             Case{"\r\n", "$'\\r\\n'"},
             Case{"\t\x1b[0m", "$'\\t\\x1B''[0m'"},
             Case{"x\x7f", "'x'$'\\x7F'"},
             Case{"\xff\xfe.h", "$'\\xFF\\xFE''.h'"},
             Case{"\xc2\x85", "$'\\xC2\\x85'"},          // U+0085, a C1 control
             Case{"\xe8\xa1\xa8.h", "'\xe8\xa1\xa8.h'"},  // 表.h stays readable
             // Bidirectional controls and separators, each byte escaped; their
             // neighbours (U+2027, U+2030, U+2065, U+206A) stay.
             Case{"220\u202e", "'220'$'\\xE2\\x80\\xAE'"},
             Case{"\u2066x\u2069", "$'\\xE2\\x81\\xA6''x'$'\\xE2\\x81\\xA9'"},
             Case{"a\u2028b\u2029", "'a'$'\\xE2\\x80\\xA8''b'$'\\xE2\\x80\\xA9'"},
             Case{"\u2027\u2030\u2065\u206a\u2029", "'\u2027\u2030\u2065\u206a'$'\\xE2\\x80\\xA9'"},
             Case{"\xe8\xa1", "$'\\xE8\\xA1'"},          // cut short
             Case{"\xc0\xaf", "$'\\xC0\\xAF'"},          // an overlong '/'
             Case{"'", "\\'"},
         }) {
        EXPECT_EQ(ShellQuote(c.argument), c.quoted) << c.argument;
    }
}

const std::vector<std::string> Awkward{
    "plain", "", "two words", "it's", "''", "'\\''", "*/", "/*", "*/*/", "a*/b/*c", "?\?=",
    "?\?/", "$(touch pwned)", "`id`", "a;b|c&d", "\ttab", "new\nline", "\xe8\xa1\xa8.h",
    "-n", "*", "~", "a\\\n*/", "\\\r\n", "\x01\x1f\x7f", "\xff", "\xe8\xa1", "it's\n'",
    "trailing\\", "*\n/"};

TEST(ShellQuote, NeverContainsACommentOrTrigraphPairOrARawControlCharacter) {
    const std::string command = ShellCommand(Awkward);
    for (const char* pair : {"*/", "/*", "??"}) {
        EXPECT_EQ(command.find(pair), std::string::npos) << pair << " in " << command;
    }
    for (const char c : command) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int(byte) << " in " << command;
    }
}

TEST(ShellQuote, AShellReadsEveryArgumentBack) {
    tesmora::testing::TempDir dir;
    // printf repeats its format for each argument: one NUL-terminated line
    // each. bash, for the $'...' escapes (dash does not read them yet).
    const std::string script = "printf '%s\\0' " + ShellCommand(Awkward);
    const tesmora::testing::ProcessResult r =
        tesmora::testing::RunProcess("/bin/bash", {"-c", script}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string expected;
    for (const std::string& a : Awkward) expected += a + '\0';
    EXPECT_EQ(r.out, expected);
    EXPECT_TRUE(tesmora::testing::ListDirectory(dir.path()).empty());  // nothing ran
}

}  // namespace
