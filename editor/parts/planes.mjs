// A clip's frame in its decoder's own planes: Y' through the table, as the
// module maps it, and then Y'CbCr to RGB once, as gammahost preview shows
// a frame. Mapping Y' before the conversion keeps the colours that RGB
// would have clipped, and the picture follows preview's even where the
// browser's own conversion would round or clip otherwise. No DOM: node's
// tests import this file.
//
// A frame: { width, height, y, u, v, yStride, cStride, shiftX, shiftY },
// the planes 8-bit Uint8Arrays, Cb and Cr subsampled by 2^shiftX across
// and 2^shiftY down.

// Decoder formats of 8-bit planes, and their chroma subsampling.
export const PLANAR_FORMATS = { I420: [1, 1], I420A: [1, 1], I422: [1, 0], I444: [0, 0], I444A: [0, 0] };

export const IDENTITY = Uint8Array.from({ length: 256 }, (_, i) => i);

// Fixed point with 16 fraction bits: a sum of table entries shifted down
// is the value, rounded as the entries say, offset into CLAMP.
const ONE = 65536;
const CLAMP_BIAS = 1024;
function clampTable() {
  return Uint8Array.from({ length: 2 * CLAMP_BIAS + 256 }, (_, i) => Math.min(255, Math.max(0, i - CLAMP_BIAS)));
}
const CLAMP = clampTable();

// The terms of BT.601 Y'CbCr to R'G'B' for each 8-bit value, video range
// (Y' 16..235, Cb and Cr 16..240) or full. Their sum is rounded once, as
// preview's ffmpeg converts 4:4:4; subsampled chroma it converts on a fast
// path that shares one Cb, Cr pair among the pixels it covers and takes
// each term down to a whole number before it adds them, and so does this
// (measured against its pictures: within 1, a mean of 0.001).
export function conversion(full, subsampled) {
  const yScale = full ? 1 : 255 / 219, yZero = full ? 0 : 16, cScale = full ? 1 : 255 / 224;
  const whole = subsampled ? t => Math.floor(t + 1e-9) * ONE : t => Math.round(t * ONE);
  const at = f => Int32Array.from({ length: 256 }, (_, v) => whole(f(v)));
  const y = at(v => (v - yZero) * yScale);
  for (let v = 0; v < 256; v++) y[v] += (CLAMP_BIAS * ONE) + (subsampled ? 0 : ONE / 2);
  return {
    y,
    rv: at(v => 1.402 * (v - 128) * cScale),
    gu: at(v => -0.344136 * (v - 128) * cScale),
    gv: at(v => -0.714136 * (v - 128) * cScale),
    bu: at(v => 1.772 * (v - 128) * cScale),
  };
}

// Which of the frame's columns and rows each one shown is: all of them at
// its own size, else the nearest to each shown pixel's centre, so that
// every pixel shown is one of the frame's.
export function sampling(frame, width, height) {
  const pick = (n, of) => Int32Array.from({ length: n }, (_, i) => Math.min(of - 1, Math.floor((i + 0.5) * of / n)));
  return { width, height, cols: pick(width, frame.width), rows: pick(height, frame.height) };
}

// Columns from..to of each row shown (at, from sampling) into dst, RGBA
// words: each pixel's Y' through lut, then converted by conv, opaque.
export function convertColumns(frame, at, lut, conv, dst, from, to) {
  const { y, u, v, yStride, cStride, shiftX, shiftY } = frame;
  const { width, height, cols, rows } = at, { rv, gu, gv, bu } = conv;
  const ty = new Int32Array(256);
  for (let i = 0; i < 256; i++) ty[i] = conv.y[lut[i]];
  for (let r = 0; r < height; r++) {
    const yRow = rows[r] * yStride, cRow = (rows[r] >> shiftY) * cStride, out = r * width;
    for (let x = from; x < to; x++) {
      const col = cols[x], l = ty[y[yRow + col]], c = cRow + (col >> shiftX), cb = u[c], cr = v[c];
      dst[out + x] = CLAMP[(l + rv[cr]) >> 16] | (CLAMP[(l + gu[cb] + gv[cr]) >> 16] << 8) |
        (CLAMP[(l + bu[cb]) >> 16] << 16) | 0xff000000;
    }
  }
}

