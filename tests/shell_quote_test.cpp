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
         }) {
        EXPECT_EQ(ShellQuote(c.argument), c.quoted) << c.argument;
    }
}

const std::vector<std::string> Awkward{
    "plain", "", "two words", "it's", "''", "'\\''", "*/", "/*", "*/*/", "a*/b/*c", "?\?=",
    "?\?/", "$(touch pwned)", "`id`", "a;b|c&d", "\ttab", "new\nline", "\xe8\xa1\xa8.h",
    "-n", "*", "~"};

TEST(ShellQuote, NeverContainsACommentOrTrigraphPair) {
    const std::string command = ShellCommand(Awkward);
    for (const char* pair : {"*/", "/*", "??"}) {
        EXPECT_EQ(command.find(pair), std::string::npos) << pair << " in " << command;
    }
}

TEST(ShellQuote, AShellReadsEveryArgumentBack) {
    tesmora::testing::TempDir dir;
    // printf repeats its format for each argument: one NUL-terminated line each.
    const std::string script = "printf '%s\\0' " + ShellCommand(Awkward);
    const tesmora::testing::ProcessResult r =
        tesmora::testing::RunProcess("/bin/sh", {"-c", script}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string expected;
    for (const std::string& a : Awkward) expected += a + '\0';
    EXPECT_EQ(r.out, expected);
    EXPECT_TRUE(tesmora::testing::ListDirectory(dir.path()).empty());  // nothing ran
}

}  // namespace
