// The page itself: the curve canvas, the controls and the preview, all
// reading and changing the one state object. Runs only in the page.
import { curveTable, intoVideoRange, parsePoints, pointsTable } from "./tables.mjs";
import * as profile from "./profile.mjs";
import { fragmentFor, parseFragment, scaledDecimal, shortened } from "./links.mjs";
import { describeLevels, percentile, sampledFrames, suggestLevels } from "./levels.mjs";
import {
  copyColumns, lumaHistogram, lumaInputs, lumaKey, lumaShifts, mapColumns, pictureLuma, pictureSize,
} from "./picture.mjs";
import {
  IDENTITY, PLANAR_FORMATS, bands, conversion, converterSource, convertColumns, framePlanes, planeHistogram,
  sampledLuma, sampling,
} from "./planes.mjs";
import {
  clippingCounts, describeClipping, frameWaveform, lumaWaveform, mappedHistogram, mappedWaveform, markClipping,
} from "./scopes.mjs";
import {
  addPoint, applyLink, continueStroke, currentTable, defaultPoints, endStroke, movePoint, newHistory, newState,
  pointNear, record, redo, removePoint, setBlack, setWhite, startStroke, switchMode, typePoint, undo,
} from "./model.mjs";

const $ = id => document.getElementById(id);
const state = newState();

function say(text) { $("message").textContent = shortened(text || ""); }

function update() {
  state.table = currentTable(state);
  for (const r of document.querySelectorAll("input[name=mode]")) r.checked = r.value === state.mode;
  $("curve-controls").classList.toggle("hidden", state.mode !== "curve");
  $("points-controls").classList.toggle("hidden", state.mode !== "points");
  $("points-hint").classList.toggle("hidden", state.mode !== "points");
  $("freehand-controls").classList.toggle("hidden", state.mode !== "freehand");
  $("gamma-slider").value = state.gamma;
  // Announced in the settings' units, not as the stored thousandths.
  $("gamma-slider").setAttribute("aria-valuetext", "Gamma " + (state.gamma / 1000).toFixed(3));
  $("black-slider").setAttribute("aria-valuetext", "Black Level " + state.black);
  $("white-slider").setAttribute("aria-valuetext", "White Level " + state.white);
  $("curve").setAttribute("aria-label", "The table, " + describeTable() + ": input across, output up");
  $("gamma-number").value = (state.gamma / 1000).toFixed(3);
  $("black-slider").value = state.black;
  $("black-number").value = state.black;
  $("white-slider").value = state.white;
  $("white-number").value = state.white;
  $("interp").value = state.interp;
  showPoint();
  $("gamma-ini").textContent = profile.iniText(state.table);
  const fragment = "#" + fragmentFor(state);
  if (location.hash !== fragment) history.replaceState(null, "", fragment);
  drawCurve();
  renderPreview();
  showCursor(...cursor);
  showPick();
  remember();
}

// ---- Undo and redo -------------------------------------------------------

// Each change of the table can be undone: a drag (of a slider, a point, a
// freehand stroke) as one, once the pointer lets go.
let edits = null, pointerHeld = false;
function remember() {
  if (!edits || pointerHeld) return;
  record(edits, state);
  $("undo").disabled = edits.past.length === 0;
  $("redo").disabled = edits.future.length === 0;
}
// Only the drags: a select's list or a file dialog may keep the pointer's release from the page.
window.addEventListener("pointerdown", e => {
  if (state.lastFreehand) {
    // A second finger leaves the stroke one change; its own pointer down again had its release missed.
    if (e.pointerId !== strokePointer) return;
    endFreehand(e);
  }
  pointerHeld = e.target === curveCanvas || (e.target instanceof HTMLInputElement && e.target.type === "range");
}, true);
for (const type of ["pointerup", "pointercancel"]) {
  window.addEventListener(type, e => {
    if (state.lastFreehand && e.pointerId !== strokePointer) return;
    endFreehand(e);
    pointerHeld = false;
    remember();
  });
}
function step(back) {
  if (!(back ? undo : redo)(edits, state)) return;
  say("");
  update();
}
$("undo").addEventListener("click", () => step(true));
$("redo").addEventListener("click", () => step(false));
document.addEventListener("keydown", e => {
  if (!(e.ctrlKey || e.metaKey) || e.altKey || e.key.toLowerCase() !== "z") return;
  // A text field undoes its own typing.
  const t = e.target;
  if (t instanceof HTMLInputElement && t.type !== "range" && t.type !== "checkbox" && t.type !== "radio") return;
  e.preventDefault();
  step(!e.shiftKey);
});

// ---- Curve canvas --------------------------------------------------------

const curveCanvas = $("curve");
const curveCtx = curveCanvas.getContext("2d");
const SCALE = curveCanvas.width / 256;
const toCanvas = (x, y) => [(x + 0.5) * SCALE, (255.5 - y) * SCALE];
// The entry under the pointer, [input, output], off the table too.
function unclampedAt(e) {
  // Canvas pixels from the content box, inside the border.
  const r = curveCanvas.getBoundingClientRect();
  const cx = (e.clientX - r.left - curveCanvas.clientLeft) * curveCanvas.width / curveCanvas.clientWidth;
  const cy = (e.clientY - r.top - curveCanvas.clientTop) * curveCanvas.height / curveCanvas.clientHeight;
  return [Math.round(cx / SCALE - 0.5), Math.round(255.5 - cy / SCALE)];
}
const clampEntry = v => Math.min(255, Math.max(0, v));
const fromEvent = e => unclampedAt(e).map(clampEntry);

function drawCurve() {
  const c = curveCtx, w = curveCanvas.width, h = curveCanvas.height;
  c.clearRect(0, 0, w, h);
  // The picture's luma histogram along the input, scaled to its tallest
  // bar, and the result's along the output, from the right edge; on a log
  // scale a spike (a black border) leaves the rest in sight.
  const log = $("histogram-log").checked, height = n => (log ? Math.log1p(n) : n);
  const bars = state.histogram.map(height), peak = Math.max(1e-9, ...bars);
  c.fillStyle = "#dcdcd6";
  for (let i = 0; i < 256; i++) {
    const bar = bars[i] / peak * h;
    c.fillRect(i * SCALE, h - bar, SCALE, bar);
  }
  const result = mappedHistogram(state.histogram, state.table).map(height), resultPeak = Math.max(1e-9, ...result);
  c.fillStyle = "rgba(31, 95, 191, 0.2)";
  for (let v = 0; v < 256; v++) {
    const bar = result[v] / resultPeak * w / 4;
    c.fillRect(w - bar, (255 - v) * SCALE, bar, SCALE);
  }
  c.strokeStyle = "#e6e6e6";
  c.lineWidth = 1;
  // At the centres of the entries that the axes number.
  for (let g = 32; g < 256; g += 32) {
    const [x, y] = toCanvas(g, g);
    c.beginPath(); c.moveTo(x, 0); c.lineTo(x, h); c.stroke();
    c.beginPath(); c.moveTo(0, y); c.lineTo(w, y); c.stroke();
  }
  c.strokeStyle = "#b0b0b0";
  c.setLineDash([4, 4]);
  c.beginPath(); c.moveTo(...toCanvas(0, 0)); c.lineTo(...toCanvas(255, 255)); c.stroke();
  c.setLineDash([]);
  c.strokeStyle = "#1f5fbf";
  c.lineWidth = 2;
  c.beginPath();
  for (let i = 0; i < 256; i++) c[i ? "lineTo" : "moveTo"](...toCanvas(i, state.table[i]));
  c.stroke();
  if (state.mode === "points") {
    state.points.forEach(([x, y], k) => {
      c.beginPath();
      c.arc(...toCanvas(x, y), k === state.selected ? 7 : 5, 0, 2 * Math.PI);
      c.fillStyle = k === state.selected ? "#d9480f" : "#fff";
      c.fill();
      c.strokeStyle = "#1f5fbf";
      c.lineWidth = 2;
      c.stroke();
    });
  }
  showScopes();
}

