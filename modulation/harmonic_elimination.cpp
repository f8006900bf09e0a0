/*
 * Solves the harmonic elimination equations numerically. Search feeds a repeatable sequence of
 * starting points to Newton, which folds and checks each result, and keeps the distinct ones in a
 * sorted list. An empty angle list is the sign of failure between these functions, so callers test
 * angles.empty() before using a result. SheSolvableRanges runs the same search over a sweep of
 * amplitudes and narrows each end of a range by bisection, starting Newton from the solutions of a
 * nearby amplitude.
 */
#include "harmonic_elimination.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace tesmora {
namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double QuarterTurn = Pi / 2;
constexpr double Accepted = 1e-12;    // residual of a solution, in b_n
constexpr double MinimumGap = 1e-7;   // radians between angles, and from 0 and 90 degrees
constexpr double SameSolution = 1e-7; // radians: two results closer than this are one

// The level after each angle: L0, then the steps L_k - L_(k-1).
struct Levels {
    double first = 0;
    std::vector<double> steps;
};

Levels LevelsOf(int levels, int angles, int startLevel) {
    Levels l;
    l.first = startLevel;
    for (int k = 1; k <= angles; ++k) {
        const double sign = (k % 2 == 0) ? 1.0 : -1.0;  // (-1)^k
        // With two levels and startLevel 1 the steps are -2, +2, -2, ...; with three levels they
        // are +1, -1, +1, ... whatever startLevel is, so the level goes 0, 1, 0, 1.
        l.steps.push_back(levels == 2 ? 2.0 * startLevel * sign : -sign);
    }
    return l;
}

// The orders solved: the fundamental first, then the eliminated ones.
std::vector<int> SolvedOrders(const SheProblem& p) {
    std::vector<int> orders{1};
    orders.insert(orders.end(), p.eliminated.begin(), p.eliminated.end());
    return orders;
}

// Gaussian elimination with partial pivoting; false when singular.
bool SolveLinear(std::vector<double>& a, std::vector<double>& b, int n) {
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r) {
            if (std::abs(a[r * n + col]) > std::abs(a[pivot * n + col])) pivot = r;
        }
        // Negated so that a NaN pivot also counts as singular.
        if (!(std::abs(a[pivot * n + col]) > 1e-300)) return false;
        if (pivot != col) {
            for (int c = 0; c < n; ++c) std::swap(a[col * n + c], a[pivot * n + c]);
            std::swap(b[col], b[pivot]);
        }
        for (int r = col + 1; r < n; ++r) {
            const double f = a[r * n + col] / a[col * n + col];
            for (int c = col; c < n; ++c) a[r * n + c] -= f * a[col * n + c];
            b[r] -= f * b[col];
        }
    }
    // Back substitution from the last row up: b[c] for c > r already holds solved unknowns, so b
    // ends as the solution. The matrix in a is destroyed.
    for (int r = n - 1; r >= 0; --r) {
        double s = b[r];
        for (int c = r + 1; c < n; ++c) s -= a[r * n + c] * b[c];
        b[r] = s / a[r * n + r];
    }
    return true;
}

// The residual in b_n of the solved orders at these angles; with jacobian
// and values, also the system's values and derivatives.
double Evaluate(const std::vector<int>& orders, const std::vector<double>& targets, const Levels& l,
                const std::vector<double>& a, std::vector<double>* values, std::vector<double>* jacobian) {
    const int n = static_cast<int>(a.size());
    double worst = 0;
    for (int j = 0; j < n; ++j) {
        const double order = orders[j];
        // The equations are kept without the factor 4 / (n pi), so targets must be in the same
        // scale; the factor is applied only to the returned residual.
        double f = l.first - targets[j];
        for (int k = 0; k < n; ++k) {
            f += l.steps[k] * std::cos(order * a[k]);
            if (jacobian) (*jacobian)[j * n + k] = -l.steps[k] * order * std::sin(order * a[k]);
        }
        if (values) (*values)[j] = f;
        worst = std::max(worst, std::abs(f) * 4 / (order * Pi));
    }
    return worst;
}

// The canonical angles of a result: cos is even and 2 pi periodic.
void Fold(std::vector<double>& a) {
    for (double& x : a) {
        x = std::fmod(std::abs(x), 2 * Pi);
        if (x > Pi) x = 2 * Pi - x;
    }
}

// Starting from previous = 0 checks the first angle's distance from 0 as well. Angles out of order
// are rejected rather than sorted, because each angle belongs to its own step and the steps
// alternate in sign.
bool Admissible(const std::vector<double>& a) {
    double previous = 0;
    for (const double x : a) {
        if (!(x - previous >= MinimumGap)) return false;
        previous = x;
    }
    return QuarterTurn - previous >= MinimumGap;
}

