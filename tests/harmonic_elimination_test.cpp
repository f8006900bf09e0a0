// The solver against routes of the test's own: the Fourier coefficients by
// numerical integration of the whole period's waveform, a Newton solve of
// its own with a difference Jacobian, and grid scans that count every
// solution at small K.
#include "harmonic_elimination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace tesmora {
namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180;

// The waveform at theta (radians, any), built from the quarter wave by its
// symmetries: f(pi - t) = f(t), f(t + pi) = -f(t).
double Level(const std::vector<double>& angles, int levels, int start, double t) {
    t = std::fmod(t, 2 * Pi);
    if (t < 0) t += 2 * Pi;
    double sign = 1;
    if (t >= Pi) {
        t -= Pi;
        sign = -1;
    }
    if (t > Pi / 2) t = Pi - t;
    int passed = 0;
    while (passed < static_cast<int>(angles.size()) && t > angles[passed]) ++passed;
    if (levels == 2) return sign * start * (passed % 2 == 0 ? 1 : -1);
    return sign * (passed % 2 == 1 ? 1 : 0);
}

// b_n = (1/pi) * integral over the period of f sin(n t), by 8-point
// Gauss-Legendre on pieces between the edges, each cut into short ones.
double IntegratedHarmonic(const std::vector<double>& angles, int levels, int start, int n) {
    static const double x[] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
                               0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
    static const double w[] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
                               0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    std::vector<double> edges{0, 2 * Pi};
    for (const double a : angles) {
        for (const double e : {a, Pi - a, Pi + a, 2 * Pi - a}) edges.push_back(e);
    }
    edges.push_back(Pi);
    std::sort(edges.begin(), edges.end());
    double sum = 0;
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        const double lo = edges[k], hi = edges[k + 1];
        if (hi <= lo) continue;
        const double level = Level(angles, levels, start, (lo + hi) / 2);
        const int pieces = 1 + static_cast<int>((hi - lo) * n * 4);
        const double h = (hi - lo) / pieces;
        for (int p = 0; p < pieces; ++p) {
            const double mid = lo + (p + 0.5) * h;
            for (int q = 0; q < 8; ++q) sum += level * w[q] * h / 2 * std::sin(n * (mid + x[q] * h / 2));
        }
    }
    return sum / Pi;
}

// b_n of the quarter wave as a sum over its pieces (not the solver's form):
// (4/pi) * sum over pieces of level * (cos(n lo) - cos(n hi)) / n.
double PieceHarmonic(const std::vector<double>& angles, int levels, int start, int n) {
    double sum = 0, lo = 0;
    for (std::size_t k = 0; k <= angles.size(); ++k) {
        const double hi = k < angles.size() ? angles[k] : Pi / 2;
        sum += Level(angles, levels, start, (lo + hi) / 2) * (std::cos(n * lo) - std::cos(n * hi)) / n;
        lo = hi;
    }
    return 4 / Pi * sum;
}

struct Case {
    int angles;
    std::vector<int> eliminated;
    double b1;
    int levels;
};

std::vector<double> Equations(const Case& c, const std::vector<double>& a, int start) {
    std::vector<double> f{PieceHarmonic(a, c.levels, start, 1) - c.b1};
    for (const int n : c.eliminated) f.push_back(PieceHarmonic(a, c.levels, start, n));
    return f;
}

bool Ordered(const std::vector<double>& a) {
    double previous = 0;
    for (const double x : a) {
        if (x - previous < 1e-7) return false;
        previous = x;
    }
    return Pi / 2 - previous >= 1e-7;
}

// The test's own Newton: a central-difference Jacobian, Cramer-free
// elimination, plain steps.
std::vector<double> OwnNewton(const Case& c, std::vector<double> a, int start) {
    const int n = c.angles;
    for (int it = 0; it < 40; ++it) {
        std::vector<double> f = Equations(c, a, start);
        double worst = 0;
        for (const double v : f) worst = std::max(worst, std::abs(v));
        if (worst < 1e-14) break;
        std::vector<std::vector<double>> m(n, std::vector<double>(n + 1));
        for (int k = 0; k < n; ++k) {
            std::vector<double> up = a, down = a;
            up[k] += 1e-6;
            down[k] -= 1e-6;
            const auto fu = Equations(c, up, start), fd = Equations(c, down, start);
            for (int j = 0; j < n; ++j) m[j][k] = (fu[j] - fd[j]) / 2e-6;
        }
        for (int j = 0; j < n; ++j) m[j][n] = -f[j];
        for (int col = 0; col < n; ++col) {
            int best = col;
            for (int r = col; r < n; ++r) {
                if (std::abs(m[r][col]) > std::abs(m[best][col])) best = r;
            }
            std::swap(m[col], m[best]);
            if (std::abs(m[col][col]) < 1e-14) return {};
            for (int r = 0; r < n; ++r) {
                if (r == col) continue;
                const double g = m[r][col] / m[col][col];
                for (int q = col; q <= n; ++q) m[r][q] -= g * m[col][q];
            }
        }
        for (int k = 0; k < n; ++k) a[k] += std::clamp(m[k][n] / m[k][k], -0.1, 0.1);
        if (std::any_of(a.begin(), a.end(), [](double x) { return std::abs(x) > 4; })) return {};
    }
    for (const double v : Equations(c, a, start)) {
        if (std::abs(v) > 1e-11) return {};
    }
    return Ordered(a) ? a : std::vector<double>{};
}