// The axes' numbers, at the centres of their entries.
for (const v of [0, 32, 64, 96, 128, 160, 192, 224, 255]) {
  const at = ((v + 0.5) / 256 * 100) + "%";
  const x = document.createElement("span"), y = document.createElement("span");
  x.textContent = y.textContent = String(v);
  x.style.left = at;
  y.style.bottom = at;
  $("ticks-x").append(x);
  $("ticks-y").append(y);
}
for (const [axis, text] of [["x", "input"], ["y", "output"]]) {
  const label = document.createElement("span");
  label.className = "axis";
  label.textContent = text;
  if (axis === "x") Object.assign(label.style, { left: "50%", top: "17px" });
  else Object.assign(label.style, { bottom: "50%", left: "8px", right: "auto", transform: "translate(-50%, 50%) rotate(-90deg)" });
  $("ticks-" + axis).append(label);
}

// What lies under the pointer: its input and output, and the table's
// output for that input.
// It follows every change of the table, by keys too.
let cursor = [];
function showCursor(x, y) {
  cursor = [x, y];
  $("readout").textContent = x === undefined ? ""
    : `Cursor: input ${x}, output ${y}; the table maps ${x} to ${state.table[x]}.`;
}
curveCanvas.addEventListener("pointerleave", () => showCursor());

// The selected key point in its fields; none selected, the fields are off.
function showPoint() {
  const point = state.mode === "points" ? state.points[state.selected] : undefined;
  for (const [id, i] of [["point-input", 0], ["point-output", 1]]) {
    $(id).disabled = !point;
    $(id).value = point ? point[i] : "";
  }
}
for (const id of ["point-input", "point-output"]) {
  $(id).addEventListener("change", () => {
    if (state.selected < 0) return;
    const why = typePoint(state, state.selected, $("point-input").value, $("point-output").value);
    say(why ? "The point was not changed: " + why + "." : "");
    update();
  });
}

// Points within ten canvas pixels are under the pointer.
const pointAt = (x, y) => pointNear(state, x, y, 10 / SCALE);

// A freehand stroke follows the one pointer that began it, through every
// position the browser sampled (a fast move's coalesced ones hold its turns),
// off the canvas too, until that pointer lifts or a move comes with no
// button held (a release the page never saw).
let strokePointer = null;
function endFreehand(e) {
  if (!state.lastFreehand) return;
  if (e.type === "pointerup") continueStroke(state, ...unclampedAt(e));
  endStroke(state);
  strokePointer = null;
  // update() then records the stroke as one change.
  pointerHeld = false;
  update();
}

curveCanvas.addEventListener("pointerdown", e => {
  if (e.button !== 0 || state.lastFreehand) return;
  // Focus that scrolled would move the canvas under the pointer mid-stroke.
  curveCanvas.focus({ preventScroll: true });
  curveCanvas.setPointerCapture(e.pointerId);
  const [x, y] = fromEvent(e);
  if (state.mode === "points") {
    let k = pointAt(x, y);
    if (k < 0) k = addPoint(state, x, y);
    if (k < 0) return;
    state.selected = state.dragging = k;
    update();
  } else if (state.mode === "freehand") {
    strokePointer = e.pointerId;
    startStroke(state, ...unclampedAt(e));
    update();
  }
});
curveCanvas.addEventListener("pointermove", e => {
  const [x, y] = fromEvent(e);
  if (state.mode === "points" && state.dragging >= 0) {
    movePoint(state, state.dragging, x, y);
    update();
  } else if (state.mode === "freehand" && state.lastFreehand && e.pointerId === strokePointer) {
    if (!(e.buttons & 1)) endFreehand(e);
    else {
      const samples = e.getCoalescedEvents?.() ?? [];
      for (const p of samples.length ? samples : [e]) continueStroke(state, ...unclampedAt(p));
      update();
    }
  }
  showCursor(x, y);
});
curveCanvas.addEventListener("pointerup", () => { state.dragging = -1; });
curveCanvas.addEventListener("pointercancel", () => { state.dragging = -1; });
curveCanvas.addEventListener("dblclick", e => {
  if (state.mode !== "points") return;
  const [x, y] = fromEvent(e);
  removePoint(state, pointAt(x, y));
  update();
});
// The table in words, for the curve's label.
function describeTable() {
  if (state.mode === "curve") return `curve of Gamma ${(state.gamma / 1000).toFixed(3)}, Black Level ${state.black}, White Level ${state.white}`;
  if (state.mode === "points") return `${state.points.length} points, ` + state.points.map(p => p[0] + " to " + p[1]).join(", ");
  const t = state.table;
  return `drawn table, 0 to ${t[0]}, 64 to ${t[64]}, 128 to ${t[128]}, 192 to ${t[192]}, 255 to ${t[255]}`;
}

curveCanvas.addEventListener("keydown", e => {
  if (state.mode !== "points") return;
  const n = state.points.length;
  if (e.key === "Insert" || e.key === "+") {
    // Halfway from the selected point (or the first) to the next, on the curve.
    const k = Math.max(0, state.selected), next = Math.min(n - 1, k + 1);
    const x = Math.floor((state.points[k][0] + state.points[next][0]) / 2);
    const added = addPoint(state, x, state.table[x]);
    if (added < 0) say("No point fits between inputs " + state.points[k][0] + " and " + state.points[next][0] + ".");
    else state.selected = added;
  } else if (e.key === "Delete" || e.key === "Backspace") removePoint(state, state.selected);
  else if (e.key === "]") state.selected = (state.selected + 1) % n;
  else if (e.key === "[") state.selected = (state.selected - 1 + n) % n;
  else if (state.selected >= 0 && e.key.startsWith("Arrow")) {
    const step = e.shiftKey ? 10 : 1;
    const [x, y] = state.points[state.selected];
    const dx = { ArrowLeft: -step, ArrowRight: step }[e.key] || 0;
    const dy = { ArrowDown: -step, ArrowUp: step }[e.key] || 0;
    movePoint(state, state.selected, x + dx, y + dy);
  } else return;
  e.preventDefault();
  update();
});

// ---- Controls ------------------------------------------------------------

for (const r of document.querySelectorAll("input[name=mode]")) {
  r.addEventListener("change", () => {
    if (!r.checked) return;
    say(switchMode(state, r.value));
    update();
  });
}
const clampInt = (v, lo, hi) => Math.min(hi, Math.max(lo, Math.round(v)));
const slider = (id, max, apply) =>
  $(id).addEventListener("input", e => { apply(clampInt(Number(e.target.value), 0, max)); update(); });
