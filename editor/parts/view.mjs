// The page itself: the curve canvas, the controls and the preview, all
// reading and changing the one state object. Runs only in the page.
import { curveTable, parsePoints, pointsTable } from "./tables.mjs";
import * as profile from "./profile.mjs";
import { fragmentFor, parseFragment, scaledDecimal } from "./links.mjs";
import {
  addPoint, applyLink, continueStroke, currentTable, defaultPoints, endStroke, movePoint, newState, pointNear,
  removePoint, setBlack, setWhite, startStroke,
} from "./model.mjs";

const $ = id => document.getElementById(id);
const state = newState();

function say(text) { $("message").textContent = text || ""; }

function update() {
  state.table = currentTable(state);
  for (const r of document.querySelectorAll("input[name=mode]")) r.checked = r.value === state.mode;
  $("curve-controls").classList.toggle("hidden", state.mode !== "curve");
  $("points-controls").classList.toggle("hidden", state.mode !== "points");
  $("freehand-controls").classList.toggle("hidden", state.mode !== "freehand");
  $("gamma-slider").value = state.gamma;
  $("gamma-number").value = (state.gamma / 1000).toFixed(3);
  $("black-slider").value = state.black;
  $("black-number").value = state.black;
  $("white-slider").value = state.white;
  $("white-number").value = state.white;
  $("interp").value = state.interp;
  $("gamma-ini").textContent = profile.iniText(state.table);
  const fragment = "#" + fragmentFor(state);
  if (location.hash !== fragment) history.replaceState(null, "", fragment);
  drawCurve();
  renderPreview();
}

// ---- Curve canvas --------------------------------------------------------

const curveCanvas = $("curve");
const curveCtx = curveCanvas.getContext("2d");
const SCALE = curveCanvas.width / 256;
const toCanvas = (x, y) => [(x + 0.5) * SCALE, (255.5 - y) * SCALE];
function fromEvent(e) {
  // Canvas pixels from the content box, inside the border.
  const r = curveCanvas.getBoundingClientRect();
  const cx = (e.clientX - r.left - curveCanvas.clientLeft) * curveCanvas.width / curveCanvas.clientWidth;
  const cy = (e.clientY - r.top - curveCanvas.clientTop) * curveCanvas.height / curveCanvas.clientHeight;
  const clamp = v => Math.min(255, Math.max(0, Math.round(v)));
  return [clamp(cx / SCALE - 0.5), clamp(255.5 - cy / SCALE)];
}

