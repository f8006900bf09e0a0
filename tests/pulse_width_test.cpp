#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "pulse_width.h"
#include "run_error.h"
#include "to_int16.h"

namespace {

using tesmora::PulseWidth;
using tesmora::RunError;

std::vector<int> Widths(int n, int f, int udc, int usin) {
    std::vector<int> widths;
    for (int i = 1; i <= n; ++i) {
        widths.push_back(PulseWidth(static_cast<std::int16_t>(i), static_cast<std::int16_t>(n),
                                    static_cast<std::int16_t>(f), static_cast<std::int16_t>(udc),
                                    static_cast<std::int16_t>(usin)));
    }
    return widths;
}

TEST(PulseWidth, Defaults) {
    const std::vector<int> w = Widths(200, 50, 300, 220);
    EXPECT_EQ(std::vector<int>(w.begin(), w.begin() + 10),
              (std::vector<int>{0, 1, 1, 2, 3, 3, 4, 4, 5, 5}));
    EXPECT_EQ(std::vector<int>(w.end() - 6, w.end()), (std::vector<int>{3, 3, 2, 1, 1, 0}));

    EXPECT_EQ(*std::max_element(w.begin(), w.end()), 37);
    EXPECT_EQ(std::find(w.begin(), w.end(), 37) - w.begin() + 1, 95);
    EXPECT_EQ(w.rend() - std::find(w.rbegin(), w.rend(), 37), 106);
    EXPECT_TRUE(std::equal(w.begin(), w.end(), w.rbegin())) << "not symmetric";
}

TEST(PulseWidth, TwentyPulses) {
    const std::vector<int> half{29, 86, 140, 191, 238, 279, 312, 338, 356, 365};
    std::vector<int> expected = half;
    expected.insert(expected.end(), half.rbegin(), half.rend());
    EXPECT_EQ(Widths(20, 50, 300, 220), expected);
}

TEST(PulseWidth, ThreePulses) {
    EXPECT_EQ(Widths(3, 50, 300, 220), (std::vector<int>{0x48F, 0x91E, 0x48F}));
}

TEST(PulseWidth, ZeroSineGivesZeroWidths) {
    EXPECT_EQ(Widths(200, 50, 300, 0), std::vector<int>(200, 0));
}

TEST(PulseWidth, NegativeInputsNegateTheWidths) {
    std::vector<int> negated = Widths(200, 50, 300, 220);
    for (int& w : negated) w = -w;
    EXPECT_EQ(Widths(200, 50, 300, -220), negated);
    EXPECT_EQ(Widths(200, 50, -300, 220), negated);
    EXPECT_EQ(Widths(200, -50, 300, 220), negated);
    EXPECT_EQ(Widths(200, -50, -300, -220), negated);
}

void ExpectError(RunError::Kind kind, std::int16_t i, std::int16_t n, std::int16_t f,
                 std::int16_t udc, std::int16_t usin) {
    try {
        PulseWidth(i, n, f, udc, usin);
        ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
        EXPECT_EQ(error.kind(), kind);
    }
}

TEST(PulseWidth, DivisionByZeroIsAnArithmeticFault) {
    using K = RunError::Kind;
    {
        SCOPED_TRACE("Udc = 0");
        ExpectError(K::ArithmeticFault, 1, 200, 50, 0, 220);
    }
    {
        SCOPED_TRACE("Udc = 0 and Usin = 0");
        ExpectError(K::ArithmeticFault, 1, 200, 50, 0, 0);
    }
    {
        SCOPED_TRACE("f = 0");
        ExpectError(K::ArithmeticFault, 1, 200, 0, 300, 220);
    }
    {
        SCOPED_TRACE("f = 0 and Usin = 0");
        ExpectError(K::ArithmeticFault, 1, 200, 0, 300, 0);
    }
    {
        SCOPED_TRACE("f = 0, later pulse");
        ExpectError(K::ArithmeticFault, 7, 10, 0, 300, 220);
    }
}

TEST(PulseWidth, TooWideIsAnOverflow) {
    // About 3.2e5 microseconds.
    ExpectError(RunError::Kind::Overflow, 1, 1, 1, 1, 1);
    ExpectError(RunError::Kind::Overflow, 1, 1, -1, 1, 1);
    // 7790 and 22606 fit, the third pulse (about 35210) does not.
    EXPECT_EQ(PulseWidth(1, 10, 1, 1, 1), 7790);
    EXPECT_EQ(PulseWidth(2, 10, 1, 1, 1), 22606);
    ExpectError(RunError::Kind::Overflow, 3, 10, 1, 1, 1);
}

TEST(PulseWidth, UsesPiToEightDigits) {
    // 11218.50014 with this pi; the full-precision value gives 11218.49907.
    EXPECT_EQ(PulseWidth(172, 200, 10, 3, 311), 11219);
}

TEST(PulseWidth, NotAlwaysMirrorSymmetric) {
    // With pi = 3.1415926 the last slot ends just short of 180 degrees, so
    // pulses i and N + 1 - i differ a little: 6819.49984 and 6819.50007
    // before rounding (6819.49991 both, with the full pi).
    EXPECT_EQ(PulseWidth(4, 11, 10, 152, 272), 6819);
    EXPECT_EQ(PulseWidth(8, 11, 10, 152, 272), 6820);
}

TEST(PulseWidth, LargestPulseCount) {
    // Spot values worked out separately from the formula.
    EXPECT_EQ(PulseWidth(1, 32767, 1, 1, 220), 0);
    EXPECT_EQ(PulseWidth(3, 32767, 1, 1, 220), 1);
    EXPECT_EQ(PulseWidth(100, 32767, 1, 1, 220), 32);
    EXPECT_EQ(PulseWidth(1000, 32767, 1, 1, 220), 321);
    EXPECT_EQ(PulseWidth(16384, 32767, 1, 1, 220), 3357);
    EXPECT_EQ(PulseWidth(32767, 32767, 1, 1, 220), 0);
}

}  // namespace