slider("gamma-slider", 3000, v => { state.gamma = v; });
slider("black-slider", 255, v => setBlack(state, v));
slider("white-slider", 255, v => setWhite(state, v));
// Number fields take any value in range, to 0.001 for Gamma and 1 for the
// levels, read from the decimal text itself (no binary rounding); anything
// else is refused with a message and the field shows the value it had.
function numberField(id, scale, max, name, apply) {
  $(id).addEventListener("change", e => {
    const text = e.target.value.trim();
    const places = Math.round(Math.log10(scale));
    const v = scaledDecimal(text, scale, max);
    if (!Number.isNaN(v)) {
      say("");
      apply(v);
    } else {
      say(name + " takes a value from 0 to " + max + (places ? " with at most " + places + " decimals" : ", a whole number") +
          ", not \"" + text + "\".");
    }
    update();
  });
}
numberField("gamma-number", 1000, 3, "Gamma", v => { state.gamma = v; });
numberField("black-number", 1, 255, "Black Level", v => setBlack(state, v));
numberField("white-number", 1, 255, "White Level", v => setWhite(state, v));
$("interp").addEventListener("change", e => { state.interp = e.target.value; update(); });
$("reset-points").addEventListener("click", () => { state.points = defaultPoints(); state.selected = -1; update(); });

$("open-ini").addEventListener("change", async e => {
  const file = e.target.files[0];
  if (!file) return;
  e.target.value = "";
  const bytes = new Uint8Array(await file.arrayBuffer());
  const loaded = profile.loadTable(bytes);
  // A file that gives no entry would load as the identity: it is no
  // gamma.ini, and the table as it stands is kept.
  if (loaded.keys === 0) {
    const picture = pictureSize(bytes.subarray(0, 1 << 16));
    const why = picture ? "it is a " + picture.format + " picture"
      : profile.hasSection(bytes, "GammaFilter") ? "it is a host's settings file (section [GammaFilter]), which holds no table"
      : loaded.section ? "its [Gamma] section gives none of the keys 0 to 255"
      : "it has no [Gamma] section";
    say("Cannot open " + file.name + " as gamma.ini: " + why + "; the table stays as it was.");
    return;
  }
  state.table = loaded.table;
  state.mode = "freehand";
  say(loaded.keys < 256 ? "Note: the [Gamma] section of " + file.name + " gives " + loaded.keys +
    " of the 256 keys 0 to 255; the others map to themselves." : "");
  update();
});

$("save-ini").addEventListener("click", () => {
  // Exactly the text shown, bytes unchanged (CRLF kept).
  const blob = new Blob([$("gamma-ini").textContent], { type: "application/octet-stream" });
  const a = document.createElement("a");
  a.href = URL.createObjectURL(blob);
  a.download = "gamma.ini";
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
});

// ---- Preview -------------------------------------------------------------

// The picture is drawn at its shown size into work and read back; the
// preview shows it before and after, split at the divider. A clip's frame
// is read in its decoder's planes instead and converted at its shown size.
const previewCanvas = $("preview");
const previewCtx = previewCanvas.getContext("2d");
const work = new OffscreenCanvas(1, 1);
const workCtx = work.getContext("2d", { willReadFrequently: true });
const words = image => new Uint32Array(image.data.buffer);

// The table's input for each luma, for the range the box says.
let inputs = { full: null, table: null };
function rangeInputs() {
  const full = $("full-range").checked;
  if (inputs.full !== full) inputs = { full, table: lumaInputs(full) };
  return inputs.table;
}

// Which of the frame's pixels are shown, for its size and the view's.
let sampled = null;
function frameSampling(frame) {
  const { width, height } = state.out;
  if (!sampled || sampled.of !== frame.width + "x" + frame.height || sampled.width !== width || sampled.height !== height)
    sampled = Object.assign(sampling(frame, width, height), { of: frame.width + "x" + frame.height });
  return sampled;
}

// The conversion of a frame's planes, for the range the box says.
let conversions = {};
function frameConversion(frame) {
  const key = [$("full-range").checked, frame.shiftX + frame.shiftY > 0].join();
  return (conversions[key] ||= conversion($("full-range").checked, frame.shiftX + frame.shiftY > 0));
}

// A playing clip's histogram counts every fourth row: the curve shows it
// scaled to its tallest bar all the same.
function analyse() {
  state.histogram = state.frame ? planeHistogram(state.frame, video.paused ? 1 : 4)
    : lumaHistogram(words(state.source), rangeInputs());
}

// What the table changes, the "after" columns; the "before" ones too when
// the divider has moved or the picture is new.
function renderPreview() {
  const { source, frame, out } = state;
  if (!source && !frame) return;
  const w = out.width, edge = Math.round(state.split * w), fresh = state.shownEdge !== edge;
  if (frame) {
    const conv = frameConversion(frame), at = frameSampling(frame);
    convertColumns(frame, at, state.table, conv, words(out), edge, w);
    if (fresh) convertColumns(frame, at, IDENTITY, conv, words(out), 0, edge);
  } else {
    mapColumns(words(source), words(out), w, edge, w, lumaShifts(state.table, rangeInputs(), $("full-range").checked));
    if (fresh) copyColumns(words(source), words(out), w, 0, edge);
  }
  if (marking()) markHalves(fresh ? 0 : edge, edge);
  state.shownEdge = edge;
  const from = fresh ? 0 : edge;
  if (from < w) previewCtx.putImageData(out, 0, 0, from, 0, w - from, out.height);
  placeDivider();
}

// ---- Clipping and the waveform -------------------------------------------

const marking = () => $("mark-clipping").checked;

// The Y' of each pixel shown, for the marks and a still's waveform.
let lumaCache = {};
function shownLuma() {
  const of = state.frame || state.source, full = $("full-range").checked, at = state.frame ? frameSampling(state.frame) : null;
  if (lumaCache.of !== of || lumaCache.full !== full || lumaCache.at !== at)
    lumaCache = { of, full, at, luma: at ? sampledLuma(state.frame, at) : pictureLuma(words(state.source), rangeInputs()) };
  return lumaCache.luma;
}

// Marks on out where the picture clips: before the edge by its own Y',
// after it through the table.
function markHalves(from, edge) {
  const luma = shownLuma(), full = $("full-range").checked, w = state.out.width;
  if (from < edge) markClipping(words(state.out), luma, w, from, edge, IDENTITY, full);
  markClipping(words(state.out), luma, w, edge, w, state.table, full);
}

// The clipping shares, and the waveform where it is shown.
function showScopes() {
  const full = $("full-range").checked;
  $("clipping").textContent = state.source || state.frame
    ? describeClipping(clippingCounts(state.histogram, state.table, full), full) : "";
  drawWaveform();
}

