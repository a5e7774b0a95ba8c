// What a colourist reads off a picture besides the picture: how much of
// its luma the table clips, a luma waveform, marks where it clips. No DOM:
// node's tests import this file.

// The levels a player shows as plain black and plain white: outside 16..235
// in video range, 0 and 255 themselves in full range.
export const clipLimits = full => (full ? { low: 0, high: 255 } : { low: 16, high: 235 });
const isLow = (v, full) => (full ? v === 0 : v < 16);
const isHigh = (v, full) => (full ? v === 255 : v > 235);

// Of a histogram of Y' (the table's inputs), the counts that lie at the
// bottom and the top, before the table and after it.
export function clippingCounts(counts, table, full) {
  const c = { total: 0, belowBefore: 0, aboveBefore: 0, belowAfter: 0, aboveAfter: 0 };
  for (let v = 0; v < 256; v++) {
    const n = counts[v];
    c.total += n;
    if (isLow(v, full)) c.belowBefore += n;
    if (isHigh(v, full)) c.aboveBefore += n;
    if (isLow(table[v], full)) c.belowAfter += n;
    if (isHigh(table[v], full)) c.aboveAfter += n;
  }
  return c;
}

// A share as C's "%.1f" prints it: the nearest tenth of its exact value,
// an exact half to even. A double lies exactly halfway between tenths only
// at an odd number of quarters (0.25, 0.75, ...), where toFixed goes up.
export function tenths(share) {
  const quarters = share * 4;
  if (!Number.isInteger(quarters) || Math.abs(quarters % 2) !== 1) return share.toFixed(1);
  const down = Math.floor(share * 10);
  return ((down % 2 === 0 ? down : down + 1) / 10).toFixed(1);
}

// The shares in gammahost preview's words; "" with no samples.
export function describeClipping(c, full) {
  if (!c.total) return "";
  const p = n => tenths(100 * n / c.total) + " %";
  const [low, high] = full ? ["at 0", "at 255"] : ["below 16", "above 235"];
  return `After the table ${p(c.belowAfter)} of the luma lies ${low} and ${p(c.aboveAfter)} ${high} ` +
    `(${p(c.belowBefore)} and ${p(c.aboveBefore)} before), which a player shows as plain black and plain white.`;
}

// The waveform column of each of width picture columns, cols of them.
export function columnsOf(width, cols) {
  return Int32Array.from({ length: width }, (_, x) => Math.floor(x * cols / width));
}

// A waveform: for each of cols columns of the picture, the counts of its
// Y' (cols x 256, column by column), over every step-th row of a frame in
// its planes (planes.mjs).
export function frameWaveform(frame, cols, step = 1) {
  const { width, height, y, yStride } = frame, counts = new Uint32Array(cols * 256), at = columnsOf(width, cols);
  for (let x = 0; x < width; x++) at[x] *= 256;
  for (let row = 0; row < height; row += step) {
    const p = row * yStride;
    for (let x = 0; x < width; x++) counts[at[x] + y[p + x]]++;
  }
  return { cols, rows: Math.ceil(height / step), counts };
}

// The same of a picture's Y' given pixel by pixel (width x height bytes).
export function lumaWaveform(luma, width, height, cols) {
  return frameWaveform({ width, height, y: luma, yStride: width }, cols, 1);
}

// A waveform through the table: each count moves to its mapped level.
export function mappedWaveform(wave, table) {
  const counts = new Uint32Array(wave.counts.length);
  for (let base = 0; base < counts.length; base += 256)
    for (let v = 0; v < 256; v++) counts[base + table[v]] += wave.counts[base + v];
  return { cols: wave.cols, rows: wave.rows, counts };
}

// The histogram of the table's outputs, from that of its inputs.
export function mappedHistogram(counts, table) {
  const out = new Array(256).fill(0);
  for (let v = 0; v < 256; v++) out[table[v]] += counts[v];
  return out;
}

// Marks, as RGBA words: red stripes where the luma is at the top, blue
// ones at the bottom, the picture between them.
export const HIGH_MARK = 0xff2020ff >>> 0, LOW_MARK = 0xffff6020 >>> 0;
export const onStripe = (x, y) => ((x + y) & 7) < 4;

// Columns from..to of each row (width wide) of dst marked where the Y' that
// the pixel shows, luma through table, is at the bottom or the top.
export function markClipping(dst, luma, width, from, to, table, full) {
  const mark = new Uint32Array(256);
  for (let v = 0; v < 256; v++) mark[v] = isHigh(table[v], full) ? HIGH_MARK : isLow(table[v], full) ? LOW_MARK : 0;
  for (let row = 0, y = 0; row < luma.length; row += width, y++)
    for (let x = from; x < to; x++) {
      const m = mark[luma[row + x]];
      if (m && onStripe(x, y)) dst[row + x] = m;
    }
}
