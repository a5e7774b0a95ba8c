#!/usr/bin/env python3
"""Writes key_point_cases.txt: tables from key points, computed in exact
rational arithmetic (fractions), apart from the C++ and the page's code.

    tests/data/make_key_point_cases.py > tests/data/key_point_cases.txt

Each interpolation is written from its textbook definition:
- pchip: Fritsch-Carlson slopes (weighted harmonic mean of the neighbouring
  secant slopes, 0 where they differ in sign or one is 0), the one-sided
  three-point formula at the two ends with its shape-preserving limits, and
  the straight line for two points;
- natural: the cubic spline with zero second derivative at both ends,
  solved exactly;
- linear: straight lines between the points.
Outside the points the end values hold. Each value is rounded half away
from zero and then clipped to 0..255.
"""
from fractions import Fraction as F
import math
import re
import sys

HEADER = """\
# Tables from key points: one case a line, fields separated by " | ":
#   name | interp | points | result
# interp is pchip, natural or linear; points are X/Y pairs, whole numbers
# 0..255, inputs strictly increasing, spaces, tabs or commas between them;
# result is the 256 outputs for the inputs 0..255, or "error: " and words
# the refusal's message contains.
# The curve holds its end values outside the points. Each value is the
# curve's exact value rounded half away from zero, then clipped to 0..255.
# Exact halves do occur (linear 0/0 2/1 gives 0.5 at input 1); code that
# computes in doubles rounds a value within 1e-9 of a half away from zero.
# No other value in this file lies within 1e-6 of a half.
# Written by make_key_point_cases.py in exact rational arithmetic.
"""

CASES = [
    # name, interp, points
    ("pchip-identity", "pchip", "0/0 255/255"),
    ("pchip-two-points-hold-ends", "pchip", "16/0 235/255"),
    ("pchip-lift-mids", "pchip", "0/0 64/80 192/230 255/255"),
    ("pchip-s-curve", "pchip", "0/0 64/48 128/128 192/208 255/255"),
    ("pchip-plateau-no-overshoot", "pchip", "0/0 64/100 128/100 255/255"),
    ("pchip-peak", "pchip", "0/0 128/255 255/0"),
    ("pchip-inverted", "pchip", "0/255 255/0"),
    ("pchip-end-slope-limited", "pchip", "0/0 200/50 210/0"),
    ("pchip-end-slope-zero", "pchip", "0/0 100/10 110/200"),
    ("pchip-step", "pchip", "0/0 127/0 128/255 255/255"),
    ("pchip-uneven-spacing", "pchip", "3/7 10/40 11/41 90/90 140/200 141/250 252/251"),
    ("pchip-ends-inside", "pchip", "30/20 100/90 200/240"),
    # Exact halves that doubles compute a hair low (122.49999999999999 at 187,
    # 154.49999999999997 at 129).
    ("pchip-half-below-in-doubles", "pchip", "52/60 214/135"),
    ("pchip-half-below-in-doubles-3", "pchip", "45/116 54/217 144/109"),
    ("natural-two-points", "natural", "16/0 235/255"),
    ("natural-lift-mids", "natural", "0/0 64/80 192/230 255/255"),
    ("natural-s-curve", "natural", "0/0 64/48 128/128 192/208 255/255"),
    ("natural-plateau-overshoot", "natural", "0/0 64/100 128/100 255/255"),
    ("natural-clipped-high", "natural", "0/0 32/200 64/255 255/255"),
    ("natural-clipped-low", "natural", "0/60 40/0 80/0 255/255"),
    ("natural-three-points", "natural", "0/0 128/200 255/255"),
    ("natural-uneven-spacing", "natural", "3/7 10/40 11/41 90/90 140/200 141/250 252/251"),
    ("linear-lift-mids", "linear", "0/0 64/80 192/230 255/255"),
    ("linear-half-rounds-up", "linear", "0/0 2/1 4/1 6/4 255/255"),
    ("linear-peak", "linear", "0/0 128/255 255/0"),
    ("linear-ends-inside", "linear", "30/20 100/90 200/240"),
    # Commas as a link writes them, and any run of spaces, tabs and commas.
    ("commas-as-in-a-link", "pchip", "0/0,64/80,192/230,255/255"),
    ("commas-and-spaces", "natural", "0/0, 64/80 ,, 192/230\t255/255"),
]

ERRORS = [
    ("error-one-point", "pchip", "128/128", "fewer than two points"),
    ("error-no-points", "linear", "", "fewer than two points"),
    ("error-equal-inputs", "pchip", "0/0 0/10 255/255", "not strictly increasing"),
    ("error-decreasing-inputs", "natural", "0/0 128/128 100/200 255/255", "not strictly increasing"),
    ("error-input-above-255", "pchip", "0/0 256/255", "out of range"),
    ("error-output-above-255", "pchip", "0/0 255/300", "out of range"),
    ("error-negative-output", "linear", "0/-1 255/255", "out of range"),
    ("error-no-slash", "pchip", "0-0 255/255", "bad point"),
    ("error-fraction", "pchip", "0/0 127.5/128 255/255", "bad point"),
    ("error-letters", "pchip", "0/0 a/b 255/255", "bad point"),
    ("error-empty-output", "pchip", "0/0 128/ 255/255", "bad point"),
    ("error-semicolons", "pchip", "0/0;255/255", "bad point \"0/0;255/255\""),
    ("error-only-commas", "linear", ",,", "fewer than two points"),
]