// A waveform has up to this many columns each side; a clip's counts every
// fourth row while it plays, as its histogram does.
const WAVE_COLUMNS = 320, WAVE_LEFT = 30, WAVE_GAP = 14, WAVE_TOP = 10;
const waveCanvas = $("waveform"), waveCtx = waveCanvas.getContext("2d");
let waveBase = {};
function drawWaveform() {
  if ($("waveform-panel").classList.contains("hidden") || !(state.source || state.frame)) return;
  const { frame, source } = state, of = frame || source, full = $("full-range").checked;
  const step = frame && !video.paused ? 4 : 1;
  if (waveBase.of !== of || waveBase.full !== full || waveBase.step !== step) {
    const width = frame ? frame.width : source.width, cols = Math.min(WAVE_COLUMNS, width);
    waveBase = { of, full, step, wave: frame ? frameWaveform(frame, cols, step)
      : lumaWaveform(shownLuma(), source.width, source.height, cols) };
  }
  const before = waveBase.wave, after = mappedWaveform(before, state.table), cols = before.cols;
  state.waveform = { before, after };
  resize(waveCanvas, WAVE_LEFT + 2 * cols + WAVE_GAP + 4, 256 + 2 * WAVE_TOP);
  const W = waveCanvas.width, img = waveCtx.createImageData(W, waveCanvas.height), px = words(img);
  px.fill(0xff111111);
  // Brightness by the share of a column's samples at a level, on a root scale.
  const perColumn = before.rows * (frame ? frame.width : source.width) / cols;
  // Green traces, as scopes draw them.
  const shade = Uint32Array.from({ length: 256 }, (_, b) =>
    (0xff000000 | (Math.round(b * 0.5) << 16) | (b << 8) | Math.round(b * 0.35)) >>> 0);
  for (const [wave, x0] of [[before, WAVE_LEFT], [after, WAVE_LEFT + cols + WAVE_GAP]]) {
    for (let col = 0; col < cols; col++) {
      for (let v = 0; v < 256; v++) {
        const n = wave.counts[col * 256 + v];
        if (!n) continue;
        const b = Math.min(255, Math.round(60 + 195 * Math.sqrt(Math.min(1, 24 * n / perColumn))));
        px[(WAVE_TOP + 255 - v) * W + x0 + col] = shade[b];
      }
    }
  }
  waveCtx.putImageData(img, 0, 0);
  const c = waveCtx;
  c.font = "10px system-ui, sans-serif";
  c.textBaseline = "middle";
  for (const v of [0, 16, 128, 235, 255]) {
    const y = WAVE_TOP + 255 - v + 0.5, line = v === 16 || v === 235;
    c.strokeStyle = line ? "rgba(255, 190, 60, 0.9)" : "rgba(255, 255, 255, 0.18)";
    c.setLineDash(line ? [4, 3] : []);
    for (const x0 of [WAVE_LEFT, WAVE_LEFT + cols + WAVE_GAP]) {
      c.beginPath(); c.moveTo(x0, y); c.lineTo(x0 + cols, y); c.stroke();
    }
    c.fillStyle = line ? "#ffbe3c" : "#bbb";
    c.fillText(String(v), 4, y + (v === 16 ? 4 : v === 0 ? -3 : v === 255 ? 3 : 0));
  }
  c.setLineDash([]);
  c.fillStyle = "#ddd";
  c.textBaseline = "top";
  c.fillText("before", WAVE_LEFT + 4, WAVE_TOP + 2);
  c.fillText("after", WAVE_LEFT + cols + WAVE_GAP + 4, WAVE_TOP + 2);
}
$("show-waveform").addEventListener("change", e => {
  $("waveform-panel").classList.toggle("hidden", !e.target.checked);
  drawWaveform();
});
$("mark-clipping").addEventListener("change", () => { state.shownEdge = -1; renderPreview(); });
$("histogram-log").addEventListener("change", () => drawCurve());

function placeDivider() {
  const divider = $("divider");
  divider.style.left = (state.split * 100) + "%";
  divider.setAttribute("aria-valuenow", String(Math.round(state.split * 100)));
}

// The picture's size on the page: its own in the 1:1 view, else as large
// as the panel's width and the window's height below it take it, up to its own. In
// 1:1 one pixel of it is one of the screen's.
const previewPanel = document.querySelector(".preview-panel");
function room() {
  const style = getComputedStyle(previewPanel);
  const width = previewPanel.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 2;
  // Below its own top on the page, so that the whole picture is in view.
  const top = $("preview-scroll").getBoundingClientRect().top + scrollY;
  return [Math.max(160, Math.floor(width)), Math.max(240, Math.floor(innerHeight - top - 12))];
}
function shownSize({ width, height }) {
  if (state.actualSize) return [width, height];
  const [w, h] = room(), scale = Math.min(1, w / width, h / height);
  return [Math.max(1, Math.round(width * scale)), Math.max(1, Math.round(height * scale))];
}
// A window of another size fits the picture again.
let roomShown = "";
new ResizeObserver(() => {
  const now = room().join();
  if (now === roomShown) return;
  roomShown = now;
  if (state.picture && !state.actualSize && state.out && shownSize(state.picture).join() !== [state.out.width, state.out.height].join())
    showFrame(state.frame);
}).observe(previewPanel);

const resize = (canvas, w, h) => {
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
  }
};

// The picture (or the clip's frame now shown) read at its shown size, or
// the clip's frame in its planes, where the decoder gave them.
function grab(frame = null) {
  const [w, h] = shownSize(state.picture);
  state.frame = frame;
  state.source = null;
  if (!frame) {
    resize(work, w, h);
    workCtx.drawImage(state.picture.drawable, 0, 0, w, h);
    state.source = workCtx.getImageData(0, 0, w, h);
  }
  if (!state.out || state.out.width !== w || state.out.height !== h) state.out = new ImageData(w, h);
  resize(previewCanvas, w, h);
  // Set only when it changes: a style change each frame costs a layout.
  const cssWidth = state.actualSize ? w / devicePixelRatio + "px" : "";
  if (previewCanvas.style.width !== cssWidth) previewCanvas.style.width = cssWidth;
  state.shownEdge = -1;
  analyse();
}

// A new frame of the same picture: its histogram and both halves, the
// table as it stands.
function showFrame(frame) {
  grab(frame);
  drawCurve();
  renderPreview();
  showPick();
}

// The range a picture is read in, and why: "still", "tagged" (the clip
// says), "untagged" (it does not) or "set" (by hand).
let rangeWhy = "still";
function showRange() {
  const full = $("full-range").checked;
  const range = full ? "full range (Y' 0 to 255)" : "video range (Y' 16 to 235)";
  const why = {
    still: "PNG and JPEG pictures are",
    tagged: "the clip says so",
    untagged: "the clip does not say, and most clips are",
    set: "as set here",
  }[rangeWhy];
  $("range-note").textContent = "Read as " + range + ": " + why + ".";
}

// What belongs to the picture shown leaves with it.
function forgetLevels() {
  $("levels-note").textContent = "";
  $("video-range-choice").classList.add("hidden");
  const clip = state.picture?.kind === "clip";
  $("levels-from-label").classList.toggle("hidden", !clip);
  if (!clip) $("levels-from").value = "frame";
  $("levels-frames-label").classList.toggle("hidden", !clip || $("levels-from").value !== "clip");
}

function setPicture(picture) {
  closeClip();
  if (state.picture && state.picture.drawable.close) state.picture.drawable.close();
  state.picture = picture;
  nameStill();
  // Stills are full range unless the person says otherwise.
  $("full-range").checked = true;
  rangeWhy = "still";
  showRange();
  forgetLevels();
  grab();
  update();
}

// A grey ramp, two pixels a level, over colour gradients.
function testPicture() {
  const w = 512, h = 288, img = new ImageData(w, h), d = img.data;
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const q = 4 * (y * w + x);
      let r, g, b;
      if (y < 64) {
        r = g = b = x >> 1;
      } else {
        // Hue across, from full colour at the top to dark at the bottom.
        const hue = x / w * 6, k = (y - 64) / (h - 64);
        const f = hue - Math.floor(hue), sector = Math.floor(hue) % 6;
        const rgb = [[1, f, 0], [1 - f, 1, 0], [0, 1, f], [0, 1 - f, 1], [f, 0, 1], [1, 0, 1 - f]][sector];
        const light = 1 - k * 0.85, mix = 0.15 + 0.5 * k;
        [r, g, b] = rgb.map(c => Math.round(255 * light * (c * (1 - mix) + mix * 0.5)));
      }
      d[q] = r; d[q + 1] = g; d[q + 2] = b; d[q + 3] = 255;
    }
  }
  const canvas = new OffscreenCanvas(w, h);
  canvas.getContext("2d").putImageData(img, 0, 0);
  return { drawable: canvas, width: w, height: h, kind: "test", name: "" };
}

