/*
 * Builds a 256-entry table from key points. ParseKeyPoints turns text into points and hands them
 * to CheckKeyPoints, whose rules KeyPointTable relies on without testing them again. KeyPointTable
 * works out each segment's width and secant slope, gets per-point slopes or second derivatives
 * from one of the two solvers, then evaluates, rounds and clips the curve at every input. Failures
 * in parsing and checking come back as text, with an empty string for success.
 */
#include "host/tables/key_points.h"

#include <cmath>
#include <cstddef>

#include "host/tables/rounding.h"

namespace {

int Sign(double v) { return (v > 0) - (v < 0); }

// Derivatives at the points, Fritsch-Carlson: 0 where the secants on either
// side differ in sign or one is flat, else their weighted harmonic mean; at
// the ends the one-sided three-point estimate, kept to the secant's sign
// and to three times its slope where the curve turns next.
std::vector<double> PchipSlopes(const std::vector<double>& h, const std::vector<double>& m) {
    const std::size_t n = h.size() + 1;
    // One segment has a single secant, so both ends take its slope; the end estimate below needs
    // two segments.
    if (n == 2) return {m[0], m[0]};
    std::vector<double> d(n, 0.0);
    for (std::size_t k = 1; k + 1 < n; ++k) {
        // A skipped point keeps slope 0, which makes it flat at a peak, a valley or beside a level
        // stretch. Two flat secants have equal signs, so the zero tests are what keep the
        // divisions below from dividing by zero.
        if (Sign(m[k - 1]) != Sign(m[k]) || m[k - 1] == 0 || m[k] == 0) continue;
        const double w1 = 2 * h[k] + h[k - 1], w2 = h[k] + 2 * h[k - 1];
        // For 0/0 64/80 255/255, h is 64 and 191 and m is 1.25 and about 0.916, so w1 is 446, w2
        // is 319 and the middle slope is about 1.085.
        d[k] = (w1 + w2) / (w1 / m[k - 1] + w2 / m[k]);
    }
    auto end = [](double h0, double h1, double m0, double m1) {
        const double e = ((2 * h0 + h1) * m0 - h0 * m1) / (h0 + h1);
        if (Sign(e) != Sign(m0)) return 0.0;
        if (Sign(m0) != Sign(m1) && std::fabs(e) > 3 * std::fabs(m0)) return 3 * m0;
        return e;
    };
    d[0] = end(h[0], h[1], m[0], m[1]);
    // The same estimate mirrored: the last segment comes first, then its neighbour.
    d[n - 1] = end(h[n - 2], h[n - 3], m[n - 2], m[n - 3]);
    return d;
}

// Second derivatives of the natural cubic spline (0 at both ends), from its
// tridiagonal system by elimination.
std::vector<double> NaturalCurvatures(const std::vector<double>& h, const std::vector<double>& m) {
    const std::size_t n = h.size() + 1;
    std::vector<double> c(n, 0.0);
    if (n == 2) return c;
    // Only the inner points are unknown; row i of the system belongs to point i + 1.
    const std::size_t inner = n - 2;
    std::vector<double> diag(inner), rhs(inner);
    for (std::size_t i = 0; i < inner; ++i) {
        diag[i] = 2 * (h[i] + h[i + 1]);
        rhs[i] = 6 * (m[i + 1] - m[i]);
        // Takes the previous row out of this one. h[i] is the entry linking the two rows in both,
        // hence its double use. Positive widths keep every pivot above zero.
        if (i > 0) {
            const double f = h[i] / diag[i - 1];
            diag[i] -= f * h[i];
            rhs[i] -= f * rhs[i - 1];
        }
    }
    // Back substitution from the last inner point; the last row has no term to its right because
    // the end value is 0. The decrement inside the test lets the unsigned index stop after 0.
    for (std::size_t i = inner; i-- > 0;)
        c[i + 1] = (rhs[i] - (i + 1 < inner ? h[i + 1] * c[i + 2] : 0.0)) / diag[i];
    return c;
}

bool ParseNumber(const std::string& text, int* value) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t start = negative ? 1 : 0;
    // Refuses an empty number or a lone "-". Six digits at most keep v within int; the 0..255
    // limit is left to CheckKeyPoints.
    if (text.size() == start || text.size() - start > 6) return false;
    int v = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    *value = negative ? -v : v;
    return true;
}

std::string PointText(const KeyPoint& p) {
    return std::to_string(p.input) + "/" + std::to_string(p.output);
}

}  // namespace

// Compares against InterpolationName, so both directions share one spelling, matched
// case-sensitively. A new kind has to be added to this list and to that switch, whose default
// answers "pchip".
bool ParseInterpolation(const std::string& name, Interpolation* interpolation) {
    const Interpolation all[] = {Interpolation::kPchip, Interpolation::kNatural,
                                 Interpolation::kLinear};
    for (Interpolation i : all) {
        if (name == InterpolationName(i)) {
            *interpolation = i;
            return true;
        }
    }
    return false;
}

