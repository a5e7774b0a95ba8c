#pragma once

#include <cmath>

// Half away from zero; a value within `tolerance` below a half counts as the
// half, for callers whose exact halves arithmetic in doubles can miss by a hair.
inline int RoundHalfAway(double v, double tolerance = 0.0) {
    const double a = std::fabs(v);
    double whole = std::floor(a);
    if (a - whole >= 0.5 - tolerance) whole += 1;
    return static_cast<int>(v < 0 ? -whole : whole);
}
