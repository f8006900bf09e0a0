// What --modulation she makes of the solved angles: the header's edge
// counts against the waveform's symmetry worked out here, the played-back
// spectrum against numerical integration of those counts, a family's
// branch, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <optional>
#include <vector>

#include "she_design.h"

namespace tesmora {
namespace {

constexpr double Pi = 3.14159265358979323846;

// The angle count goes in twice, as the divisions text and as the parsed option. Udc is fixed at
// 300, so b1 = Usin/300: "240" asks for 0.8.
SheRequest Request(const std::string& usin, int angles, int levels = 2) {
    SheRequest r;
    r.texts = {"50", std::to_string(angles), "300", usin};
    r.she.wanted = true;
    r.she.angles = angles;
    r.she.levels = levels;
    return r;
}

// The numbers of the array initializer after marker in a header.
std::vector<long> ArrayItems(const std::string& header, const std::string& marker) {
    std::size_t at = header.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    at = header.find('{', at) + 1;
    const std::size_t end = header.find("};", at);  // a family's rows have braces of their own
    std::vector<long> items;
    const std::string body = header.substr(at, end - at);
    const char* p = body.c_str();
    while (*p) {
        char* next = nullptr;
        // Base 0 takes decimal and 0x numbers alike. When nothing could be read, next stays at p
        // and the loop moves on one character, which is how the inner braces of a family's rows
        // are passed over.
        const long v = std::strtol(p, &next, 0);
        if (next == p) {
            ++p;
            continue;
        }
        items.push_back(v);
        p = next;
        while (*p == 'u' || *p == ',' || *p == ' ' || *p == '\n') ++p;
    }
    return items;
}

// The quarter wave's level just after theta (degrees), by the symmetries.
int LevelAfter(const SheSolution& s, double theta) {
    double t = std::fmod(theta, 360.0);
    int sign = 1;
    if (t >= 180) {
        t -= 180;
        sign = -1;
    }
    if (t >= 90) t = 180 - t - 1e-9;  // the mirror: just before the mirrored point
    int passed = 0;
    // Each comparison adds 0 or 1. The 1e-12 makes an angle equal to t count as passed.
    for (const double a : s.angles) passed += t + 1e-12 > a * 180 / Pi;
    // From a start level of 0 the quarter wave alternates between 0 and 1; otherwise it flips
    // between the start level and its negative.
    if (s.startLevel == 0) return sign * (passed % 2);
    return sign * s.startLevel * (passed % 2 == 0 ? 1 : -1);
}

TEST(SheDesign, TheHeaderHoldsEveryEdgeOfThePeriodInCounts) {
    for (const int levels : {2, 3}) {
        SheRequest r = Request("240", 3, levels);
        r.header.path = "she.h";
        r.header.timerClockHz = 8e6;
        r.header.prescaler = 4;  // 2 MHz: 40000 counts a period at 50 Hz
        const SheDesign design(r);
        const SheSolution& s = design.Chosen();
        std::vector<double> degrees;
        for (const double a : s.angles) {
            // One solved angle gives four edges a period, by the same symmetries: 30 degrees gives
            // 30, 150, 210 and 330.
            for (const double e : {a * 180 / Pi, 180 - a * 180 / Pi, 180 + a * 180 / Pi, 360 - a * 180 / Pi}) {
                degrees.push_back(e);
            }
        }
        // With two levels the waveform has no zero to pass through, so the sign change at 0 and
        // 180 degrees is an edge too: 3 angles make 12 + 2 = 14 edges, against 12 with three
        // levels.
        if (levels == 2) degrees.insert(degrees.end(), {0.0, 180.0});
        std::sort(degrees.begin(), degrees.end());
        const std::string header = design.HeaderText("she.h");
        const std::vector<long> counts = ArrayItems(header, "SPWMTABLE[SPWMTABLE_EDGES]");
        const std::vector<long> after = ArrayItems(header, "SPWMTABLE_LEVEL[SPWMTABLE_EDGES]");
        // The sizes must agree before the loop below indexes both arrays by the edges worked out
        // here.
        ASSERT_EQ(counts.size(), degrees.size());
        ASSERT_EQ(after.size(), degrees.size());
        EXPECT_NE(header.find("#define SPWMTABLE_PERIOD 40000u"), std::string::npos);
        for (std::size_t k = 0; k < degrees.size(); ++k) {
            EXPECT_EQ(counts[k], std::lround(degrees[k] / 360 * 40000)) << k;
            // Looks 1e-7 degrees past the exact edge, not the rounded count, so the expected level
            // does not depend on the rounding to 0.009 degrees a count.
            EXPECT_EQ(after[k], LevelAfter(s, degrees[k] + 1e-7)) << k;
        }
    }
}

// a_n, b_n of the counted waveform by 8-point Gauss-Legendre on each piece.
double CountedAmplitude(const std::vector<long>& counts, const std::vector<long>& levels, double period, int n) {
    // The nodes and weights are for the interval [-1, 1], whose weights sum to 2; hence the factor
    // h / 2 in both the position and the sum.
    static const double x[] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
                               0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
    static const double w[] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
                               0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    double a = 0, b = 0;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        const double lo = 2 * Pi * counts[k] / period;
        // The last level holds until the first edge of the next period, so the pieces cover a full
        // period even when the first edge is not at 0.
        const double hi = 2 * Pi * (k + 1 < counts.size() ? counts[k + 1] : counts[0] + period) / period;
        // Keeps n * h below a quarter of a radian, so the sine and cosine stay smooth within a
        // piece at high orders as well.
        const int pieces = 1 + static_cast<int>((hi - lo) * n * 4);
        const double h = (hi - lo) / pieces;
        for (int p = 0; p < pieces; ++p) {
            for (int q = 0; q < 8; ++q) {
                const double t = lo + (p + 0.5) * h + x[q] * h / 2;
                a += levels[k] * w[q] * h / 2 * std::cos(n * t);
                b += levels[k] * w[q] * h / 2 * std::sin(n * t);
            }
        }
    }
    // Fourier coefficients over a full period are the integrals divided by pi; hypot then drops
    // the phase.
    return std::hypot(a, b) / Pi;
}

TEST(SheDesign, TheReportPlaysTheRoundedCountsBack) {
    SheRequest r = Request("240", 5);
    r.header.path = "she.h";  // microseconds: 20000 a period
    const SheDesign design(r);
    const std::string header = design.HeaderText("she.h");
    const std::vector<long> counts = ArrayItems(header, "SPWMTABLE[SPWMTABLE_EDGES]");
    const std::vector<long> levels = ArrayItems(header, "SPWMTABLE_LEVEL[SPWMTABLE_EDGES]");
    ASSERT_TRUE(design.Figures().played);
    // Indexed by harmonic order, so the limit has to reach 41, the highest order compared below.
    const std::vector<double> played = PlayedAmplitudes(*design.Figures().played, 41);
    for (const int n : {1, 2, 3, 5, 7, 11, 13, 17, 41}) {
        EXPECT_NEAR(played[n], CountedAmplitude(counts, levels, 20000, n), 1e-10) << n;
    }
    // Rounded to whole microseconds the eliminated orders come back, small.
    for (const int n : {5, 7, 11, 13}) {
        // The lower bound shows that the counts were played back: the exact angles would leave
        // these orders at practically nothing.
        EXPECT_GT(played[n], 1e-6) << n;
        EXPECT_LT(played[n], 2e-3) << n;
    }
}

// The largest difference between matching angles, in degrees. Different start levels count as
// hopelessly far apart. y needs at least as many angles as x.
double Distance(const SheSolution& x, const SheSolution& y) {
    double most = x.startLevel == y.startLevel ? 0 : 1e9;
    for (std::size_t k = 0; k < x.angles.size(); ++k) most = std::max(most, std::abs(x.angles[k] - y.angles[k]));
    return most * 180 / Pi;
}

// A family carries its solution along a branch: of 3 angles against the
// 5th and 7th, the second solution at Usin 320 V ends before 353 V (two of
// its angles run into 90 degrees); the first goes on to the range's end.
TEST(SheDesign, AFamilyFollowsOneBranchAndSaysWhereItEnds) {
    for (const int first : {1, 2}) {
        SCOPED_TRACE(first);
        std::optional<SheSolution> previous;
        int ends = 0;
        for (int usin = 320; usin <= 356; ++usin) {
            SheRequest r = Request(std::to_string(usin), 3);
            r.she.solution = first;
            if (previous) {
                // The request points into previous, so previous must stay unchanged until the
                // design has been built; it is replaced at the end of the pass.
                r.follow = &*previous;
                r.followB1 = (usin - 1) / 300.0;
                r.followUsin = usin - 1;
            }
            const SheDesign design(r);
            const SheSolution& s = design.Chosen();
            const auto& list = design.Solutions();
            // A note marks the table at which the branch could not be followed.
            if (!design.Figures().notes.empty()) {
                ++ends;
                EXPECT_EQ(design.Figures().notes[0], "the branch followed from Usin " + std::to_string(usin - 1) +
                                                         ".000 V ends before this Usin; the family goes on with "
                                                         "solution #1");
                // Gone indeed: nothing of this table is near the last one.
                for (const SheSolution& other : list) EXPECT_GT(Distance(other, *previous), 4) << usin;
                EXPECT_LE(usin, 353);
            } else if (previous) {
                // On the branch: the nearest of the list, and a small step from the last one.
                for (const SheSolution& other : list) EXPECT_LE(Distance(s, *previous), Distance(other, *previous));
                EXPECT_LT(Distance(s, *previous), 4) << usin;
            }
            // A copy, since s refers into a design that dies with this pass. After an end it holds
            // the newly chosen solution, so the following tables are measured against that one.
            previous = s;
        }
        EXPECT_EQ(ends, first == 2 ? 1 : 0);
    }
}

TEST(SheDesign, AFamilysHeaderHasEachTablesEdgesInItsRow) {
    std::vector<SheDesign> designs;
    // Without the reserve, emplace_back could move the designs while r.follow still points at the
    // previous one's solution.
    designs.reserve(3);
    std::vector<long> expected, levels;
    for (const char* usin : {"200", "240", "280"}) {
        SheRequest r = Request(usin, 3);
        r.header.path = "f.h";
        if (!designs.empty()) {
            r.follow = &designs.back().Chosen();
            r.followB1 = designs.back().Figures().b1;
        }
        designs.emplace_back(r);
        // Each design's own header serves as the reference: its row in the family header must hold
        // the same counts and levels.
        const std::string alone = designs.back().HeaderText("f.h");
        for (const long c : ArrayItems(alone, "SPWMTABLE[SPWMTABLE_EDGES]")) expected.push_back(c);
        for (const long l : ArrayItems(alone, "SPWMTABLE_LEVEL[SPWMTABLE_EDGES]")) levels.push_back(l);
    }
    const std::string header = SheFamilyHeaderText({&designs[0], &designs[1], &designs[2]}, "f.h");
    EXPECT_NE(header.find("#define SPWMTABLE_COUNT 3u\n#define SPWMTABLE_EDGES 14u\n"), std::string::npos);
    // ArrayItems flattens the rows, so this compares 3 x 14 = 42 counts in table order.
    EXPECT_EQ(ArrayItems(header, "SPWMTABLE[SPWMTABLE_COUNT][SPWMTABLE_EDGES]"), expected);
    EXPECT_EQ(ArrayItems(header, "SPWMTABLE_LEVEL[SPWMTABLE_COUNT][SPWMTABLE_EDGES]"), levels);
    EXPECT_EQ(ArrayItems(header, "SPWMTABLE_USIN_V[SPWMTABLE_COUNT]"), (std::vector<long>{200, 240, 280}));
}

TEST(SheDesign, RefusesWhatItCannotSolve) {
    struct Case {
        SheRequest request;
        std::string start;
    };
    SheRequest solution = Request("240", 3);
    solution.she.solution = 3;
    SheRequest defaultAngles = Request("240", 3);
    // With 0 angles requested the divisions text decides, and its 200 is beyond the 12 that can be
    // solved.
    defaultAngles.she.angles = 0;
    defaultAngles.texts[1] = "200";
    const Case cases[] = {
        {Request("380", 3), "no switching angles give b1 = Usin/Udc = 1.266667 with 3 angles eliminating 5,7 (2 "
                            "levels); solutions exist for b1 0.000000 to 1.18836"},
        {solution, "--she-solution 3: there are only 2 solutions"},
        {defaultAngles, "--modulation she solves for 1 to 12 angles a quarter period, and the divisions value "
                        "gives 200: give --angles K"},
        {Request("0", 3), "--modulation she needs a frequency, Udc and Usin above 0"},
    };
    for (const Case& c : cases) {
        try {
            SheDesign design(c.request);
            ADD_FAILURE() << c.start;
        } catch (const SheInputsProblem& e) {
            // Only the start is compared, so a message may go on after it; a shorter message fails
            // the comparison. An exception of another type is not caught here and fails the test.
            EXPECT_EQ(std::string(e.what()).substr(0, c.start.size()), c.start);
        }
    }
}

}  // namespace
}  // namespace tesmora