def parse(text):
    return [tuple(int(v) for v in p.split("/")) for p in re.split(r"[ \t,]+", text) if p]


def pchip_slopes(xs, ys):
    n = len(xs)
    h = [F(xs[k + 1] - xs[k]) for k in range(n - 1)]
    m = [F(ys[k + 1] - ys[k]) / h[k] for k in range(n - 1)]
    if n == 2:
        return [m[0], m[0]]
    sign = lambda v: (v > 0) - (v < 0)
    d = [F(0)] * n
    for k in range(1, n - 1):
        if sign(m[k - 1]) != sign(m[k]) or m[k - 1] == 0 or m[k] == 0:
            d[k] = F(0)
        else:
            w1 = 2 * h[k] + h[k - 1]
            w2 = h[k] + 2 * h[k - 1]
            d[k] = (w1 + w2) / (w1 / m[k - 1] + w2 / m[k])

    def end(h0, h1, m0, m1):
        e = ((2 * h0 + h1) * m0 - h0 * m1) / (h0 + h1)
        if sign(e) != sign(m0):
            return F(0)
        if sign(m0) != sign(m1) and abs(e) > 3 * abs(m0):
            return 3 * m0
        return e

    d[0] = end(h[0], h[1], m[0], m[1])
    d[-1] = end(h[-1], h[-2], m[-1], m[-2])
    return d


def hermite(xs, ys, d, x):
    k = max(i for i in range(len(xs) - 1) if xs[i] <= x)
    h = F(xs[k + 1] - xs[k])
    t = (x - xs[k]) / h
    return ((2 * t**3 - 3 * t**2 + 1) * ys[k] + (t**3 - 2 * t**2 + t) * h * d[k] +
            (-2 * t**3 + 3 * t**2) * ys[k + 1] + (t**3 - t**2) * h * d[k + 1])


def natural_second_derivatives(xs, ys):
    n = len(xs)
    M = [F(0)] * n
    if n == 2:
        return M
    h = [F(xs[k + 1] - xs[k]) for k in range(n - 1)]
    m = [F(ys[k + 1] - ys[k]) / h[k] for k in range(n - 1)]
    # Rows 1..n-2: h[i-1] M[i-1] + 2 (h[i-1] + h[i]) M[i] + h[i] M[i+1] = 6 (m[i] - m[i-1])
    size = n - 2
    a = [h[i - 1] for i in range(1, n - 1)]
    b = [2 * (h[i - 1] + h[i]) for i in range(1, n - 1)]
    c = [h[i] for i in range(1, n - 1)]
    r = [6 * (m[i] - m[i - 1]) for i in range(1, n - 1)]
    for i in range(1, size):
        f = a[i] / b[i - 1]
        b[i] -= f * c[i - 1]
        r[i] -= f * r[i - 1]
    inner = [F(0)] * size
    for i in reversed(range(size)):
        inner[i] = (r[i] - (c[i] * inner[i + 1] if i + 1 < size else 0)) / b[i]
    M[1:-1] = inner
    return M


def natural(xs, ys, M, x):
    k = max(i for i in range(len(xs) - 1) if xs[i] <= x)
    h = F(xs[k + 1] - xs[k])
    a, b = xs[k + 1] - x, x - xs[k]
    return (M[k] * a**3 / (6 * h) + M[k + 1] * b**3 / (6 * h) + (ys[k] / h - M[k] * h / 6) * a +
            (ys[k + 1] / h - M[k + 1] * h / 6) * b)


def exact_curve(interp, pts):
    xs = [p[0] for p in pts]
    ys = [F(p[1]) for p in pts]
    if interp == "pchip":
        d = pchip_slopes(xs, ys)
        inner = lambda x: hermite(xs, ys, d, x)
    elif interp == "natural":
        M = natural_second_derivatives(xs, ys)
        inner = lambda x: natural(xs, ys, M, x)
    else:
        def inner(x):
            k = max(i for i in range(len(xs) - 1) if xs[i] <= x)
            return ys[k] + (ys[k + 1] - ys[k]) * F(x - xs[k], xs[k + 1] - xs[k])
    values = []
    for x in range(256):
        if x <= xs[0]:
            values.append(ys[0])
        elif x >= xs[-1]:
            values.append(ys[-1])
        else:
            values.append(inner(x))
    return values


def round_half_away(v):
    return math.floor(v + F(1, 2)) if v >= 0 else -math.floor(-v + F(1, 2))


def table(name, interp, pts):
    exact = exact_curve(interp, pts)
    out = []
    for x, v in enumerate(exact):
        frac = v - math.floor(v)
        if frac != F(1, 2):
            assert abs(frac - F(1, 2)) > F(1, 10**6), (name, x, float(v))
        out.append(min(255, max(0, round_half_away(v))))
    for x, y in pts:
        assert out[x] == y, (name, x)  # key points map exactly
    if interp == "pchip":
        # Monotone between each pair of points, never beyond their outputs.
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            seg = out[x0:x1 + 1]
            assert min(y0, y1) <= min(seg) and max(seg) <= max(y0, y1), name
            assert seg == sorted(seg) or seg == sorted(seg, reverse=True), name
    return out


def main():
    sys.stdout.write(HEADER)
    for name, interp, text in CASES:
        values = table(name, interp, parse(text))
        sys.stdout.write(f"{name} | {interp} | {text} | {' '.join(map(str, values))}\n")
    for name, interp, text, reason in ERRORS:
        sys.stdout.write(f"{name} | {interp} | {text} | error: {reason}\n")


if __name__ == "__main__":
    main()