// The most pixels this browser's canvas holds by area (16384 x 16384 draws;
// larger ones read back as zeros, with no error): a picture past it would
// show and count pixels that were never read.
const MAX_PIXELS = 16384 * 16384;
const millions = n => (n / 1e6).toFixed(1) + " million";
function tooLarge(name, format, width, height) {
  if (width * height <= MAX_PIXELS) return false;
  say("Cannot open " + name + ": this " + format + " is " + width + "×" + height + " pixels (" + millions(width * height) +
    "); the page reads pictures of at most " + MAX_PIXELS.toLocaleString("en") + " pixels (" + millions(MAX_PIXELS) +
    ", 16384×16384). The picture shown stays.");
  return true;
}

async function openImage(file) {
  // The header's size first: a picture too large is not decoded at all.
  const size = pictureSize(new Uint8Array(await file.slice(0, 1 << 20).arrayBuffer()));
  if (size && tooLarge(file.name, size.format, size.width, size.height)) return;
  let bitmap;
  try {
    bitmap = await createImageBitmap(file, { colorSpaceConversion: "none", premultiplyAlpha: "none" });
  } catch (err) {
    // Say why where the header tells: most often a picture larger than
    // the browser decodes.
    say(size
      ? "Cannot open " + file.name + ": the browser does not decode this " + size.format + " of " +
        size.width + "×" + size.height + " pixels (" + (size.width * size.height / 1e6).toFixed(1) +
        " million); it is too large, or damaged."
      : "Cannot open " + file.name + " as a PNG or JPEG picture.");
    return;
  }
  if (tooLarge(file.name, "picture", bitmap.width, bitmap.height)) {
    bitmap.close();
    return;
  }
  say("");
  setPicture({ drawable: bitmap, width: bitmap.width, height: bitmap.height, kind: "image", name: file.name, file });
}

// The field names the still on show and no other file: it empties for a
// clip or the test picture, and takes back the shown still's file after a refused one.
function nameStill() {
  const input = $("open-image"), file = state.picture?.kind === "image" ? state.picture.file : null;
  if (input.files[0] === file || (!file && !input.files.length)) return;
  const chosen = new DataTransfer();
  if (file) chosen.items.add(file);
  input.files = chosen.files;
}
$("open-image").addEventListener("change", e => { if (e.target.files[0]) openImage(e.target.files[0]).finally(nameStill); });
$("test-picture").addEventListener("click", () => setPicture(testPicture()));
// A clip's frame converts by the range, its "before" half too.
$("full-range").addEventListener("change", () => { rangeWhy = "set"; showRange(); state.shownEdge = -1; analyse(); update(); });
$("actual-size").addEventListener("change", e => {
  state.actualSize = e.target.checked;
  document.body.classList.toggle("actual-size", state.actualSize);
  if (state.picture) showFrame(state.frame);
});

// ---- Clips ---------------------------------------------------------------

// The clip plays hidden: each frame it presents is read, mapped and shown.
// A clip opens in a video element of its own, which takes the place of
// the one before only once it has a frame.
let video = $("clip");
function watchVideo(v) {
  v.addEventListener("play", () => { if (v === video) $("play").textContent = "Pause"; });
  v.addEventListener("pause", () => {
    if (v !== video) return;
    $("play").textContent = "Play";
    // Paused, the frame's histogram and waveform count every row again.
    if (state.frame) { analyse(); drawCurve(); }
  });
  return v;
}
watchVideo(video);
function newVideo() {
  const v = Object.assign(document.createElement("video"), { muted: true, playsInline: true, preload: "auto", className: "clip" });
  video.after(v);
  return watchVideo(v);
}
const clock = t => t.toFixed(3) + " s";
// Each clip opened, and each one closed, ends the frame callbacks of the one before.
let clipRun = 0;

// The frame the clip shows now, in its planes: null where the decoder's
// are not 8-bit Y'CbCr or the frame is turned, and the browser's RGB is
// read instead. The buffer that spare holds may be filled: it is not the
// shown frame's.
let spare = null;
async function readPlanes() {
  let frame;
  try {
    frame = new VideoFrame(video);
  } catch {
    return null;
  }
  try {
    const sub = PLANAR_FORMATS[frame.format];
    if (!sub || frame.rotation || frame.flip) return null;
    const rect = frame.visibleRect, size = frame.allocationSize({ rect });
    const buffer = spare && spare.length >= size ? spare : new Uint8Array(size);
    spare = null;
    const layout = await frame.copyTo(buffer, { rect });
    return Object.assign(framePlanes(buffer, layout, rect.width, rect.height, sub), { buffer });
  } catch {
    return null;
  } finally {
    frame.close();
  }
}
// The planes of the frame shown before are free once another is.
function keepPlanes(frame) {
  if (state.frame && state.frame !== frame) spare = state.frame.buffer;
  return frame;
}

// Workers that convert a playing clip's frames, a band each, from the
// same code as the page's own: as many as the machine has cores to spare,
// none where the browser starts none.
let converters, returned = [];
function startConverters() {
  converters = [];
  try {
    const url = URL.createObjectURL(new Blob([converterSource()], { type: "text/javascript" }));
    const n = Math.max(1, Math.min(4, (navigator.hardwareConcurrency || 2) - 1));
    for (let k = 0; k < n; k++) converters.push(new Worker(url));
  } catch {
    converters = [];
  }
}
// A band's pixels and plane buffers back from a worker, or null when it
// failed. The band's plane rows move to the worker, and the pixels of the
// band before, to be filled again.
function convertBand(worker, message) {
  return new Promise(resolve => {
    const done = e => {
      worker.removeEventListener("message", done);
      worker.removeEventListener("error", done);
      resolve(e.type === "message" ? e.data : null);
    };
    worker.addEventListener("message", done);
    worker.addEventListener("error", done);
    const { y, u, v } = message.band;
    worker.postMessage(message, [y.buffer, u.buffer, v.buffer, ...(message.pixels ? [message.pixels.buffer] : [])]);
  });
}

// A playing clip's new frame through the workers. The page's own
// conversion shows it instead when the table, the range or the divider
// changed meanwhile, or a worker failed (then the workers are not used
// again).
async function showFrameInWorkers(frame) {
  grab(frame);
  drawCurve();
  const { out, table } = state, conv = frameConversion(frame), at = frameSampling(frame);
  const edge = Math.round(state.split * out.width);
  const parts = bands(frame, at, converters.length, returned);
  const replies = await Promise.all(parts.map((part, k) => convertBand(converters[k],
    { band: part.frame, at: part.at, luts: [IDENTITY, table], conv, edge, pixels: returned[k]?.pixels })));
  returned = replies.map(r => r || {});
  const pixels = replies.map(r => r?.pixels ?? null);
  if (pixels.includes(null)) converters = [];
  const same = state.frame === frame && state.out === out && state.table === table &&
    frameConversion(frame) === conv && Math.round(state.split * out.width) === edge;
  if (!same || pixels.includes(null)) {
    renderPreview();
    return;
  }
  parts.forEach((part, k) => words(out).set(pixels[k], part.r0 * out.width));
  if (marking()) markHalves(0, edge);
  state.shownEdge = edge;
  previewCtx.putImageData(out, 0, 0);
  placeDivider();
  showPick();
}

