#include "sound/exact_trig.hpp"

namespace sound::exact_trig {

namespace {

// A double-double: the unevaluated sum hi + lo with |lo| at most half an ulp
// of hi, about 106 bits of precision.
struct Wide {
    double hi = 0.0;
    double lo = 0.0;
};

// Exact sum and product of two doubles as a double-double (Knuth's two-sum,
// Dekker's product with Veltkamp's split; they need contraction off).
Wide two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

Wide quick_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

Wide split(double a) {
    constexpr double SPLITTER = 134217729.0;  // 2^27 + 1
    const double t = SPLITTER * a;
    const double hi = t - (t - a);
    return {hi, a - hi};
}

Wide two_product(double a, double b) {
    const double p = a * b;
    const Wide x = split(a);
    const Wide y = split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

Wide add(Wide a, Wide b) {
    const Wide s = two_sum(a.hi, b.hi);
    const Wide t = two_sum(a.lo, b.lo);
    Wide r = quick_two_sum(s.hi, s.lo + t.hi);
    return quick_two_sum(r.hi, r.lo + t.lo);
}

Wide multiply(Wide a, Wide b) {
    const Wide p = two_product(a.hi, b.hi);
    return quick_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// Division by a small whole number, exact as a double.
Wide divide(Wide a, double d) {
    const double q1 = a.hi / d;
    const Wide p = two_product(q1, d);
    const Wide r = two_sum(a.hi, -p.hi);
    const double q2 = (r.hi + (r.lo - p.lo + a.lo)) / d;
    return quick_two_sum(q1, q2);
}

// The Taylor series Σ (−1)^k x^(2k+first) / (2k+first)!, summed until its
// terms fall below the precision: for x up to π the largest term is about 5,
// so the sum keeps better than 100 bits.
double series(double x, int first) {
    const Wide square = two_product(x, x);
    Wide term = first == 0 ? Wide{1.0, 0.0} : Wide{x, 0.0};
    Wide sum = term;
    for (int n = first; term.hi != 0.0 && (term.hi > 0x1p-120 || term.hi < -0x1p-120); n += 2) {
        term = divide(divide(multiply(term, square), n + 1), n + 2);
        term = {-term.hi, -term.lo};
        sum = add(sum, term);
    }
    return sum.hi + sum.lo;
}

}  // namespace

double sin(double x) { return series(x, 1); }
double cos(double x) { return series(x, 0); }

}  // namespace sound::exact_trig
