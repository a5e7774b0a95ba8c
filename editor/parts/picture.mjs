// A picture through the table as the module maps a frame: its luma Y'
// (BT.601) goes through the table and Cb and Cr stay. A change of Y' alone
// moves R, G and B by the same amount, so each pixel takes one shift, which
// depends only on its luma. No DOM: node's tests import this file.
//
// Pixels are RGBA bytes read four at a time as one little-endian 32-bit
// word (R in the low byte), as every platform that runs the page stores them.

// Y' in thousandths, 299 R + 587 G + 114 B, is a whole number: the tables
// below are indexed by it.
export const LUMA_KEYS = 255001;
export const lumaKey = v => 299 * (v & 255) + 587 * ((v >>> 8) & 255) + 114 * ((v >>> 16) & 255);

// Video range puts Y' in 16..235, full range in 0..255. Each with one
// rounding from whole numbers.
const scaled = (k, full) => (full ? k / 1000 : 16 + 219 * k / 255000);
const unscaled = (y, full) => (full ? y : (y - 16) * 255 / 219);

// For each luma key, the table's input: Y' rounded, in the range.
export function lumaInputs(full) {
  const inputs = new Uint8Array(LUMA_KEYS);
  for (let k = 0; k < LUMA_KEYS; k++) inputs[k] = Math.round(scaled(k, full));
  return inputs;
}

// For each luma key, what R, G and B gain when its Y' goes through the
// table: the mapped Y' back in RGB units, less the luma, rounded.
export function lumaShifts(table, inputs, full) {
  const back = Float64Array.from(table, y => unscaled(y, full));
  const shifts = new Int16Array(LUMA_KEYS);
  for (let k = 0; k < LUMA_KEYS; k++) shifts[k] = Math.round(back[inputs[k]] - k / 1000);
  return shifts;
}

// The 256 counts of the table's inputs over a picture's pixels (Uint32Array).
export function lumaHistogram(pixels, inputs) {
  const counts = new Float64Array(256);
  for (let p = 0; p < pixels.length; p++) counts[inputs[lumaKey(pixels[p])]]++;
  return Array.from(counts);
}

// Each pixel's Y', the table's input, as bytes.
export function pictureLuma(pixels, inputs) {
  const luma = new Uint8Array(pixels.length);
  for (let p = 0; p < pixels.length; p++) luma[p] = inputs[lumaKey(pixels[p])];
  return luma;
}

const clamp = v => (v < 0 ? 0 : v > 255 ? 255 : v);

// Columns from..to of each row of width pixels: mapped by the shifts from
// src into dst, opaque.
export function mapColumns(src, dst, width, from, to, shifts) {
  for (let row = 0; row < src.length; row += width) {
    for (let p = row + from, end = row + to; p < end; p++) {
      const v = src[p], d = shifts[lumaKey(v)];
      dst[p] = (clamp((v & 255) + d) | (clamp(((v >>> 8) & 255) + d) << 8) |
        (clamp(((v >>> 16) & 255) + d) << 16) | 0xff000000) >>> 0;
    }
  }
}

// Columns from..to of each row copied as they are, opaque.
export function copyColumns(src, dst, width, from, to) {
  for (let row = 0; row < src.length; row += width)
    for (let p = row + from, end = row + to; p < end; p++) dst[p] = (src[p] | 0xff000000) >>> 0;
}

// The width and height a PNG or JPEG file's header states, from its first
// bytes, or null: what to tell the user when the browser will not decode
// a picture (one far larger than it takes, say).
export function pictureSize(bytes) {
  const be16 = i => (bytes[i] << 8) | bytes[i + 1];
  const be32 = i => be16(i) * 65536 + be16(i + 2);
  const png = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (bytes.length >= 24 && png.every((b, i) => bytes[i] === b) &&
      String.fromCharCode(...bytes.slice(12, 16)) === "IHDR")
    return { format: "PNG", width: be32(16), height: be32(20) };
  if (bytes.length < 4 || bytes[0] !== 0xff || bytes[1] !== 0xd8) return null;
  // JPEG: markers from the start; a frame header (SOF0 to SOF15, but not
  // DHT, JPG or DAC) holds the size.
  for (let i = 2; i + 9 <= bytes.length;) {
    if (bytes[i] !== 0xff) return null;
    const marker = bytes[i + 1];
    if (marker === 0xff) { ++i; continue; }
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc)
      return { format: "JPEG", width: be16(i + 7), height: be16(i + 5) };
    if (marker === 0xd9 || marker === 0xda) return null;
    i += 2 + be16(i + 2);
  }
  return null;
}