struct Found {
    std::vector<double> angles;
    int start;
};

void AddDistinct(std::vector<Found>& list, const std::vector<double>& a, int start) {
    if (a.empty()) return;
    for (const Found& f : list) {
        bool same = f.start == start;
        for (std::size_t k = 0; same && k < a.size(); ++k) same = std::abs(f.angles[k] - a[k]) < 1e-6;
        if (same) return;
    }
    list.push_back({a, start});
}

std::vector<int> Starts(int levels) { return levels == 2 ? std::vector<int>{1, -1} : std::vector<int>{0}; }

// Every solution by a grid over the first K - 1 angles (the last one from
// the fundamental's equation, where it has a value), each cell where every
// eliminated order changes sign polished by the test's Newton.
std::vector<Found> GridScan(const Case& c, int cells) {
    std::vector<Found> found;
    const int free = c.angles - 1;
    const double h = (Pi / 2) / cells;
    for (const int start : Starts(c.levels)) {
        // b1 = A + B cos(aK) while aK stays the last angle: A and B from two such values.
        auto last = [&](std::vector<double> a) {  // the K-th angle, or empty
            const double before = a.empty() ? 0 : a.back();
            const double x1 = before + (Pi / 2 - before) / 3, x2 = before + 2 * (Pi / 2 - before) / 3;
            a.push_back(x1);
            const double b1 = PieceHarmonic(a, c.levels, start, 1);
            a.back() = x2;
            const double b2 = PieceHarmonic(a, c.levels, start, 1);
            const double slope = (b1 - b2) / (std::cos(x1) - std::cos(x2));
            const double cosine = std::cos(x1) + (c.b1 - b1) / slope;
            if (!(cosine > 0 && cosine < std::cos(before))) return std::vector<double>{};
            a.back() = std::acos(cosine);
            return a;
        };
        std::vector<int> index(free, 0);
        while (true) {
            std::vector<double> corner(free);
            bool anyCell = true;
            for (int k = 0; k < free; ++k) corner[k] = (index[k] + 0.5) * h;
            for (int k = 0; k + 1 < free; ++k) anyCell = anyCell && index[k] < index[k + 1];
            std::vector<std::vector<double>> values;
            for (int mask = 0; mask < (1 << free) && anyCell; ++mask) {
                std::vector<double> p(free);
                for (int k = 0; k < free; ++k) p[k] = (index[k] + ((mask >> k) & 1)) * h;
                const auto full = last(p);
                if (full.empty()) {
                    anyCell = false;
                    break;
                }
                std::vector<double> e;
                for (const int n : c.eliminated) e.push_back(PieceHarmonic(full, c.levels, start, n));
                values.push_back(e);
            }
            bool crossing = anyCell;
            for (std::size_t j = 0; crossing && j < c.eliminated.size(); ++j) {
                bool pos = false, neg = false;
                for (const auto& v : values) (v[j] > 0 ? pos : neg) = true;
                crossing = pos && neg;
            }
            if (crossing) {
                const auto guess = last(corner);
                if (!guess.empty()) AddDistinct(found, OwnNewton(c, guess, start), start);
            }
            int k = 0;
            while (k < free && ++index[k] == cells) index[k++] = 0;
            if (k == free) break;
        }
    }
    return found;
}

// Many random starts for the test's Newton, for K too large to grid.
std::vector<Found> RandomStarts(const Case& c, int tries) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> angle(0, Pi / 2);
    std::vector<Found> found;
    for (const int start : Starts(c.levels)) {
        for (int t = 0; t < tries; ++t) {
            std::vector<double> a(c.angles);
            for (double& x : a) x = angle(random);
            std::sort(a.begin(), a.end());
            AddDistinct(found, OwnNewton(c, a, start), start);
        }
    }
    return found;
}

SheProblem ProblemOf(const Case& c) {
    SheProblem p;
    p.angles = c.angles;
    p.eliminated = c.eliminated;
    p.levels = c.levels;
    p.fundamental = c.b1;
    return p;
}

void ExpectSolves(const Case& c, const SheSolution& s) {
    ASSERT_EQ(static_cast<int>(s.angles.size()), c.angles);
    EXPECT_TRUE(Ordered(s.angles));
    EXPECT_LT(s.residual, 1e-12);
    EXPECT_NEAR(IntegratedHarmonic(s.angles, c.levels, s.startLevel, 1), c.b1, 1e-11);
    for (const int n : c.eliminated) EXPECT_NEAR(IntegratedHarmonic(s.angles, c.levels, s.startLevel, n), 0, 1e-11) << n;
}

