// Links: the table's settings in the page address's fragment, and back.
// No DOM: node's tests import this file.
import { parsePoints } from "./tables.mjs";

const hex = t => Array.from(t, v => v.toString(16).padStart(2, "0")).join("");

// Always with a decimal point, so that a link's value is in the setting's
// unit wherever it is read: "1.6", "1.0", "0.007".
function formatGamma(g) {
  return (g / 1000).toFixed(3).replace(/0+$/, "").replace(/\.$/, ".0");
}

// A setting's value as gammahost reads it (--set, a host's settings file):
// with a decimal point it is in the setting's unit, scaled by the divisor
// exactly (1.6 is 1600); without one it is the stored integer (1600). The
// same steps and the same words as gammahost's, so that a link and the
// command line take and refuse the same texts.
export function settingValue(text, divisor) {
  const bad = why => new Error("bad setting value \"" + text + "\": " + why);
  const digit = c => c >= "0" && c <= "9";
  let i = 0, negative = false;
  if (i < text.length && (text[i] === "-" || text[i] === "+")) negative = text[i++] === "-";
  const digitsStart = i;
  let whole = 0;
  while (i < text.length && digit(text[i])) {
    whole = whole * 10 + Number(text[i++]);
    if (whole > 2 ** 32) throw bad("out of range");
  }
  const hasWhole = i > digitsStart;
  if (i === text.length) {
    if (!hasWhole) throw bad("not a number");
  } else if (text[i] !== ".") {
    throw bad("not a number");
  }
  let value = whole * divisor;
  if (i < text.length) {
    if (divisor < 1) throw bad("the setting has no divisor for a decimal value");
    ++i;
    let scale = divisor, hasFraction = false;
    while (i < text.length && digit(text[i])) {
      const d = Number(text[i++]);
      hasFraction = true;
      if (scale % 10 !== 0) {
        if (d !== 0) throw bad("finer than 1/" + divisor + " of a unit");
        continue;
      }
      scale /= 10;
      value += d * scale;
    }
    if (i !== text.length || (!hasWhole && !hasFraction)) throw bad("not a number");
  } else {
    value = whole;
  }
  if (negative) value = -value;
  if (value < -(2 ** 31) || value > 2 ** 31 - 1) throw bad("out of range");
  return value;
}

// The value in its unit, as gammahost shows it: 1300 with divisor 1000 is
// "1.300".
export function formatSettingValue(value, divisor) {
  if (divisor <= 1) return String(value);
  const places = Math.round(Math.log10(divisor));
  const magnitude = Math.abs(value);
  return (value < 0 ? "-" : "") + Math.floor(magnitude / divisor) + "." +
    String(magnitude % divisor).padStart(places, "0");
}

// The link's names for the settings, and the settings' keys, divisors and
// ranges as the plug-in's descriptor gives them.
const linkSettings = {
  gamma: { key: "Gamma", divisor: 1000, min: 0, max: 3000 },
  black: { key: "BlackLevel", divisor: 1, min: 0, max: 255 },
  white: { key: "WhiteLevel", divisor: 1, min: 0, max: 255 },
};

// A link's setting, read as --set KEY=TEXT reads it: refused outside the
// setting's range; an integer for the gamma refused where it reads two
// ways (gamma=2) or leaves the picture almost black (gamma=9 is 0.009),
// and a note where gammahost gives one.
export function linkSetting(name, text, notes) {
  const { key, divisor, min, max } = linkSettings[name];
  const v = settingValue(text, divisor);
  const shown = key + "=" + text;
  const format = x => formatSettingValue(x, divisor);
  const range = format(min) + " to " + format(max);
  if (v < min || v > max) throw new Error(shown + " is outside " + range);
  if (divisor > 1 && !text.includes(".") && v >= 1 && v < divisor) {
    const stored = key + "=" + format(v);
    const unitInRange = v * divisor >= min && v * divisor <= max;
    if (unitInRange)
      throw new Error(shown + " reads two ways: write " + key + "=" + text + ".0 for " + text +
        " in its unit, or " + stored + " for the stored integer " + text);
    if (key === "Gamma" && v * 10 < divisor)
      throw new Error(shown + " is the stored integer, a gamma of " + format(v) +
        ", which leaves the picture almost black: write " + stored + " to mean that (" + text +
        " in its unit is outside " + range + ")");
    notes.push(shown + " is the stored integer, which is " + format(v));
  }
  return v;
}

// A link names only these; any other name is most likely misspelt.
const linkNames = ["gamma", "black", "white", "points", "interp", "table"];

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

// The state a link gives; with the curve's settings, notes on values that
// were probably meant otherwise (gamma=1 is 0.001).
export function parseFragment(text) {
  const f = new URLSearchParams(text.replace(/^#/, ""));
  const names = [...new Set(f.keys())];
  const unknown = names.filter(n => !linkNames.includes(n));
  const unknownText = unknown.map(n => "\"" + n + "\"").join(", ") + (unknown.length === 1 ? " is" : " are") +
    " no name a link takes (known: " + linkNames.join(", ") + ")";
  if (unknown.length > 0 && unknown.length === names.length) throw new Error(unknownText);
  const notes = unknown.length > 0 ? [unknownText + "; ignored"] : [];
  if (f.has("table")) {
    const raw = f.get("table");
    if (!/^[0-9a-fA-F]{512}$/.test(raw)) throw new Error("table must be 512 hexadecimal digits");
    const table = new Uint8Array(256);
    for (let i = 0; i < 256; i++) table[i] = parseInt(raw.substr(2 * i, 2), 16);
    return { mode: "freehand", table, notes };
  }
  if (f.has("points")) {
    const points = parsePoints(f.get("points"));
    const interp = f.get("interp") || "pchip";
    if (!["pchip", "natural", "linear"].includes(interp))
      throw new Error("bad interp \"" + interp + "\": expected pchip, natural or linear");
    return { mode: "points", points, interp, notes };
  }
  if (f.has("gamma") || f.has("black") || f.has("white")) {
    const s = { mode: "curve", notes };
    for (const name of ["gamma", "black", "white"])
      if (f.has(name)) s[name] = linkSetting(name, f.get(name), s.notes);
    return s;
  }
  return null;
}

// Messages quote what they refuse: a very long word (a link's 100,000
// digits) is shortened to its start and its length.
const LONG_WORD = /[^\s"]{41,}/g;
export function shortened(text) {
  return text.replace(LONG_WORD, w => w.slice(0, 24) + "… (" + w.length.toLocaleString("en") + " characters)");
}