// Damped Newton iteration on the K angles. It needs angles of at least 1 and angles - 1 entries in
// eliminated, since one order is read per angle.
SheSolution Newton(const SheProblem& p, std::vector<double> a, int startLevel) {
    const std::vector<int> orders = SolvedOrders(p);
    const int n = p.angles;
    std::vector<double> targets(n, 0.0);
    // b1 times pi / 4 undoes the factor Evaluate leaves out: 0.8 becomes about 0.628. The
    // eliminated orders keep the target 0.
    targets[0] = p.fundamental * Pi / 4;
    const Levels l = LevelsOf(p.levels, n, startLevel);
    std::vector<double> f(n), jac(n * n);
    double residual = 0;
    for (int iteration = 0; iteration < 60; ++iteration) {
        residual = Evaluate(orders, targets, l, a, &f, &jac);
        if (residual < 1e-15) break;
        if (iteration >= 25 && residual > 1e-6) return {};  // not converging
        // The right-hand side is -f, so SolveLinear leaves the Newton step itself in f.
        for (double& v : f) v = -v;
        if (!SolveLinear(jac, f, n)) return {};
        double largest = 0;
        for (const double d : f) largest = std::max(largest, std::abs(d));
        // Long steps leave the basin they started in.
        const double scale = largest > 0.25 ? 0.25 / largest : 1.0;
        // Scaling all components alike keeps the direction: if the largest is 1.0 rad, the whole
        // step is multiplied by 0.25.
        for (int k = 0; k < n; ++k) a[k] += scale * f[k];
        if (largest < 1e-15) break;
        for (const double x : a) {
            // Gives up on angles that run away; the negated test catches NaN too.
            if (!(std::abs(x) < 8)) return {};
        }
    }
    Fold(a);
    // Evaluated again because the loop may have ended right after a step, when its residual still
    // belongs to the angles before it.
    residual = Evaluate(orders, targets, l, a, nullptr, nullptr);
    if (!(residual < Accepted) || !Admissible(a)) return {};
    return {std::move(a), startLevel, residual};
}

// Mirrors the digits of index in the given base about the point: 6 is 110 in base 2, which gives
// 0.011, or 0.375.
double RadicalInverse(unsigned index, unsigned base) {
    double result = 0;
    double scale = 1.0 / base;
    while (index > 0) {
        result += (index % base) * scale;
        index /= base;
        scale /= base;
    }
    return result;
}

// A different base per coordinate, for up to 30 angles, keeps the coordinates of a starting point
// from moving together.
unsigned Prime(int k) {
    static const unsigned primes[] = {2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53,
                                      59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113};
    return primes[k % 30];
}

// The index-th starting point: a Halton point of (0, 90 degrees)^K, sorted.
std::vector<double> Start(int angles, unsigned index) {
    std::vector<double> a(angles);
    for (int k = 0; k < angles; ++k) a[k] = QuarterTurn * RadicalInverse(index, Prime(k));
    std::sort(a.begin(), a.end());
    return a;
}

// Compares angle by angle, which relies on both solutions having the same number of angles, as
// results of one problem do.
bool Same(const SheSolution& x, const SheSolution& y) {
    if (x.startLevel != y.startLevel) return false;
    for (std::size_t k = 0; k < x.angles.size(); ++k) {
        if (std::abs(x.angles[k] - y.angles[k]) > SameSolution) return false;
    }
    return true;
}

std::vector<int> StartLevels(int levels) { return levels == 2 ? std::vector<int>{1, -1} : std::vector<int>{0}; }

// Every distinct solution that Newton reaches from this many starts per level.
std::vector<SheSolution> Search(const SheProblem& problem, int starts) {
    std::vector<SheSolution> found;
    for (const int level : StartLevels(problem.levels)) {
        // Counts from 1 because index 0 would put every angle at 0.
        for (int i = 1; i <= starts; ++i) {
            SheSolution s = Newton(problem, Start(problem.angles, static_cast<unsigned>(i)), level);
            if (s.angles.empty()) continue;
            const bool known = std::any_of(found.begin(), found.end(), [&](const SheSolution& f) { return Same(f, s); });
            if (!known) found.push_back(std::move(s));
        }
    }
    // Puts starting level +1 before -1, then orders by angles, so the list does not depend on
    // which start met a solution first.
    std::sort(found.begin(), found.end(), [](const SheSolution& x, const SheSolution& y) {
        if (x.startLevel != y.startLevel) return x.startLevel > y.startLevel;
        return x.angles < y.angles;
    });
    return found;
}

}  // namespace