bool Listed(const std::vector<SheSolution>& list, const Found& f) {
    return std::any_of(list.begin(), list.end(), [&](const SheSolution& s) {
        if (s.startLevel != f.start) return false;
        for (std::size_t k = 0; k < f.angles.size(); ++k) {
            if (std::abs(s.angles[k] - f.angles[k]) > 1e-8) return false;
        }
        return true;
    });
}

TEST(HarmonicElimination, TheIntegratedCoefficientsMatchTheClosedForm) {
    const SheSolution s{{10 * Deg, 25 * Deg, 47 * Deg, 80 * Deg}, -1, 0};
    const SheSolution three{{12 * Deg, 33 * Deg, 61 * Deg}, 0, 0};
    for (const int n : {1, 3, 5, 7, 11, 13, 49}) {
        EXPECT_NEAR(SheHarmonic(s, n), IntegratedHarmonic(s.angles, 2, -1, n), 1e-12) << n;
        EXPECT_NEAR(SheHarmonic(three, n), IntegratedHarmonic(three.angles, 3, 0, n), 1e-12) << n;
    }
    EXPECT_EQ(SheHarmonic(s, 4), 0);
}

// The solutions a grid scan (K up to 3) or many random starts of the test's
// own Newton find, and the solver's list: each of theirs is in it, each of
// its solves the equations, and at small K the counts agree.
TEST(HarmonicElimination, EverySolutionIsListed) {
    const Case cases[] = {
        {2, {5}, 0.8, 2},         {2, {3}, 0.5, 2},         {3, {3, 5}, 0.7, 2},
        {3, {5, 7}, 0.5, 2},      {3, {5, 7}, 0.8, 2},      {3, {5, 7}, 1.0, 2},
        {2, {5}, 0.6, 3},         {3, {5, 7}, 0.9, 3},      {5, {5, 7, 11, 13}, 0.8, 2},
        {5, {5, 7, 11, 13}, 0.4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "K " << c.angles << " b1 " << c.b1 << " levels " << c.levels);
        const std::vector<SheSolution> list = SolveShe(ProblemOf(c));
        for (const SheSolution& s : list) ExpectSolves(c, s);
        const std::vector<Found> theirs = c.angles <= 3 ? GridScan(c, c.angles == 2 ? 20000 : 700) : RandomStarts(c, 3000);
        EXPECT_FALSE(theirs.empty());
        for (const Found& f : theirs) EXPECT_TRUE(Listed(list, f));
        if (c.angles <= 3) {
            EXPECT_EQ(list.size(), theirs.size());
        }
    }
}

TEST(HarmonicElimination, DefaultOrdersSkipTriplens) {
    EXPECT_EQ(DefaultEliminated(1), std::vector<int>{});
    EXPECT_EQ(DefaultEliminated(5), (std::vector<int>{5, 7, 11, 13}));
    EXPECT_EQ(DefaultEliminated(7), (std::vector<int>{5, 7, 11, 13, 17, 19}));
}

// A single angle has a closed form: b1 = s (4/pi)(1 - 2 cos a) from level
// s, so each starting level has one solution while 0 < cos a < 1.
TEST(HarmonicElimination, OneAngleHasItsClosedForm) {
    SheProblem p;
    p.angles = 1;
    p.fundamental = 0.3;
    const auto list = SolveShe(p);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].startLevel, 1);
    EXPECT_NEAR(list[0].angles[0], std::acos((1 - 0.3 * Pi / 4) / 2), 1e-13);
    EXPECT_EQ(list[1].startLevel, -1);
    EXPECT_NEAR(list[1].angles[0], std::acos((1 + 0.3 * Pi / 4) / 2), 1e-13);
    p.fundamental = 1.3;  // above 4/pi: a square wave's fundamental is the most
    EXPECT_TRUE(SolveShe(p).empty());
}

// Where the 5th and 7th can be removed with 3 angles: the ranges' ends, and
// just outside them no solution by the test's own search either.
TEST(HarmonicElimination, RangesEndWhereSolutionsEnd) {
    SheProblem p;
    p.angles = 3;
    p.eliminated = {5, 7};
    const auto ranges = SheSolvableRanges(p);
    ASSERT_FALSE(ranges.empty());
    for (const SheRange& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.low << " .. " << r.high);
        for (const double inside : {r.low + 1e-5, r.high - 1e-5}) {
            if (inside <= 0) continue;
            p.fundamental = inside;
            EXPECT_FALSE(SolveShe(p).empty());
        }
        for (const double outside : {r.low - 1e-4, r.high + 1e-4}) {
            if (outside <= 0 || outside >= 4 / Pi) continue;
            p.fundamental = outside;
            EXPECT_TRUE(SolveShe(p).empty());
            EXPECT_TRUE(GridScan({3, {5, 7}, outside, 2}, 700).empty());
        }
    }
}

}  // namespace
}  // namespace tesmora
