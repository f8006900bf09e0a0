#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <memory>
#include <string>
#include <string_view>

#include "leading_number.h"
#include "test_support.h"

namespace {

using tesmora::LeadingNumber;

constexpr double Inf = std::numeric_limits<double>::infinity();

struct NumberCase {
    std::string text;
    double expected;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class LeadingNumberReads : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumberReads, TheNumberAtTheStart) {
    EXPECT_EQ(LeadingNumber(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeadingNumberReads,
    ::testing::Values(
        NumberCase{"220", 220}, NumberCase{"220V", 220}, NumberCase{"2.5", 2.5},
        NumberCase{"3.5", 3.5}, NumberCase{"abc", 0}, NumberCase{"", 0},
        NumberCase{"  12", 12}, NumberCase{"-.5", -0.5}, NumberCase{"+7", 7},
        NumberCase{".5", 0.5}, NumberCase{"5.", 5}, NumberCase{"0012", 12},
        NumberCase{"-220", -220}, NumberCase{"1e3", 1000}, NumberCase{"2.5E-1", 0.25},
        NumberCase{"1e+2x", 100},
        // An exponent marker without digits is not part of the number.
        NumberCase{"1e", 1}, NumberCase{"1e+", 1}, NumberCase{"1e-", 1},
        NumberCase{"1ex", 1},
        // Only the first point counts, and "," is never a decimal point.
        NumberCase{"12.34.56", 12.34}, NumberCase{"1,5", 1}, NumberCase{"1 2", 1},
        NumberCase{"  -3.7e1 V", -37},
        // Not a number at all.
        NumberCase{"-", 0}, NumberCase{"+", 0}, NumberCase{".", 0}, NumberCase{"-.", 0},
        NumberCase{"- 5", 0}, NumberCase{"e5", 0}, NumberCase{"V220", 0},
        NumberCase{"inf", 0}, NumberCase{"-inf", 0}, NumberCase{"nan", 0},
        NumberCase{"infinity", 0}, NumberCase{"0x10", 0},
        // Too large for a double: infinite, so the range check rejects it.
        NumberCase{"1e400", Inf}, NumberCase{"-1e400", -Inf},
        NumberCase{"1e99999999999999999999", Inf},
        // Too small: zero.
        NumberCase{"1e-400", 0}, NumberCase{"-1e-400", 0},
        NumberCase{"1e-99999999999999999999", 0}, NumberCase{"0e999999", 0},
        NumberCase{"32767.5", 32767.5}));

TEST(LeadingNumber, TextsOfMillionsOfCharacters) {
    const std::string zeros(1'000'000, '0');
    EXPECT_EQ(LeadingNumber("1" + zeros), Inf);
    EXPECT_EQ(LeadingNumber("-1" + zeros + "V"), -Inf);
    EXPECT_EQ(LeadingNumber(zeros + "12"), 12);
    EXPECT_EQ(LeadingNumber("0." + zeros + "1"), 0);
    EXPECT_EQ(LeadingNumber("1" + zeros + "e-1000000"), 1);
    EXPECT_EQ(LeadingNumber("0." + zeros + "1e1000001"), 1);
    EXPECT_EQ(LeadingNumber("0." + std::string(1'000'000, '9')), 1);
    EXPECT_EQ(LeadingNumber(std::string(1'000'000, ' ') + "7"), 7);
    EXPECT_EQ(LeadingNumber(std::string(1'000'000, 'x')), 0);
    EXPECT_EQ(LeadingNumber("5e" + std::string(1'000'000, '9')), Inf);
    // More digits than a large exponent cancels: still far out of range.
    const std::string more(20'000'000, '0');
    EXPECT_EQ(LeadingNumber("1" + more + "e-99999999"), 0);
    EXPECT_EQ(LeadingNumber("0." + more + "1e99999999"), Inf);
}

// The view is all there is: the characters after it belong to someone else.
// Each view sits at the very end of its own allocation, so reading past it
// is caught by the address sanitizer as well as by the value.
TEST(LeadingNumber, ReadsOnlyTheGivenView) {
    struct ViewCase {
        std::string_view whole;
        std::size_t length;
        double expected;
    };
    for (const ViewCase& c : {ViewCase{"123", 2, 12}, ViewCase{"2.5", 2, 2},
                              ViewCase{"1e5", 2, 1}, ViewCase{"1e+5", 3, 1},
                              ViewCase{"-5", 1, 0}, ViewCase{"  7", 2, 0},
                              ViewCase{"9", 0, 0}}) {
        SCOPED_TRACE(std::string(c.whole) + " cut to " + std::to_string(c.length));
        auto exact = std::make_unique<char[]>(c.length == 0 ? 1 : c.length);
        std::memcpy(exact.get(), c.whole.data(), c.length);
        EXPECT_EQ(LeadingNumber(std::string_view(exact.get(), c.length)), c.expected);
        EXPECT_EQ(LeadingNumber(c.whole.substr(0, c.length)), c.expected);
    }
}

// Some locale that writes 2,5: C's setlocale looks at LC_NUMERIC, the C++
// library at the global std::locale; both are set here and put back after.
class LeadingNumberInAnotherLocale : public ::testing::Test {
protected:
    void SetUp() override {
        savedC_ = std::setlocale(LC_ALL, nullptr);
        savedCpp_ = std::locale();
    }
    void TearDown() override {
        std::setlocale(LC_ALL, savedC_.c_str());
        std::locale::global(savedCpp_);
#ifndef _WIN32
        if (usedLocPath_) unsetenv("LOCPATH");
#endif
    }

    // A C locale whose decimal point is ",", built into a temporary
    // directory when the system has none installed.
    bool SetCommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8",
                                 "de_DE", "fr_FR", "de-DE", "German_Germany.1252"}) {
            if (std::setlocale(LC_NUMERIC, name) != nullptr && IsComma()) return true;
        }
#ifdef _WIN32
        return false;
#else
        const std::string target = (locales_.path() / "de_DE.UTF-8").string();
        const std::string command = "localedef -i de_DE -f UTF-8 '" + target +
                                    "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return false;
        setenv("LOCPATH", locales_.path().c_str(), 1);
        usedLocPath_ = true;
        return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr && IsComma();
#endif
    }

private:
    static bool IsComma() { return std::strcmp(std::localeconv()->decimal_point, ",") == 0; }

    std::string savedC_;
    std::locale savedCpp_;
    tesmora::testing::TempDir locales_;
    bool usedLocPath_ = false;
};

struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(LeadingNumberInAnotherLocale, PointIsStillTheDecimalPoint) {
    std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    EXPECT_EQ(LeadingNumber("2.5"), 2.5);
    EXPECT_EQ(LeadingNumber("2,5"), 2);

    if (!SetCommaLocale()) {
        GTEST_SKIP() << "no C locale with a decimal comma could be set or built";
    }
    EXPECT_EQ(std::strtod("2,5", nullptr), 2.5);  // the locale really is in force
    EXPECT_EQ(LeadingNumber("2.5"), 2.5);
    EXPECT_EQ(LeadingNumber("2,5"), 2);
    EXPECT_EQ(LeadingNumber("-1.25e2"), -125);
}

}  // namespace