// Each frame the clip presents is read at once and shown after the one
// before it: at 25 frames a second on a 60 Hz screen some come 33 ms
// apart, less than a frame may take. One that waits gives way to a newer.
let waiting = null, showing = false;
function onClipFrame(run, frame) {
  if (run !== clipRun) return;
  video.requestVideoFrameCallback((now, f) => onClipFrame(run, f));
  waiting = { run, time: frame.mediaTime, planes: readPlanes() };
  if (!showing) showWaiting();
}

async function showWaiting() {
  showing = true;
  while (waiting) {
    const { run, time, planes: reading } = waiting;
    waiting = null;
    const planes = await reading;
    if (run !== clipRun) continue;
    state.frameTime = time;
    state.framesShown++;
    if (converters === undefined) startConverters();
    if (planes && !video.paused && converters.length) await showFrameInWorkers(keepPlanes(planes));
    else showFrame(keepPlanes(planes));
    if (run !== clipRun) continue;
    showClock(time);
    if (document.activeElement !== $("clip-time")) $("clip-time").value = time;
    if (document.activeElement !== $("clip-at")) $("clip-at").value = time.toFixed(3);
  }
  showing = false;
}

function closeClip() {
  if (state.picture?.kind !== "clip") return;
  clipRun++;
  const v = state.picture.drawable;
  v.pause();
  URL.revokeObjectURL(v.src);
  v.removeAttribute("src");
  v.load();
  for (const id of ["clip-controls", "clip-info"]) $(id).classList.add("hidden");
  state.frameTime = -1;
  state.frame = null;
}

// A clip the browser cannot decode can be copied into one it can.
const COPY = "; a copy it plays: gammahost.exe filter IN OUT.mp4 --set UseGammaFilter=0 -- -c:v libx264";

// Why a clip did not play, in words: the browser's own message names its
// player's internals (and is one long word the messages would cut).
function notPlayed(error) {
  const text = error?.message || "";
  if (/COULD_NOT_OPEN|open context failed/.test(text)) return "it does not read this kind of file";
  if (/NO_SUPPORTED_STREAMS|no supported streams/.test(text)) return "it decodes none of the file's tracks";
  if (error?.code === 3) return "the video would not decode";
  if (error?.code === 4) return "it does not read this file or its codec";
  return "no decoder";
}

// Resolves on the clip's first frame (its mediaTime), or rejects with why
// it cannot be shown. A clip whose data has loaded but that gives no frame
// soon after has none; one that loads nothing at all is given up on too.
const NO_FRAME_MS = 3000, NO_DATA_MS = 20000;
function firstFrame(v, url, soundOnly) {
  return new Promise((resolve, reject) => {
    let timer;
    const wait = (ms, then) => { clearTimeout(timer); timer = setTimeout(then, ms); };
    const fail = why => { clearTimeout(timer); reject(new Error(why)); };
    wait(NO_DATA_MS, () => fail("the browser read no frame of it in " + NO_DATA_MS / 1000 + " s"));
    v.onerror = () => fail("this browser cannot play it (" + notPlayed(v.error) + ")" + COPY);
    // A sound file has no picture for a copy to give back.
    v.onloadedmetadata = () => {
      if (!v.videoWidth) fail(soundOnly ? "it is a sound file, with no picture to show" : "this browser shows no picture of it (no video, or a codec it does not decode)" + COPY);
    };
    v.onloadeddata = () => wait(NO_FRAME_MS, () => {
      try {
        new VideoFrame(v).close();
        resolve({ mediaTime: v.currentTime });
      } catch {
        fail("its video track holds no frames");
      }
    });
    v.requestVideoFrameCallback((now, frame) => { clearTimeout(timer); resolve(frame); });
    v.src = url;
  });
}

async function openClip(file) {
  const url = URL.createObjectURL(file);
  const previous = state.picture;
  // Whatever the page showed stays, a clip playing on, until this one has a frame.
  const v = newVideo();
  let frame;
  try {
    frame = await firstFrame(v, url, file.type.startsWith("audio/"));
  } catch (err) {
    v.remove();
    URL.revokeObjectURL(url);
    const base = file.name.replace(/\.[^.]*$/, "");
    say("Cannot play " + file.name + ": " + err.message.replace("IN OUT.mp4", `"${file.name}" "${base}-copy.mp4"`) +
      (previous?.kind === "clip" ? "; " + previous.name + " stays open." : "."));
    return;
  } finally {
    v.onerror = v.onloadedmetadata = v.onloadeddata = null;
  }
  closeClip();
  video.remove();
  v.id = "clip";
  video = v;
  // A clip's own range, where it says it, as a picture's is set by hand.
  rangeWhy = "untagged";
  $("full-range").checked = false;
  try {
    const f = new VideoFrame(video);
    $("full-range").checked = f.colorSpace.fullRange === true;
    if (typeof f.colorSpace.fullRange === "boolean") rangeWhy = "tagged";
    f.close();
  } catch {}
  showRange();
  say("");
  if (previous?.drawable.close) previous.drawable.close();
  state.picture = { drawable: video, width: video.videoWidth, height: video.videoHeight, kind: "clip", name: file.name };
  nameStill();
  forgetLevels();
  state.frameTime = clipStart = frame.mediaTime;
  state.framesShown = 0;
  for (const id of ["clip-controls", "clip-info"]) $(id).classList.remove("hidden");
  $("clip-time").max = video.duration;
  $("clip-at").max = video.duration;
  $("play").textContent = "Play";
  $("clip-name").textContent = file.name;
  const run = ++clipRun;
  clipFrames = null;
  showClock(state.frameTime);
  measureSoon(url, run);
  const planes = await readPlanes();
  if (run !== clipRun) return;
  grab(planes);
  update();
  video.requestVideoFrameCallback((now, f) => onClipFrame(run, f));
}

// ---- Frames of the clip --------------------------------------------------

