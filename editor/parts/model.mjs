// The page's one state object, and the changes that the pointer, the keys
// and a link make to it. No DOM: node's tests import this file.
import { curveTable, parsePoints, pointsTable, roundHalfAway } from "./tables.mjs";

export const defaultPoints = () => [[0, 0], [64, 80], [192, 224], [255, 255]];

// Everything on the page that changes while it runs.
export function newState() {
  return {
    // The table: the link and the gamma.ini text follow these.
    mode: "curve", gamma: 1300, black: 0, white: 255,
    points: defaultPoints(), interp: "pchip",
    table: curveTable(1300, 0, 255),
    // The curve canvas.
    selected: -1,        // the selected key point
    dragging: -1,        // the key point the pointer holds
    lastFreehand: null,  // [x, y] where the freehand stroke last was
    // The preview.
    picture: null,       // { drawable, width, height, kind: "test", "image" or "clip", name, file (an image's) }
    actualSize: false,   // the 1:1 view: one pixel of the picture to one of the screen
    source: null,        // ImageData of the picture at its shown size
    frame: null,         // or a clip's frame in its decoder's planes (planes.mjs)
    out: null,           // ImageData of what the preview shows
    shownEdge: -1,       // the column where "after" starts in out; -1: out is stale
    histogram: new Array(256).fill(0),  // of the picture's Y', the table's inputs
    split: 0.5,          // where the divider stands, 0 (all after) to 1 (all before)
    movingDivider: false,
    frameTime: -1,       // a clip's shown frame, in seconds
    framesShown: 0,      // the clip's frames mapped and shown so far
  };
}

export function currentTable(s) {
  if (s.mode === "curve") return curveTable(s.gamma, s.black, s.white);
  if (s.mode === "points") return pointsTable(s.points, s.interp);
  return s.table;
}

// The levels keep their order as the plug-in's handlers keep it: the level
// being set yields, the other one stays.
export function setBlack(s, v) { s.black = v < s.white ? v : s.white - 1; }
export function setWhite(s, v) { s.white = v > s.black ? v : s.black + 1; }

// The key point nearest (x, y) within radius, or -1.
export function pointNear(s, x, y, radius) {
  let best = -1, bestDistance = radius;
  s.points.forEach(([px, py], k) => {
    const d = Math.hypot(px - x, py - y);
    if (d <= bestDistance) { best = k; bestDistance = d; }
  });
  return best;
}

// A new key point in input order: its index, or -1 where a point has that
// input already.
export function addPoint(s, x, y) {
  if (s.points.some(p => p[0] === x)) return -1;
  let k = s.points.findIndex(p => p[0] > x);
  if (k < 0) k = s.points.length;
  s.points.splice(k, 0, [x, y]);
  return k;
}

// Moves point k, keeping the inputs strictly increasing.
export function movePoint(s, k, x, y) {
  const lo = k > 0 ? s.points[k - 1][0] + 1 : 0;
  const hi = k < s.points.length - 1 ? s.points[k + 1][0] - 1 : 255;
  s.points[k] = [Math.min(hi, Math.max(lo, x)), Math.min(255, Math.max(0, y))];
}

// Point k from the text of its input and output fields, checked as a link's
// points are: "" when it is set, else why not (the points stay as they were).
export function typePoint(s, k, inputText, outputText) {
  const words = s.points.map((p, i) => (i === k ? inputText.trim() + "/" + outputText.trim() : p[0] + "/" + p[1]));
  try {
    const points = parsePoints(words.join(" "));
    if (points.length !== s.points.length) throw new Error("bad point \"" + words[k] + "\"");
    s.points = points;
    return "";
  } catch (err) {
    return err.message;
  }
}

// Two points always stay: fewer make no table.
export function removePoint(s, k) {
  if (k < 0 || s.points.length <= 2) return;
  s.points.splice(k, 1);
  s.selected = Math.min(k, s.points.length - 1);
}

// Freehand: the entry under the pointer takes its height, on a copy of the
// table as it stands. Positions are in table units and may lie off the
// table (the pointer off the canvas): the line drawn still crosses in.
export function startStroke(s, x, y) {
  s.lastFreehand = [x, y];
  s.table = Uint8Array.from(s.table);
  fillLine(s.table, x, y, x, y);
}

// Every entry between the last and this position takes the straight line's
// height there, rounded half away from zero as key points' tables are.
export function continueStroke(s, x, y) {
  const [x0, y0] = s.lastFreehand;
  fillLine(s.table, x0, y0, x, y);
  s.lastFreehand = [x, y];
}

// A vertical step leaves its entry at the later height.
function fillLine(table, x0, y0, x1, y1) {
  for (let i = Math.max(0, Math.min(x0, x1)); i <= Math.min(255, Math.max(x0, x1)); i++) {
    const v = x0 === x1 ? y1 : roundHalfAway(y0 + (y1 - y0) * (i - x0) / (x1 - x0));
    table[i] = v < 0 ? 0 : v > 255 ? 255 : v;
  }
}

export function endStroke(s) {
  s.dragging = -1;
  s.lastFreehand = null;
}

// The settings of a link that parseFragment read.
export function applyLink(s, parsed) {
  s.mode = parsed.mode;
  if (parsed.mode === "curve") {
    if (parsed.gamma !== undefined) s.gamma = parsed.gamma;
    // Applied as a host applies them, black first.
    if (parsed.black !== undefined) setBlack(s, parsed.black);
    if (parsed.white !== undefined) setWhite(s, parsed.white);
  } else if (parsed.mode === "points") {
    s.points = parsed.points;
    s.interp = parsed.interp;
  } else {
    s.table = parsed.table;
  }
}

