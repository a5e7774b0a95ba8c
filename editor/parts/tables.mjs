// Tables: the module's gamma curve and the curves through key points, each
// 256 outputs for the inputs 0..255. No DOM: node's tests import this file.

// The module's gamma curve, operation for operation: exact differences of
// the integer settings, two divisions for the exponent (not 1000 / gamma),
// the double product truncated, and saturated at 255 (reached only by a
// gamma below 0, outside the setting's range).
export function curveTable(gamma, black, white) {
  const table = new Uint8Array(256);
  const range = white - black;
  const exponent = 1.0 / (gamma / 1000.0);
  for (let i = 0; i < 256; i++) {
    const t = (i - black) / range;
    let v;
    if (!(t > 0)) v = 0;  // also NaN: equal levels at the black level
    else if (t >= 1) v = 255;
    else {
      const product = Math.pow(t, exponent) * 255.0;
      v = product >= 255 ? 255 : Math.trunc(product);
    }
    table[i] = v;
  }
  return table;
}

// A table's outputs scaled from 0..255 into 16..235, rounded to the
// nearest level, as gammahost's --range video makes them: for video-range
// footage, where a player shows all below 16 as black and above 235 as white.
export function intoVideoRange(table) {
  return Uint8Array.from(table, v => 16 + Math.floor((v * 219 + 127) / 255));
}

// Key points [[x, y], ...]: why they make no table, or null when they do.
function pointsError(points) {
  const text = p => p[0] + "/" + p[1];
  if (points.length < 2) return "fewer than two points (" + points.length + " given)";
  for (let k = 0; k < points.length; k++) {
    const [x, y] = points[k];
    if (x < 0 || x > 255 || y < 0 || y > 255) return "point " + text(points[k]) + " out of range 0..255";
    if (k > 0 && x <= points[k - 1][0])
      return "inputs not strictly increasing: " + text(points[k]) + " after " + text(points[k - 1]);
  }
  return null;
}

// "0/0 64/80 255/255" (or with commas, as in a link) to points; throws the
// reason when the text makes no table. Spaces, tabs and commas separate the
// points, as gammahost's --points takes them.
export function parsePoints(text) {
  const points = text.split(/[ \t,]+/).filter(Boolean).map(word => {
    const m = /^(-?\d{1,6})\/(-?\d{1,6})$/.exec(word);
    if (!m) throw new Error("bad point \"" + word + "\": expected INPUT/OUTPUT in whole numbers");
    return [Number(m[1]), Number(m[2])];
  });
  const error = pointsError(points);
  if (error) throw new Error(error);
  return points;
}

// Slopes at the points, Fritsch-Carlson: 0 where the secants on either side
// differ in sign or one is flat, else their weighted harmonic mean; at the
// ends the one-sided three-point estimate, kept to the secant's sign and to
// three times its slope where the curve turns next.
function pchipSlopes(h, m) {
  const n = h.length + 1;
  if (n === 2) return [m[0], m[0]];
  const d = new Array(n).fill(0);
  for (let k = 1; k + 1 < n; k++) {
    if (Math.sign(m[k - 1]) !== Math.sign(m[k]) || m[k - 1] === 0 || m[k] === 0) continue;
    const w1 = 2 * h[k] + h[k - 1], w2 = h[k] + 2 * h[k - 1];
    d[k] = (w1 + w2) / (w1 / m[k - 1] + w2 / m[k]);
  }
  const end = (h0, h1, m0, m1) => {
    const e = ((2 * h0 + h1) * m0 - h0 * m1) / (h0 + h1);
    if (Math.sign(e) !== Math.sign(m0)) return 0;
    if (Math.sign(m0) !== Math.sign(m1) && Math.abs(e) > 3 * Math.abs(m0)) return 3 * m0;
    return e;
  };
  d[0] = end(h[0], h[1], m[0], m[1]);
  d[n - 1] = end(h[n - 2], h[n - 3], m[n - 2], m[n - 3]);
  return d;
}

// Second derivatives of the natural cubic spline (0 at both ends), from its
// tridiagonal system by elimination.
function naturalCurvatures(h, m) {
  const n = h.length + 1;
  const c = new Array(n).fill(0);
  if (n === 2) return c;
  const inner = n - 2, diag = new Array(inner), rhs = new Array(inner);
  for (let i = 0; i < inner; i++) {
    diag[i] = 2 * (h[i] + h[i + 1]);
    rhs[i] = 6 * (m[i + 1] - m[i]);
    if (i > 0) {
      const f = h[i] / diag[i - 1];
      diag[i] -= f * h[i];
      rhs[i] -= f * rhs[i - 1];
    }
  }
  for (let i = inner - 1; i >= 0; i--) c[i + 1] = (rhs[i] - (i + 1 < inner ? h[i + 1] * c[i + 2] : 0)) / diag[i];
  return c;
}

// Half away from zero. Exact halves are common (a straight line over an even
// span) and doubles can land a hair to either side of one: a value closer to
// a half than whole-numbered key points can place any other value counts as
// the half.
export function roundHalfAway(v) {
  const a = Math.abs(v);
  let whole = Math.floor(a);
  if (a - whole >= 0.5 - 1e-9) whole += 1;
  return v < 0 ? -whole : whole;
}

// The table through checked key points: the end values held outside them,
// each value rounded half away from zero, then clipped to 0..255. The same
// operations in the same order as gammahost's, so that both give one table.
export function pointsTable(points, interp) {
  const error = pointsError(points);
  if (error) throw new Error(error);
  if (!["pchip", "natural", "linear"].includes(interp)) throw new Error("unknown interpolation " + interp);
  const n = points.length, h = [], m = [];
  for (let k = 0; k + 1 < n; k++) {
    h.push(points[k + 1][0] - points[k][0]);
    m.push((points[k + 1][1] - points[k][1]) / h[k]);
  }
  const d = interp === "pchip" ? pchipSlopes(h, m) : interp === "natural" ? naturalCurvatures(h, m) : null;
  const table = new Uint8Array(256);
  let k = 0;
  for (let x = 0; x < 256; x++) {
    let v;
    if (x <= points[0][0]) v = points[0][1];
    else if (x >= points[n - 1][0]) v = points[n - 1][1];
    else {
      while (points[k + 1][0] <= x) k++;
      const y0 = points[k][1], y1 = points[k + 1][1];
      const a = x - points[k][0], b = points[k + 1][0] - x, t = a / h[k];
      if (interp === "pchip") {
        const t2 = t * t, t3 = t2 * t;
        v = (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * h[k] * d[k] +
            (-2 * t3 + 3 * t2) * y1 + (t3 - t2) * h[k] * d[k + 1];
      } else if (interp === "natural") {
        v = d[k] * b * b * b / (6 * h[k]) + d[k + 1] * a * a * a / (6 * h[k]) +
            (y0 / h[k] - d[k] * h[k] / 6) * b + (y1 / h[k] - d[k + 1] * h[k] / 6) * a;
      } else {
        v = y0 + (y1 - y0) * t;
      }
    }
    const r = roundHalfAway(v);
    table[x] = r < 0 ? 0 : r > 255 ? 255 : r;
  }
  return table;
}
