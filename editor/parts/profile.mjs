// The profile: gamma.ini as the plug-in writes and reads it. No DOM: node's
// tests import this file.

// The text the plug-in reads: section [Gamma], one "i=value" line a entry, CRLF.
export function iniText(table) {
  let s = "[Gamma]\r\n";
  for (let i = 0; i < 256; i++) s += i + "=" + table[i] + "\r\n";
  return s;
}

// lookup and table below read the file as the plug-in's native build does,
// and that reads as the Windows API does: BOMs for UTF-8 and UTF-16, lines
// ending at runs of CR and LF, names trimmed and compared ASCII
// case-insensitively, the first matching section only and the first
// matching key in it, no comments, NUL ending a name or value, matching
// quotes removed, the first 29 characters of a value, and the number read
// with an optional sign and a 0x/0o/0b prefix, wrapped modulo 2^32. lookup
// returns an unsigned 32-bit value.
const isSpace = c => (c >= 0x09 && c <= 0x0d) || c === 0x1a || c === 0x20;
const lower = c => (c >= 0x41 && c <= 0x5a ? c + 32 : c);
const units = bytes => {
  if (bytes.length >= 3 && bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf)
    return bytes.subarray(3);
  const le = bytes[0] === 0xff && bytes[1] === 0xfe, be = bytes[0] === 0xfe && bytes[1] === 0xff;
  if (bytes.length >= 2 && (le || be)) {
    const n = (bytes.length - 2) >> 1, u = new Uint16Array(n);
    for (let i = 0; i < n; i++) {
      const a = bytes[2 + 2 * i], b = bytes[3 + 2 * i];
      u[i] = le ? a | (b << 8) : (a << 8) | b;
    }
    return u;
  }
  return bytes;
};
const trimmedName = s => {
  const codes = Array.from(s, ch => ch.charCodeAt(0) & 0xff);
  let b = 0, e = codes.length;
  while (b < e && isSpace(codes[b])) b++;
  while (e > b && isSpace(codes[e - 1])) e--;
  return codes.slice(b, e);
};
const sameName = (u, b, e, name) => {
  if (e - b < name.length) return false;
  for (let i = 0; i < name.length; i++) {
    const c = u[b + i];
    if (c === 0 || lower(c) !== lower(name[i])) return false;
  }
  return b + name.length === e || u[b + name.length] === 0;
};
const parseNumber = (u, b, n) => {
  let i = 0;
  while (i < n && u[b + i] <= 0x20) i++;
  let negative = false;
  if (i < n && (u[b + i] === 0x2b || u[b + i] === 0x2d)) negative = u[b + i++] === 0x2d;
  let base = 10;
  if (n - i >= 2 && u[b + i] === 0x30) {
    const c = u[b + i + 1];
    base = c === 0x62 ? 2 : c === 0x6f ? 8 : c === 0x78 ? 16 : 10;
    if (base !== 10) i += 2;
  }
  let total = 0;
  for (; i < n; i++) {
    const c = u[b + i];
    let digit = 99;
    if (c >= 0x30 && c <= 0x39) digit = c - 0x30;
    else if (c >= 0x41 && c <= 0x5a) digit = c - 0x41 + 10;
    else if (c >= 0x61 && c <= 0x7a) digit = c - 0x61 + 10;
    if (digit >= base) break;
    total = (Math.imul(total, base) + digit) >>> 0;
  }
  return negative ? (0 - total) >>> 0 : total;
};
const valueOf = (u, b, e, fallback) => {
  let end = b;
  while (end < e && u[end] !== 0) end++;
  let length = end - b, quoted = false;
  if (length >= 2 && (u[b] === 0x22 || u[b] === 0x27) && u[end - 1] === u[b]) {
    quoted = true;
    b++;
    length--;
  }
  // Read into 30 characters with the terminator: a quoted value that fits
  // loses its closing quote, a longer one keeps its first 29 characters.
  const room = 30;
  let kept = Math.min(length, room - 1);
  if (quoted && length <= room) kept--;
  if (kept === 0) return fallback >>> 0;
  return parseNumber(u, b, kept);
};
// The key lines of the first section named section, in order: visit(start,
// keyEnd, equals, end) for each until it returns true. Whether that
// section is there.
const forEachKeyLine = (u, section, visit) => {
  const n = u.length;
  let inSection = section.length === 0;  // keys before any header
  let found = inSection;
  let pos = 0;
  while (pos < n) {
    let start = pos;
    while (pos < n && u[pos] !== 0x0a && u[pos] !== 0x0d) pos++;
    let end = pos;
    while (pos < n && (u[pos] === 0x0a || u[pos] === 0x0d)) pos++;
    while (start < end && isSpace(u[start])) start++;
    while (end > start && isSpace(u[end - 1])) end--;
    if (start === end) continue;
    if (u[start] === 0x5b) {
      let close = end - 1;
      while (close > start && u[close] !== 0x5d) close--;
      if (close > start) {  // else the line is read as a key
        if (inSection) return true;
        let b = start + 1, e = close;
        while (b < e && isSpace(u[b])) b++;
        while (e > b && isSpace(u[e - 1])) e--;
        inSection = sameName(u, b, e, section);
        found ||= inSection;
        continue;
      }
    }
    if (!inSection) continue;
    let equals = start;
    while (equals < end && u[equals] !== 0x3d) equals++;
    let keyEnd = equals;
    while (keyEnd > start && isSpace(u[keyEnd - 1])) keyEnd--;
    if (visit(start, keyEnd, equals, end)) return true;
  }
  return found;
};
// A key line's value, or fallback for a key without one.
const lineValue = (u, equals, end, fallback) => {
  if (equals === end) return fallback >>> 0;
  let valueStart = equals + 1;
  while (valueStart < end && isSpace(u[valueStart])) valueStart++;
  return valueOf(u, valueStart, end, fallback);
};
const lookupUnits = (u, section, key, fallback) => {
  let value = fallback >>> 0;
  forEachKeyLine(u, section, (start, keyEnd, equals, end) => {
    if (!sameName(u, start, keyEnd, key)) return false;
    value = lineValue(u, equals, end, fallback);
    return true;
  });
  return value;
};
// The entry a key line names, 0 to 255, as a look-up of its decimal name
// would match it (up to a NUL); else -1.
const entryOf = (u, start, keyEnd) => {
  let end = start;
  while (end < keyEnd && u[end] !== 0) end++;
  const length = end - start;
  if (length < 1 || length > 3 || (length > 1 && u[start] === 0x30)) return -1;
  let v = 0;
  for (let i = start; i < end; i++) {
    if (u[i] < 0x30 || u[i] > 0x39) return -1;
    v = v * 10 + u[i] - 0x30;
  }
  return v <= 255 ? v : -1;
};
// bytes: Uint8Array of the whole file; section, key: strings.
export const lookup = (bytes, section, key, fallback) => {
  const k = trimmedName(key);
  if (k.length === 0) return fallback >>> 0;
  return lookupUnits(units(bytes), trimmedName(section), k, fallback);
};
// The table the plug-in loads from these bytes, in one pass however long
// the file: the low 8 bits of each key's value, the identity where a key
// is missing. With it, how many of the 256 keys the file gives, and
// whether it has the section at all.
export const loadTable = bytes => {
  const u = units(bytes), out = new Uint8Array(256), seen = new Uint8Array(256);
  for (let i = 0; i < 256; i++) out[i] = i;
  let keys = 0;
  const section = forEachKeyLine(u, trimmedName("Gamma"), (start, keyEnd, equals, end) => {
    const i = entryOf(u, start, keyEnd);
    if (i < 0 || seen[i]) return false;
    seen[i] = 1;
    out[i] = lineValue(u, equals, end, i) & 0xff;
    return ++keys === 256;
  });
  return { table: out, keys, section };
};
export const table = bytes => loadTable(bytes).table;

// Whether the file has a section of this name: a host's settings file has
// [GammaFilter].
export const hasSection = (bytes, name) => forEachKeyLine(units(bytes), trimmedName(name), () => true);