const char* InterpolationName(Interpolation interpolation) {
    switch (interpolation) {
        case Interpolation::kNatural:
            return "natural";
        case Interpolation::kLinear:
            return "linear";
        default:
            return "pchip";
    }
}

std::string ParseKeyPoints(const std::string& text, std::vector<KeyPoint>* points) {
    points->clear();
    std::size_t i = 0;
    // Spaces and tabs as typed, commas as a link writes them.
    const auto between = [](char c) { return c == ' ' || c == '\t' || c == ','; };
    while (true) {
        while (i < text.size() && between(text[i])) ++i;
        if (i == text.size()) break;
        std::size_t end = i;
        while (end < text.size() && !between(text[end])) ++end;
        const std::string word = text.substr(i, end - i);
        i = end;
        const auto slash = word.find('/');
        KeyPoint p{};
        // Splits at the first slash, so "1/2/3" fails on its second part, "2/3". Points read
        // before a bad word stay in the vector.
        if (slash == std::string::npos || !ParseNumber(word.substr(0, slash), &p.input) ||
            !ParseNumber(word.substr(slash + 1), &p.output))
            return "bad point \"" + word + "\": expected INPUT/OUTPUT in whole numbers";
        points->push_back(p);
    }
    return CheckKeyPoints(*points);
}

std::string CheckKeyPoints(const std::vector<KeyPoint>& points) {
    if (points.size() < 2)
        return "fewer than two points (" + std::to_string(points.size()) + " given)";
    for (std::size_t k = 0; k < points.size(); ++k) {
        const KeyPoint& p = points[k];
        if (p.input < 0 || p.input > 255 || p.output < 0 || p.output > 255)
            return "point " + PointText(p) + " out of range 0..255";
        // Equal inputs are refused too: KeyPointTable divides by the difference between
        // neighbours.
        if (k > 0 && p.input <= points[k - 1].input)
            return "inputs not strictly increasing: " + PointText(p) + " after " +
                   PointText(points[k - 1]);
    }
    return "";
}

// The points must already have passed CheckKeyPoints; with none, n - 1 would wrap around.
LumaTable KeyPointTable(const std::vector<KeyPoint>& points, Interpolation interpolation) {
    const std::size_t n = points.size();
    std::vector<double> h(n - 1), m(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        h[k] = points[k + 1].input - points[k].input;
        m[k] = (points[k + 1].output - points[k].output) / h[k];
    }
    // Slopes for pchip, second derivatives for natural; stays empty for linear, which doesn't read
    // it.
    std::vector<double> d;
    if (interpolation == Interpolation::kPchip) d = PchipSlopes(h, m);
    if (interpolation == Interpolation::kNatural) d = NaturalCurvatures(h, m);

    LumaTable table{};
    // The current segment. It only moves forward because x rises, and the search stays in bounds
    // because x is below the last input there. An x on an inner point starts the next segment,
    // with t = 0.
    std::size_t k = 0;
    for (int x = 0; x < 256; ++x) {
        double v;
        if (x <= points.front().input) {
            v = points.front().output;
        } else if (x >= points.back().input) {
            v = points.back().output;
        } else {
            while (points[k + 1].input <= x) ++k;
            const double y0 = points[k].output, y1 = points[k + 1].output;
            const double a = x - points[k].input, b = points[k + 1].input - x;
            const double t = a / h[k];
            if (interpolation == Interpolation::kPchip) {
                // Cubic Hermite form on the segment.
                const double t2 = t * t, t3 = t2 * t;
                v = (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * h[k] * d[k] +
                    (-2 * t3 + 3 * t2) * y1 + (t3 - t2) * h[k] * d[k + 1];
            } else if (interpolation == Interpolation::kNatural) {
                // At a = 0, b equals h[k] and the curvature terms cancel, leaving exactly the
                // point's output y0 apart from rounding; likewise y1 at the other end.
                v = d[k] * b * b * b / (6 * h[k]) + d[k + 1] * a * a * a / (6 * h[k]) +
                    (y0 / h[k] - d[k] * h[k] / 6) * b + (y1 / h[k] - d[k + 1] * h[k] / 6) * a;
            } else {
                v = y0 + (y1 - y0) * t;
            }
        }
        // A straight line over an even span lands on exact halves, give or take a hair.
        const int r = RoundHalfAway(v, 1e-9);
        // The natural spline can swing beyond its points' outputs, so the value is clipped before
        // it is narrowed to a byte.
        table[x] = static_cast<std::uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
    }
    return table;
}