// The clip's frames, { first, period, total }: from a second element that
// seeks to the last frame and to the one before it, the shown one
// undisturbed (a constant rate from the start); null until known, or where
// it cannot be told. The browser's duration is no measure: it runs to the
// end of the longest track, a camera's sound or data past the last frame.
let clipFrames = null, clipStart = 0;
function seekOn(v, t) {
  return new Promise(resolve => {
    let done = false;
    const finish = time => { if (!done) { done = true; resolve(time); } };
    v.requestVideoFrameCallback((now, meta) => finish(meta.mediaTime));
    v.addEventListener("seeked", () => setTimeout(() => finish(v.currentTime), 500), { once: true });
    setTimeout(() => finish(NaN), SEEK_MS);
    v.currentTime = t;
  });
}
// The common rates, which a measured period within its microseconds is taken to be.
const RATES = [24000 / 1001, 24, 25, 30000 / 1001, 30, 48, 50, 60000 / 1001, 60, 100, 120000 / 1001, 120];
// The frames from the first frame's time and a seek(t) that gives the time
// of the frame shown at t, the last one at or before t: null where there is
// no frame before the last, or the seeks do not tell.
async function framesBy(seek, first, duration) {
  const last = await seek(duration);
  if (!(last >= first)) return null;
  if (last - first < 1e-4) return { first, period: duration - last > 0 ? duration - last : 1, total: 1 };
  const before = await seek(last - 1e-4);
  if (!(before >= first && before < last - 5e-5)) return null;
  let period = last - before;
  // Snapped to a common rate where the times agree with it to their
  // microseconds: then frame numbers stay right hours into a clip.
  const rate = RATES.find(r => Math.abs(1 / r - period) < 3e-6);
  if (rate) period = 1 / rate;
  else period = (last - first) / Math.round((last - first) / period);
  return { first, period, total: Math.round((last - first) / period) + 1 };
}
// The number of the frame shown at a time, from 0.
const frameAt = (frames, time) => Math.min(frames.total - 1, Math.max(0, Math.round((time - frames.first) / frames.period)));
// Once the clip has stood paused a moment: a second decoder beside a
// playing one would cost it frames.
function measureSoon(url, run) {
  setTimeout(() => {
    if (run !== clipRun) return;
    if (video.paused) measureFrames(url, run);
    else video.addEventListener("pause", () => measureSoon(url, run), { once: true });
  }, 1000);
}
async function measureFrames(url, run) {
  const v = newVideo();
  try {
    const { mediaTime } = await firstFrame(v, url);
    const frames = Number.isFinite(v.duration) ? await framesBy(t => seekOn(v, t), mediaTime, v.duration) : null;
    if (run === clipRun && frames) {
      clipFrames = frames;
      showClock(state.frameTime);
    }
  } catch {
    // The frame steps stay unknown; the clip plays all the same.
  } finally {
    v.onerror = v.onloadedmetadata = v.onloadeddata = null;
    v.removeAttribute("src");
    v.load();
    v.remove();
  }
}

// The time, and where the frames are known the frame's number and its
// timecode (hours, minutes, seconds and frames at the rate rounded).
const two = n => String(n).padStart(2, "0");
function showClock(time) {
  // The video's own length once its frames are known: the browser's runs to the end of the sound.
  const end = clipFrames ? clipFrames.first + clipFrames.total * clipFrames.period : video.duration;
  let text = clock(time) + " of " + clock(end);
  if (clipFrames) {
    const { period, total } = clipFrames, k = frameAt(clipFrames, time), rate = Math.max(1, Math.round(1 / period));
    const seconds = Math.floor(k / rate);
    text += `, frame ${k + 1} of ${total}, ${two(Math.floor(seconds / 3600))}:${two(Math.floor(seconds / 60) % 60)}:` +
      `${two(seconds % 60)}:${two(k % rate)}`;
  }
  $("clip-clock").textContent = text;
}

// One frame back or on, paused: to the middle of its span, which shows it.
function stepFrame(by) {
  if (levelsRun) return;
  if (!clipFrames) {
    say("The clip's frames are not known yet: its frame steps come once the page has found its last frame.");
    return;
  }
  const { first, period, total } = clipFrames, k = frameAt(clipFrames, state.frameTime);
  const to = Math.min(total - 1, Math.max(0, k + by));
  video.pause();
  if (to !== k) video.currentTime = first + (to + 0.5) * period;
}
$("previous-frame").addEventListener("click", () => stepFrame(-1));
$("next-frame").addEventListener("click", () => stepFrame(1));
// The arrow keys step frames on the time slider, and where no control takes them.
document.addEventListener("keydown", e => {
  if (state.picture?.kind !== "clip" || (e.key !== "ArrowLeft" && e.key !== "ArrowRight") || e.ctrlKey || e.metaKey || e.altKey) return;
  const t = e.target;
  if (t !== $("clip-time") && t !== document.body && t !== $("play") && t !== $("previous-frame") && t !== $("next-frame")) return;
  e.preventDefault();
  stepFrame(e.key === "ArrowLeft" ? -1 : 1);
});

$("open-clip").addEventListener("change", e => { if (e.target.files[0]) openClip(e.target.files[0]); e.target.value = ""; });
$("play").addEventListener("click", () => { if (video.paused) video.play(); else video.pause(); });
$("clip-time").addEventListener("input", e => { video.currentTime = Number(e.target.value); });
$("clip-at").addEventListener("change", e => {
  const t = Number(e.target.value);
  if (e.target.value.trim() !== "" && t >= 0 && t <= video.duration) video.currentTime = t;
  else say("The time of a frame is 0 to " + clock(video.duration) + ", not \"" + e.target.value + "\".");
});

// ---- Auto levels ---------------------------------------------------------

// Black, White and Gamma from the luma, by gammahost levels' rule: of the
// picture or the frame on screen, or of frames spread over the whole clip
// as --sample N picks them.
let levelsRun = null;
function clipPercent() {
  const text = $("auto-clip").value.trim();
  const micro = scaledDecimal(text, 1e6, 50);
  if (Number.isNaN(micro) || micro >= 50e6) {
    say("Clipping takes a percentage from 0 to below 50 with at most 6 decimals, not \"" + text + "\".");
    return NaN;
  }
  return micro / 1e6;
}

function applyLevels(counts, clip, of) {
  const levels = suggestLevels(counts, clip);
  Object.assign(state, { mode: "curve", black: levels.black, white: levels.white, gamma: levels.gamma, selected: -1 });
  $("levels-note").textContent = describeLevels(levels, clip, of);
  // For video-range footage, the same curve kept inside 16..235.
  $("video-range-choice").classList.toggle("hidden", $("full-range").checked);
  say("");
  update();
}

$("auto-levels").addEventListener("click", async () => {
  if (levelsRun) return;
  const clip = clipPercent();
  if (Number.isNaN(clip)) return;
  if (state.picture?.kind !== "clip" || $("levels-from").value !== "clip") {
    applyLevels(state.histogram, clip, state.picture?.kind === "clip" ? "the frame's luma" : "the picture's luma");
    return;
  }
  const text = $("levels-frames").value.trim();
  if (!/^\d{1,6}$/.test(text) || Number(text) < 1) {
    say("Whole clip takes a number of frames from 1 to 999999, not \"" + text + "\".");
    return;
  }
  levelsRun = clipRun;
  // The seeks are the levels' own until they are done.
  for (const id of ["auto-levels", "play", "clip-time", "clip-at", "previous-frame", "next-frame"]) $(id).disabled = true;
  try {
    const read = await clipLevels(Number(text));
    if (read) {
      applyLevels(read.counts, clip, read.of);
      $("levels-note").textContent += read.more;
    }
  } catch (err) {
    say("Whole-clip levels stopped: " + err.message + ".");
  } finally {
    levelsRun = null;
    for (const id of ["auto-levels", "play", "clip-time", "clip-at", "previous-frame", "next-frame"]) $(id).disabled = false;
  }
});

const SEEK_MS = 10000;
// The frame the clip shows once a seek to t is done, in its planes, and
// its time. A seek that brings no new frame keeps the one shown.
function seekFrame(t) {
  return new Promise(resolve => {
    let done = false;
    const finish = async time => {
      if (done) return;
      done = true;
      resolve({ time, planes: await readPlanes() });
    };
    video.requestVideoFrameCallback((now, meta) => finish(meta.mediaTime));
    video.addEventListener("seeked", () => setTimeout(() => finish(video.currentTime), 500), { once: true });
    // A clip closed meanwhile never seeks.
    setTimeout(() => finish(NaN), SEEK_MS);
    video.currentTime = t;
  });
}

