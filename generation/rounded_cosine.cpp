#include "rounded_cosine.h"

namespace tesmora {
namespace {

// A value hi + lo with |lo| at most half an ulp of hi: about 106 bits.
struct Wide {
    double hi;
    double lo;
};

// a + b exactly.
Wide TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly, for |a| >= |b|.
Wide QuickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a * b exactly, by Dekker's splitting: no fused multiply-add is needed
// (and none may be made of these lines).
Wide TwoProduct(double a, double b) {
    constexpr double Splitter = 134217729.0;  // 2^27 + 1
    const double p = a * b;
    const double ta = Splitter * a;
    const double ah = ta - (ta - a);
    const double al = a - ah;
    const double tb = Splitter * b;
    const double bh = tb - (tb - b);
    const double bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

Wide Add(Wide a, Wide b) {
    Wide s = TwoSum(a.hi, b.hi);
    const Wide t = TwoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = QuickTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return QuickTwoSum(s.hi, s.lo);
}

Wide Negate(Wide a) { return {-a.hi, -a.lo}; }

Wide Multiply(Wide a, Wide b) {
    Wide p = TwoProduct(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return QuickTwoSum(p.hi, p.lo);
}

Wide Divide(Wide a, double d) {
    const double q1 = a.hi / d;
    const Wide p = TwoProduct(q1, d);
    Wide r = TwoSum(a.hi, -p.hi);
    r.lo += a.lo - p.lo;
    const double q2 = (r.hi + r.lo) / d;
    return QuickTwoSum(q1, q2);
}

// pi and pi / 2 to 107 bits.
constexpr Wide Pi{3.141592653589793116, 1.2246467991473532e-16};
constexpr Wide HalfPi{1.5707963267948966192, 6.123233995736766e-17};

// The Taylor series of cos (first = 0) or sin (first = 1) for |y| <= pi/4,
// summed until the terms no longer count.
Wide Series(Wide y, int first) {
    const Wide y2 = Multiply(y, y);
    Wide term = first == 0 ? Wide{1.0, 0.0} : y;
    Wide sum = term;
    for (int k = first + 2; k < 60; k += 2) {
        term = Negate(Divide(Multiply(term, y2), static_cast<double>((k - 1) * k)));
        sum = Add(sum, term);
        if (term.hi == 0.0 || (term.hi < 0 ? -term.hi : term.hi) < 1e-36) break;
    }
    return sum;
}

}  // namespace

double RoundedCosine(double x) {
    Wide c;
    if (x <= 0.78539816339744830962) {
        c = Series({x, 0.0}, 0);
    } else if (x <= 2.3561944901923449288) {
        // cos x = -sin(x - pi/2)
        c = Negate(Series(Add({x, 0.0}, Negate(HalfPi)), 1));
    } else {
        // cos x = -cos(pi - x)
        c = Negate(Series(Add(Pi, {-x, 0.0}), 0));
    }
    return c.hi + c.lo;
}

}  // namespace tesmora