// The Y' of each pixel shown (at, from sampling), as bytes.
export function sampledLuma(frame, at) {
  const { y, yStride } = frame, { width, height, cols, rows } = at, luma = new Uint8Array(width * height);
  for (let r = 0; r < height; r++)
    for (let x = 0, row = rows[r] * yStride, out = r * width; x < width; x++) luma[out + x] = y[row + cols[x]];
  return luma;
}

// The 256 counts of the frame's Y', the table's inputs, over every
// step-th row.
export function planeHistogram(frame, step = 1) {
  const counts = new Uint32Array(256), { width, height, y, yStride } = frame;
  for (let row = 0; row < height; row += step)
    for (let p = row * yStride, end = p + width; p < end; p++) counts[y[p]]++;
  return Array.from(counts);
}

// The frame's planes from a buffer that holds them as layout (the offset
// and stride of each, in the decoder's order) says.
export function framePlanes(buffer, layout, width, height, [shiftX, shiftY]) {
  const plane = (k, rows) => new Uint8Array(buffer.buffer, buffer.byteOffset + layout[k].offset,
    layout[k].stride * (rows - 1) + (k ? (width + (1 << shiftX) - 1) >> shiftX : width));
  const chromaRows = (height + (1 << shiftY) - 1) >> shiftY;
  return {
    width, height, shiftX, shiftY, yStride: layout[0].stride, cStride: layout[1].stride,
    y: plane(0, height), u: plane(1, chromaRows), v: plane(2, chromaRows),
  };
}

// The frame cut across into n bands of the rows shown, each with its own
// copy of the plane rows it reads (from a row where the chroma's starts)
// and its part of the sampling: converted apart, they make the whole.
// reuse[k], where given, holds buffers of band k's planes from before
// ({ y, u, v }) to copy into, where they are large enough.
export function bands(frame, at, n, reuse = []) {
  const out = [], { width, cols, rows } = at;
  const copy = (plane, from, to, old) => {
    const into = old && old.byteLength >= to - from ? new Uint8Array(old, 0, to - from) : new Uint8Array(to - from);
    into.set(plane.subarray(from, to));
    return into;
  };
  for (let k = 0; k < n; k++) {
    const r0 = Math.floor(k * at.height / n), r1 = Math.floor((k + 1) * at.height / n);
    if (r0 === r1) continue;
    const chroma0 = rows[r0] >> frame.shiftY, chroma1 = (rows[r1 - 1] >> frame.shiftY) + 1, y0 = chroma0 << frame.shiftY;
    const y1 = Math.min(frame.height, chroma1 << frame.shiftY), old = reuse[out.length] || {};
    const chroma = (plane, buffer) => copy(plane, chroma0 * frame.cStride, Math.min(plane.length, chroma1 * frame.cStride), buffer);
    out.push({
      r0,
      frame: {
        ...frame, height: y1 - y0, buffer: undefined,
        y: copy(frame.y, y0 * frame.yStride, Math.min(frame.y.length, y1 * frame.yStride), old.y),
        u: chroma(frame.u, old.u), v: chroma(frame.v, old.v),
      },
      at: { width, height: r1 - r0, cols, rows: rows.slice(r0, r1).map(r => r - y0) },
    });
  }
  return out;
}

// A worker's handler: a band converted, before the edge through the first
// table and after it through the second, into RGBA words (in pixels where
// that fits). The words and the band's planes go back, to serve again.
function serveBands() {
  onmessage = ({ data: { band, at, luts, conv, edge, pixels } }) => {
    const size = at.width * at.height;
    const words = pixels && pixels.length === size ? pixels : new Uint32Array(size);
    convertColumns(band, at, luts[0], conv, words, 0, edge);
    convertColumns(band, at, luts[1], conv, words, edge, at.width);
    const { y, u, v } = band;
    postMessage({ pixels: words, y: y.buffer, u: u.buffer, v: v.buffer }, [words.buffer, y.buffer, u.buffer, v.buffer]);
  };
}

// The script of a worker that converts bands: the same code as here.
export function converterSource() {
  return `"use strict";\nconst CLAMP_BIAS = ${CLAMP_BIAS};\nconst CLAMP = (${clampTable})();\n${convertColumns}\n(${serveBands})();\n`;
}