// ---- Undo and redo -------------------------------------------------------

// What makes the table: the mode and its settings, and the table itself.
export function snapshot(s) {
  return {
    mode: s.mode, gamma: s.gamma, black: s.black, white: s.white, interp: s.interp,
    points: s.points.map(p => [p[0], p[1]]), table: Uint8Array.from(s.table),
  };
}

function sameSnapshot(a, b) {
  return a.mode === b.mode && a.gamma === b.gamma && a.black === b.black && a.white === b.white &&
    a.interp === b.interp && a.points.length === b.points.length &&
    a.points.every((p, k) => p[0] === b.points[k][0] && p[1] === b.points[k][1]) &&
    a.table.every((v, i) => v === b.table[i]);
}

// The states before the one shown, and those undone after it.
const HISTORY_LIMIT = 500;
export function newHistory(s) {
  return { past: [], future: [], current: snapshot(s) };
}

// After a change settles: the state before it can be undone. A change that
// leaves everything as it was is none. Whether it was one.
export function record(h, s) {
  const now = snapshot(s);
  if (sameSnapshot(now, h.current)) return false;
  h.past.push(h.current);
  if (h.past.length > HISTORY_LIMIT) h.past.shift();
  h.future = [];
  h.current = now;
  return true;
}

function restore(s, snap) {
  Object.assign(s, {
    mode: snap.mode, gamma: snap.gamma, black: snap.black, white: snap.white, interp: snap.interp,
    points: snap.points.map(p => [p[0], p[1]]), table: Uint8Array.from(snap.table), selected: -1,
  });
}

// The state before the last change, or after the last one undone: false
// when there is none.
export function undo(h, s) {
  if (!h.past.length) return false;
  h.future.push(h.current);
  h.current = h.past.pop();
  restore(s, h.current);
  return true;
}

export function redo(h, s) {
  if (!h.future.length) return false;
  h.past.push(h.current);
  h.current = h.future.pop();
  restore(s, h.current);
  return true;
}

// ---- A mode change carries the table over -------------------------------

const furthest = (a, b) => {
  let d = 0;
  for (let i = 0; i < 256; i++) d = Math.max(d, Math.abs(a[i] - b[i]));
  return d;
};

// Key points whose table (by interp) is within one level of table: the
// ends, then the input furthest off, until none is more than one off.
export function fitPoints(table, interp) {
  const points = [[0, table[0]], [255, table[255]]];
  for (;;) {
    const fitted = pointsTable(points, interp);
    let worst = -1, off = 1;
    for (let i = 0; i < 256; i++) {
      const d = Math.abs(fitted[i] - table[i]);
      if (d > off) { off = d; worst = i; }
    }
    if (worst < 0) return points;
    let k = points.findIndex(p => p[0] > worst);
    points.splice(k, 0, [worst, table[worst]]);
  }
}

// Gamma, Black and White whose curve is within one level of table, the
// nearest found; null when none is. The curve is 0 up to black and 255
// from white on, so the ends of the table's runs near 0 and near 255 bound
// the levels, and a mid entry the gamma.
export function fitCurve(table) {
  let zeros = -1, full = 256;
  while (zeros < 255 && table[zeros + 1] <= 1) zeros++;
  while (full > 0 && table[full - 1] >= 254) full--;
  if (zeros < 0 || full > 255) return null;
  let best = null;
  for (let black = zeros; black >= Math.max(0, zeros - 64); black--) {
    for (let white = Math.max(black + 1, full - 2); white <= Math.min(255, full + 2); white++) {
      // The entry nearest the middle of the span estimates the exponent.
      let m = -1;
      for (let i = black + 1; i < white; i++) if (table[i] > 2 && table[i] < 253 && (m < 0 || Math.abs(table[i] - 128) < Math.abs(table[m] - 128))) m = i;
      const guess = m < 0 ? 1000 : Math.round(1000 * Math.log((m - black) / (white - black)) / Math.log(table[m] / 255));
      if (!(guess >= 1 && guess <= 3000)) continue;
      for (let gamma = Math.max(1, guess - 40); gamma <= Math.min(3000, guess + 40); gamma++) {
        const off = furthest(curveTable(gamma, black, white), table);
        if (off <= 1 && (!best || off < best.off)) best = { gamma, black, white, off };
        if (best && best.off === 0) return best;
      }
    }
  }
  return best;
}

// The mode as the person switched to it, starting from the table as it
// stands: the curve or the points fitted to it, the same table freehand.
// A sentence when the curve cannot make it.
export function switchMode(s, mode) {
  const from = s.mode;
  s.selected = -1;
  if (mode === from) return "";
  s.mode = mode;
  if (mode === "points") s.points = fitPoints(s.table, s.interp);
  if (mode !== "curve") return "";
  // The curve's own settings, where they still make it.
  if (furthest(curveTable(s.gamma, s.black, s.white), s.table) <= 1) return "";
  const fit = fitCurve(s.table);
  if (!fit) {
    return "No Gamma, Black Level and White Level make the table as it stood, within one level: the curve shows " +
      "its own settings (Undo goes back to the table).";
  }
  Object.assign(s, { gamma: fit.gamma, black: fit.black, white: fit.white });
  return "";
}