namespace {

// The pulses first ... first + count - 1 of a run, rounded, up to the first
// that overflows; which pulse that was (0: none).
struct Rounded {
    std::vector<int> widths;
    int overflowAt = 0;
    bool operator==(const Rounded&) const = default;
};

// As the widths have always been made: the C library's cosine, then ToInt16.
Rounded ByLibraryCosine(const tesmora::PulseWidths& run, int first, int count) {
    Rounded result;
    for (int i = first; i < first + count; ++i) {
        try {
            result.widths.push_back(run.Microseconds(static_cast<std::int16_t>(i)));
        } catch (const RunError&) {
            result.overflowAt = i;
            break;
        }
    }
    return result;
}

// By the faster route, some pulses at a time as a run takes them. Each value
// also lies within the margin of the exact one, as the proof says.
Rounded ByFastRoute(const tesmora::PulseWidths& run, int first, int count,
                    std::size_t& fallbacks) {
    Rounded result;
    std::vector<double> microseconds(static_cast<std::size_t>(count));
    for (int at = 0; at < count; at += 256) {
        const int part = std::min(256, count - at);
        fallbacks += run.RoundableMicrosecondsFrom(
            static_cast<std::int16_t>(first + at),
            std::span(microseconds.data() + at, static_cast<std::size_t>(part)));
    }
    for (int k = 0; k < count; ++k) {
        const double fast = microseconds[static_cast<std::size_t>(k)];
        const double exact = run.Seconds(static_cast<std::int16_t>(first + k)) * 1000000.0;
        if (std::fabs(fast) < 65536.0) {
            EXPECT_LE(std::fabs(fast - exact), run.FastRouteMargin()) << "pulse " << first + k;
        }
    }
    for (int k = 0; k < count; ++k) {
        try {
            result.widths.push_back(tesmora::ToInt16(microseconds[static_cast<std::size_t>(k)]));
        } catch (const RunError&) {
            result.overflowAt = first + k;
            break;
        }
    }
    return result;
}

struct Inputs {
    int n, f, udc, usin;
};

std::string Describe(const Inputs& in, int first) {
    return "N=" + std::to_string(in.n) + " f=" + std::to_string(in.f) +
           " Udc=" + std::to_string(in.udc) + " Usin=" + std::to_string(in.usin) +
           " from pulse " + std::to_string(first);
}

tesmora::PulseWidths RunOf(const Inputs& in) {
    return tesmora::PulseWidths(static_cast<std::int16_t>(in.n), static_cast<std::int16_t>(in.f),
                                static_cast<std::int16_t>(in.udc),
                                static_cast<std::int16_t>(in.usin));
}

TEST(FastWidths, MatchTheLibraryCosineOverEveryPulseCountOfASample) {
    std::vector<int> counts;
    for (int n = 1; n <= 2500; ++n) counts.push_back(n);
    for (int n : {4095, 4096, 10000, 16383, 16384, 20001, 32766, 32767}) counts.push_back(n);
    std::size_t fallbacks = 0;
    for (const Inputs shape : {Inputs{0, 50, 300, 220}, Inputs{0, 1, 1, 220},
                               Inputs{0, 60, 311, -311}, Inputs{0, 1, 1, 1},
                               Inputs{0, 7, 3, 32767}, Inputs{0, -32768, 32767, 1}}) {
        for (int n : counts) {
            if (n > 2500 && shape.f != 50 && shape.f != 1) continue;
            Inputs in = shape;
            in.n = n;
            const tesmora::PulseWidths run = RunOf(in);
            ASSERT_EQ(ByFastRoute(run, 1, n, fallbacks), ByLibraryCosine(run, 1, n))
                << Describe(in, 1);
        }
    }
}

// Any 16-bit inputs, and then inputs of the sizes that tables have, each
// over a stretch of pulses somewhere in the run. Near ties must have come
// up, and taken the fallback, for the test to show it.
TEST(FastWidths, MatchTheLibraryCosineOverRandomInputs) {
    std::mt19937 random(1801);
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::uniform_int_distribution<int> pulses(1, 32767);
    std::uniform_int_distribution<int> usual(1, 400);
    std::uniform_int_distribution<int> volts(-1000, 1000);
    std::size_t fallbacks = 0;
    for (int k = 0; k < 100000; ++k) {
        Inputs in{};
        int first = 0;
        if (k % 4 == 0) {
            in = {pulses(random), any(random), any(random), any(random)};
        } else if (k % 4 == 2) {
            // The largest factors, where the margin is widest: the early
            // pulses of long runs still fit in 16 bits.
            in = {std::uniform_int_distribution<int>(20000, 32767)(random),
                  std::uniform_int_distribution<int>(1, 3)(random),
                  std::uniform_int_distribution<int>(1, 3)(random),
                  std::uniform_int_distribution<int>(16384, 32767)(random) * (k % 8 == 2 ? 1 : -1)};
            first = std::uniform_int_distribution<int>(1, 1000)(random);
        } else {
            in = {std::uniform_int_distribution<int>(1, k % 4 == 1 ? 400 : 32767)(random),
                  usual(random), volts(random), volts(random)};
        }
        if (in.f == 0 || in.udc == 0) continue;
        const int count = std::min(in.n, 64);
        if (first == 0) first = std::uniform_int_distribution<int>(1, in.n - count + 1)(random);
        const tesmora::PulseWidths run = RunOf(in);
        ASSERT_EQ(ByFastRoute(run, first, count, fallbacks), ByLibraryCosine(run, first, count))
            << Describe(in, first);
    }
    EXPECT_GT(fallbacks, 0u) << "no near tie came up";
    std::printf("pulses that took the exact route next to a tie: %zu\n", fallbacks);
}

TEST(FastWidths, TakeTheLibraryCosineNextToATie) {
    // Pulse 336 is 16056.4999988 microseconds, within the margin of the half.
    const tesmora::PulseWidths run(32767, 1, 1, 32718);
    EXPECT_EQ(run.Microseconds(336), 16056);
    std::vector<double> out(1);
    EXPECT_EQ(run.RoundableMicrosecondsFrom(336, out), 1u);
    EXPECT_EQ(tesmora::ToInt16(out[0]), 16056);
    EXPECT_EQ(run.RoundableMicrosecondsFrom(335, out), 0u);
}

TEST(FastWidths, RaiseLikeTheLibraryCosine) {
    std::vector<double> out(4);
    EXPECT_THROW(tesmora::PulseWidths(10, 0, 300, 220).RoundableMicrosecondsFrom(1, out),
                 RunError);
    EXPECT_THROW(tesmora::PulseWidths(10, 50, 0, 0).RoundableMicrosecondsFrom(1, out), RunError);
    // Outside 1 ... N the polynomial does not hold; the result still rounds alike.
    std::size_t fallbacks = 0;
    const tesmora::PulseWidths run(3, 50, 300, 220);
    EXPECT_EQ(ByFastRoute(run, 2, 4, fallbacks), ByLibraryCosine(run, 2, 4));
    EXPECT_EQ(fallbacks, 4u);
}

}  // namespace