function drawCurve() {
  const c = curveCtx, w = curveCanvas.width, h = curveCanvas.height;
  c.clearRect(0, 0, w, h);
  // The picture's luma histogram, scaled to its tallest bar.
  const peak = Math.max(1, ...state.histogram);
  c.fillStyle = "#dcdcd6";
  for (let i = 0; i < 256; i++) {
    const bar = state.histogram[i] / peak * h;
    c.fillRect(i * SCALE, h - bar, SCALE, bar);
  }
  c.strokeStyle = "#e6e6e6";
  c.lineWidth = 1;
  for (let g = 32; g < 256; g += 32) {
    c.beginPath(); c.moveTo(g * SCALE, 0); c.lineTo(g * SCALE, h); c.stroke();
    c.beginPath(); c.moveTo(0, h - g * SCALE); c.lineTo(w, h - g * SCALE); c.stroke();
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
}

// Points within ten canvas pixels are under the pointer.
const pointAt = (x, y) => pointNear(state, x, y, 10 / SCALE);

curveCanvas.addEventListener("pointerdown", e => {
  if (e.button !== 0) return;
  curveCanvas.focus();
  curveCanvas.setPointerCapture(e.pointerId);
  const [x, y] = fromEvent(e);
  if (state.mode === "points") {
    let k = pointAt(x, y);
    if (k < 0) k = addPoint(state, x, y);
    if (k < 0) return;
    state.selected = state.dragging = k;
    update();
  } else if (state.mode === "freehand") {
    startStroke(state, x, y);
    update();
  }
});
curveCanvas.addEventListener("pointermove", e => {
  const [x, y] = fromEvent(e);
  if (state.mode === "points" && state.dragging >= 0) {
    movePoint(state, state.dragging, x, y);
    update();
  } else if (state.mode === "freehand" && state.lastFreehand) {
    continueStroke(state, x, y);
    update();
  }
});
curveCanvas.addEventListener("pointerup", () => endStroke(state));
curveCanvas.addEventListener("pointercancel", () => endStroke(state));
curveCanvas.addEventListener("dblclick", e => {
  if (state.mode !== "points") return;
  const [x, y] = fromEvent(e);
  removePoint(state, pointAt(x, y));
  update();
});
curveCanvas.addEventListener("keydown", e => {
  if (state.mode !== "points") return;
  const n = state.points.length;
  if (e.key === "Delete" || e.key === "Backspace") removePoint(state, state.selected);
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
    // Freehand starts from the table as it stands.
    state.mode = r.value;
    state.selected = -1;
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
  const bytes = new Uint8Array(await file.arrayBuffer());
  state.table = profile.table(bytes);
  state.mode = "freehand";
  say("");
  update();
  e.target.value = "";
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

// BT.601 luma weights. Video range puts Y' in 16..235, full range in 0..255.
const KR = 0.299, KB = 0.114, KG = 1 - KR - KB;
const previewCanvas = $("preview");
const previewCtx = previewCanvas.getContext("2d", { willReadFrequently: true });

function analyse() {
  const full = $("full-range").checked;
  const gain = full ? 1 : 219 / 255, offset = full ? 0 : 16;
  const d = state.source.data, n = state.source.width * state.source.height;
  const lumaIndex = new Uint8Array(n), offsets = new Float32Array(3 * n), histogram = new Array(256).fill(0);
  for (let p = 0; p < n; p++) {
    const r = d[4 * p], g = d[4 * p + 1], b = d[4 * p + 2];
    const y = KR * r + KG * g + KB * b;
    const yi = Math.min(255, Math.max(0, Math.round(offset + gain * y)));
    lumaIndex[p] = yi;
    histogram[yi]++;
    // Cb and Cr are kept as they are: only the luma changes.
    offsets[3 * p] = r - y;
    offsets[3 * p + 1] = g - y;
    offsets[3 * p + 2] = b - y;
  }
  Object.assign(state, { lumaIndex, offsets, histogram });
}

function renderPreview() {
  const { source, lumaIndex, offsets } = state;
  if (!source) return;
  const full = $("full-range").checked;
  const gain = full ? 1 : 255 / 219, offset = full ? 0 : 16;
  const back = new Float64Array(256);  // Y' out to luma in RGB units
  for (let i = 0; i < 256; i++) back[i] = (state.table[i] - offset) * gain;
  const w = source.width, h = source.height;
  const out = new ImageData(w, h);
  const s = source.data, o = out.data;
  const edge = Math.round(state.split * w);
  for (let row = 0; row < h; row++) {
    for (let col = 0; col < w; col++) {
      const p = row * w + col, q = 4 * p;
      if (col < edge) {
        o[q] = s[q]; o[q + 1] = s[q + 1]; o[q + 2] = s[q + 2];
      } else {
        const y = back[lumaIndex[p]];
        o[q] = Math.round(y + offsets[3 * p]);  // the clamped array clamps
        o[q + 1] = Math.round(y + offsets[3 * p + 1]);
        o[q + 2] = Math.round(y + offsets[3 * p + 2]);
      }
      o[q + 3] = 255;
    }
  }
  previewCtx.putImageData(out, 0, 0);
  placeDivider();
}

function placeDivider() {
  const divider = $("divider");
  divider.style.left = (state.split * 100) + "%";
  divider.setAttribute("aria-valuenow", String(Math.round(state.split * 100)));
}

function setSource(imageData) {
  state.source = imageData;
  previewCanvas.width = imageData.width;
  previewCanvas.height = imageData.height;
  analyse();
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
  return img;
}

async function openImage(file) {
  try {
    const bitmap = await createImageBitmap(file, { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    const scale = Math.min(1, 640 / bitmap.width, 480 / bitmap.height);
    const w = Math.max(1, Math.round(bitmap.width * scale)), h = Math.max(1, Math.round(bitmap.height * scale));
    const c = new OffscreenCanvas(w, h), x = c.getContext("2d");
    x.drawImage(bitmap, 0, 0, w, h);
    bitmap.close();
    say("");
    setSource(x.getImageData(0, 0, w, h));
  } catch (err) {
    say("Cannot open " + file.name + " as a PNG or JPEG picture.");
  }
}

$("open-image").addEventListener("change", e => { if (e.target.files[0]) openImage(e.target.files[0]); });
$("test-picture").addEventListener("click", () => setSource(testPicture()));
$("full-range").addEventListener("change", () => { analyse(); update(); });

// The divider follows the pointer and the arrow keys.
const box = $("preview-box");
function dividerTo(e) {
  const r = previewCanvas.getBoundingClientRect();
  state.split = Math.min(1, Math.max(0, (e.clientX - r.left - previewCanvas.clientLeft) / previewCanvas.clientWidth));
  renderPreview();
}
box.addEventListener("pointerdown", e => {
  state.movingDivider = true;
  box.setPointerCapture(e.pointerId);
  dividerTo(e);
});
box.addEventListener("pointermove", e => { if (state.movingDivider) dividerTo(e); });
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
  say("");
  applyLink(state, parsed);
}

window.addEventListener("hashchange", () => { applyFragment(); update(); });
applyFragment();
setSource(testPicture());

// For scripts and tests: the page's own computations.
window.gammaEditor = {
  curveTable, pointsTable, parsePoints, iniText: profile.iniText, profile, parseFragment, state,
};