// The luma histogram of the frames of the clip that gammahost levels
// --sample n reads, each found by a seek; null when another clip opened
// meanwhile. The frames are the clip's, as its frame steps know them, or
// found here the same way where those are not known yet.
async function clipLevels(n) {
  const run = clipRun, duration = video.duration, back = state.frameTime;
  const progress = text => { $("levels-note").textContent = text; };
  video.pause();
  progress("Finding the clip's frame rate…");
  const known = clipFrames ?? (Number.isFinite(duration)
    ? await framesBy(async t => (await seekFrame(t)).time, clipStart, duration) : null);
  if (run !== clipRun) return null;
  if (!known) throw new Error("the clip's frame rate could not be told from the times of its last two frames");
  const { first, period, total } = known;
  const frames = sampledFrames(total, total * period, n), counts = new Array(256).fill(0);
  for (const [k, f] of frames.entries()) {
    progress(`Reading frame ${k + 1} of ${frames.length} (frame ${f} of ${total})…`);
    const { planes } = await seekFrame(first + (f + 0.5) * period);
    if (run !== clipRun) return null;
    if (!planes) throw new Error(`the browser gave frame ${f} in RGB, or none, not in its Y' planes`);
    planeHistogram(planes, 1).forEach((c, v) => { counts[v] += c; });
  }
  await seekFrame(back);
  const what = frames.length === total ? `all ${total} of the clip's frames` : `${frames.length} of the clip's ${total} frames`;
  return { counts, of: `the luma of ${what}`, more: ` They are the frames gammahost levels --sample ${n} reads.` };
}

$("levels-from").addEventListener("change", () => {
  $("levels-frames-label").classList.toggle("hidden", $("levels-from").value !== "clip");
});
$("keep-video-range").addEventListener("click", () => {
  state.table = intoVideoRange(curveTable(state.gamma, state.black, state.white));
  state.mode = "freehand";
  state.selected = -1;
  $("video-range-choice").classList.add("hidden");
  $("levels-note").textContent += " Kept inside 16 to 235.";
  update();
});

// The divider follows the pointer and the arrow keys.
const box = $("preview-box");
function dividerTo(e) {
  const r = previewCanvas.getBoundingClientRect();
  state.split = Math.min(1, Math.max(0, (e.clientX - r.left - previewCanvas.clientLeft) / previewCanvas.clientWidth));
  renderPreview();
}
box.addEventListener("pointerdown", e => {
  // A click picks from the picture where the person chose so; the divider
  // itself always moves.
  if ($("pick").value !== "divider" && e.target !== $("divider")) {
    const p = pixelAt(e);
    if (p) pick(p);
    return;
  }
  state.movingDivider = true;
  box.setPointerCapture(e.pointerId);
  dividerTo(e);
});
box.addEventListener("pointermove", e => {
  if (state.movingDivider) dividerTo(e);
  showPick(e);
});
box.addEventListener("pointerleave", () => showPick(null));

// ---- Picking from the picture --------------------------------------------

// The shown pixel under the pointer: where it lies in the picture, and its
// Y' (the table's input); null off the picture.
function pixelAt(e) {
  const { out, picture } = state;
  if (!out || !picture) return null;
  const r = previewCanvas.getBoundingClientRect();
  const x = Math.floor((e.clientX - r.left - previewCanvas.clientLeft) * out.width / previewCanvas.clientWidth);
  const y = Math.floor((e.clientY - r.top - previewCanvas.clientTop) * out.height / previewCanvas.clientHeight);
  if (!(x >= 0 && y >= 0 && x < out.width && y < out.height)) return null;
  const at = state.frame ? frameSampling(state.frame) : null;
  const px = at ? at.cols[x] : Math.floor((x + 0.5) * picture.width / out.width);
  const py = at ? at.rows[y] : Math.floor((y + 0.5) * picture.height / out.height);
  return { x: px, y: py, luma: at ? shownLuma()[y * out.width + x] : ownLuma(px, py) };
}
// A still's own pixel, read from the picture at its size: the one shown
// smaller is a blend of its neighbours, far from it in fine detail.
const onePixel = new OffscreenCanvas(1, 1).getContext("2d", { willReadFrequently: true });
function ownLuma(x, y) {
  onePixel.clearRect(0, 0, 1, 1);
  onePixel.drawImage(state.picture.drawable, x, y, 1, 1, 0, 0, 1, 1);
  return rangeInputs()[lumaKey(new Uint32Array(onePixel.getImageData(0, 0, 1, 1).data.buffer)[0])];
}
// The readout names the pixel under the pointer where it rests now: a
// frame stepped to by the keys, or a new picture, puts another there.
let pointer = null;
function showPick(at = pointer) {
  pointer = at && { clientX: at.clientX, clientY: at.clientY };
  const p = pointer && pixelAt(pointer);
  $("pick-readout").textContent = p
    ? `Pixel ${p.x}, ${p.y} of ${state.picture.width}×${state.picture.height}: Y' ${p.luma} before the table, ${state.table[p.luma]} after.`
    : "";
}

// What a click on the picture does with its pixel's Y'.
function pick({ luma }) {
  const what = $("pick").value;
  let note = "";
  if (what === "point") {
    // On the curve the person sees, before any change of mode.
    const output = state.table[luma];
    if (state.mode !== "points") note = switchMode(state, "points");
    let k = addPoint(state, luma, output);
    if (k < 0) k = state.points.findIndex(p => p[0] === luma);
    state.selected = k;
  } else {
    if (state.mode !== "curve") {
      state.table = currentTable(state);
      note = switchMode(state, "curve");
    }
    if (what === "black") setBlack(state, luma);
    else if (what === "white") setWhite(state, luma);
    else {
      // The gamma that takes this grey to mid-grey, as Auto levels takes the median.
      const t = (luma - state.black) / (state.white - state.black);
      if (t <= 0 || t >= 1) {
        say(`Y' ${luma} lies outside Black Level ${state.black} to White Level ${state.white}, where no gamma moves it to mid-grey.`);
        update();
        return;
      }
      state.gamma = Math.min(3000, Math.max(1, Math.round(1000 * Math.log(t) / Math.log(0.5))));
    }
  }
  say(note);
  update();
}
$("pick").addEventListener("change", e => box.classList.toggle("picking", e.target.value !== "divider"));
box.addEventListener("pointerup", () => { state.movingDivider = false; });
$("divider").addEventListener("keydown", e => {
  const step = { ArrowLeft: -0.05, ArrowRight: 0.05, Home: -1, End: 1 }[e.key];
  if (step === undefined) return;
  e.preventDefault();
  state.split = Math.min(1, Math.max(0, state.split + step));
  renderPreview();
});

// ---- Start ---------------------------------------------------------------

function applyFragment() {
  let parsed;
  try {
    parsed = parseFragment(location.hash);
  } catch (err) {
    say("The link's settings were not used: " + err.message + ".");
    return;
  }
  if (!parsed) return;
  say(parsed.notes && parsed.notes.length ? "Note: " + parsed.notes.join("; ") + "." : "");
  applyLink(state, parsed);
}

window.addEventListener("hashchange", () => { applyFragment(); update(); });
applyFragment();
setPicture(testPicture());
edits = newHistory(state);
remember();

// For scripts and tests: the page's own computations.
window.gammaEditor = {
  curveTable, pointsTable, parsePoints, iniText: profile.iniText, profile, parseFragment, percentile, suggestLevels,
  state, edits: () => edits,
};
