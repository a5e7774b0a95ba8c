// Links: the table's settings in the page address's fragment, and back.
// No DOM: node's tests import this file.
import { parsePoints } from "./tables.mjs";

const hex = t => Array.from(t, v => v.toString(16).padStart(2, "0")).join("");

function formatGamma(g) {
  return (g / 1000).toFixed(3).replace(/\.?0+$/, "");
}

// The fragment for a state, and a state (or an error text) from a fragment.
export function fragmentFor(s) {
  if (s.mode === "curve") return "gamma=" + formatGamma(s.gamma) + "&black=" + s.black + "&white=" + s.white;
  if (s.mode === "points") return "points=" + s.points.map(p => p[0] + "/" + p[1]).join(",") + "&interp=" + s.interp;
  return "table=" + hex(s.table);
}

// A decimal text times scale (a power of ten), read from its digits with no
// binary rounding: NaN when it has more decimals than the scale holds or
// lies above max.
export function scaledDecimal(text, scale, max) {
  const places = Math.round(Math.log10(scale));
  const m = /^\s*(\d*)(?:\.(\d*))?\s*$/.exec(text);
  if (!m || !/\d/.test(text) || (m[2] || "").length > places) return NaN;
  const v = Number(m[1] || "0") * scale + Number((m[2] || "").padEnd(places, "0") || "0");
  return v <= max * scale ? v : NaN;
}

export function parseFragment(text) {
  const f = new URLSearchParams(text.replace(/^#/, ""));
  const integer = (name, lo, hi) => {
    const raw = f.get(name);
    if (raw === null) return undefined;
    if (!/^\s*[+-]?\d+\s*$/.test(raw)) throw new Error(name + " must be a whole number, not \"" + raw + "\"");
    const v = Number(raw);
    if (v < lo || v > hi) throw new Error(name + " must be " + lo + " to " + hi);
    return v;
  };
  if (f.has("table")) {
    const raw = f.get("table");
    if (!/^[0-9a-fA-F]{512}$/.test(raw)) throw new Error("table must be 512 hexadecimal digits");
    const table = new Uint8Array(256);
    for (let i = 0; i < 256; i++) table[i] = parseInt(raw.substr(2 * i, 2), 16);
    return { mode: "freehand", table };
  }
  if (f.has("points")) {
    const points = parsePoints(f.get("points"));
    const interp = f.get("interp") || "pchip";
    if (!["pchip", "natural", "linear"].includes(interp)) throw new Error("interp must be pchip, natural or linear");
    return { mode: "points", points, interp };
  }
  if (f.has("gamma") || f.has("black") || f.has("white")) {
    const s = { mode: "curve" };
    const raw = f.get("gamma");
    if (raw !== null) {
      s.gamma = scaledDecimal(raw, 1000, 3);
      if (Number.isNaN(s.gamma)) throw new Error("gamma must be 0 to 3 with at most 3 decimals, not \"" + raw + "\"");
    }
    s.black = integer("black", 0, 255);
    s.white = integer("white", 0, 255);
    return s;
  }
  return null;
}
