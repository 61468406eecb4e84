#pragma once

// Sine and cosine rounded correctly to the nearest double, computed with
// IEEE additions, multiplications and divisions alone: unlike the platform's
// libm, whose last bit differs between systems, every platform gets the same
// filter coefficients and so the same samples.

namespace sound::exact_trig {

// For 0 ≤ x ≤ π.
double sin(double x);
double cos(double x);

}  // namespace sound::exact_trig