// For 4 angles this gives 5, 7, 11; for 1 angle the list is empty.
std::vector<int> DefaultEliminated(int angles) {
    std::vector<int> orders;
    for (int n = 5; static_cast<int>(orders.size()) < angles - 1; n += 2) {
        if (n % 3 != 0) orders.push_back(n);
    }
    return orders;
}

double SheHarmonic(const SheSolution& s, int order) {
    if (order % 2 == 0) return 0;
    // Only three-level solutions start at 0, so the starting level alone tells which steps apply.
    const int levels = s.startLevel == 0 ? 3 : 2;
    const Levels l = LevelsOf(levels, static_cast<int>(s.angles.size()), s.startLevel);
    double sum = l.first;
    for (std::size_t k = 0; k < s.angles.size(); ++k) sum += l.steps[k] * std::cos(order * s.angles[k]);
    return 4 / (order * Pi) * sum;
}

double SheWthdPercent(const SheSolution& s, int highest) {
    double sum = 0;
    // Even orders are skipped because SheHarmonic returns 0 for them.
    for (int n = 3; n <= highest; n += 2) {
        const double weighted = SheHarmonic(s, n) / n;
        sum += weighted * weighted;
    }
    return 100 * std::sqrt(sum) / std::abs(SheHarmonic(s, 1));
}

// Grows with the square of the angles: 13500 for 3, 54000 for 6, and the cap of 60000 from 7 on.
int SheStarts(int angles) { return std::min(60000, 1500 * angles * angles); }

SheSolution RefineShe(const SheProblem& problem, const std::vector<double>& guess, int startLevel) {
    return Newton(problem, guess, startLevel);
}

std::vector<SheSolution> SolveShe(const SheProblem& problem) { return Search(problem, SheStarts(problem.angles)); }

// The problem is taken by value because the lambdas below overwrite its fundamental for each
// amplitude tried.
std::vector<SheRange> SheSolvableRanges(SheProblem problem) {
    constexpr int Steps = 64;
    const double top = 4 / Pi;
    // A tenth of the starts: where a branch is met at all, continuation
    // carries it to its end.
    const int starts = std::max(200, SheStarts(problem.angles) / 10);
    auto solutionsAt = [&](double b1) {
        problem.fundamental = b1;
        return Search(problem, starts);
    };
    // Continuation from the side with solutions, then a full search.
    auto solvable = [&](double b1, const std::vector<SheSolution>& near, std::vector<SheSolution>& out) {
        problem.fundamental = b1;
        out.clear();
        for (const SheSolution& s : near) {
            SheSolution r = Newton(problem, s.angles, s.startLevel);
            if (!r.angles.empty()) out.push_back(std::move(r));
        }
        // The costly search runs only when no neighbouring solution could be carried over.
        if (out.empty()) out = solutionsAt(b1);
        return !out.empty();
    };
    // Keeps the invariant that solutions were found at with and none at without. Either may be the
    // larger, so one routine serves both ends of a range. After each success near moves to the new
    // amplitude, which keeps Newton's guesses close.
    auto boundary = [&](double with, double without, std::vector<SheSolution> near) {
        std::vector<SheSolution> next;
        while (std::abs(with - without) > 1e-7) {
            const double mid = (with + without) / 2;
            if (solvable(mid, near, next)) {
                with = mid;
                near = next;
            } else {
                without = mid;
            }
        }
        return with;
    };
    std::vector<SheRange> ranges;
    std::vector<SheSolution> previous;
    double previousB1 = 0;
    for (int i = 1; i <= Steps; ++i) {
        // Dividing by Steps + 1 keeps the amplitudes strictly between 0 and top, about 0.0196
        // apart.
        const double b1 = top * i / (Steps + 1);
        std::vector<SheSolution> here = solutionsAt(b1);
        const bool was = !previous.empty();
        if (!here.empty() && !was) {
            // A range opens here: its low end lies between the previous amplitude and this one,
            // and high is provisional until the range closes.
            ranges.push_back({boundary(b1, i == 1 ? 0.0 : previousB1, here), b1});
        } else if (here.empty() && was) {
            // The solutions are gone, so the high end lies between the previous amplitude and this
            // one; the bisection starts from the previous solutions.
            ranges.back().high = boundary(previousB1, b1, previous);
        }
        if (!here.empty()) ranges.back().high = b1;
        previous = std::move(here);
        previousB1 = b1;
    }
    // A range still open after the last amplitude is followed towards top, which is itself never
    // tried.
    if (!previous.empty()) ranges.back().high = boundary(previousB1, top, previous);
    return ranges;
}

}  // namespace tesmora
