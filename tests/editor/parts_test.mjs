// The table editor's parts that need no page, in node alone: the same
// shared cases as the native tests where they test the same thing.
import assert from "node:assert/strict";
import { test } from "node:test";

import { pointsTable, parsePoints } from "../../editor/parts/tables.mjs";
import { hasSection, iniText, loadTable, lookup, table as loadedTable } from "../../editor/parts/profile.mjs";
import { fragmentFor, parseFragment, scaledDecimal, shortened } from "../../editor/parts/links.mjs";
import {
  addPoint, applyLink, continueStroke, currentTable, fitCurve, fitPoints, movePoint, newHistory, newState, record, redo,
  removePoint, startStroke, switchMode, typePoint, undo,
} from "../../editor/parts/model.mjs";
import { describeLevels, percentile, sampledFrames, suggestLevels } from "../../editor/parts/levels.mjs";
import {
  HIGH_MARK, LOW_MARK, clippingCounts, describeClipping, frameWaveform, mappedHistogram, mappedWaveform, markClipping,
  onStripe, tenths,
} from "../../editor/parts/scopes.mjs";
import { copyColumns, lumaHistogram, lumaInputs, lumaShifts, mapColumns, pictureSize } from "../../editor/parts/picture.mjs";
import { curveTable, intoVideoRange } from "../../editor/parts/tables.mjs";
import { IDENTITY, bands, conversion, converterSource, convertColumns, planeHistogram, sampling } from "../../editor/parts/planes.mjs";
import { runInNewContext } from "node:vm";
import { keyPointCases, levelsCases, mappedExactly, profileCases, settingValueCases } from "./helpers.mjs";

test("key-point tables and refusals equal the shared cases", () => {
  const cases = keyPointCases();
  assert.ok(cases.length > 0);
  for (const c of cases) {
    if (c.error) assert.throws(() => pointsTable(parsePoints(c.points), c.interp), new RegExp(c.error), c.name);
    else assert.deepEqual(Array.from(pointsTable(parsePoints(c.points), c.interp)), c.table, c.name);
  }
});

test("the gamma.ini reader gives the native reader's value for every shared case", () => {
  const cases = profileCases();
  assert.ok(cases.length > 0);
  assert.deepEqual(Object.fromEntries(cases.map(c => [c.name, lookup(Uint8Array.from(c.bytes), "Gamma", c.key, 7)])),
    Object.fromEntries(cases.map(c => [c.name, c.want])));
});

test("percentiles and suggested levels equal the shared cases of gammahost levels", () => {
  const cases = levelsCases();
  assert.ok(cases.percentile.length >= 10 && cases.suggest.length >= 10);
  for (const c of cases.percentile)
    assert.ok(Math.abs(percentile(c.counts, c.percent) - c.value) <= 1e-9, `${c.name}: ${percentile(c.counts, c.percent)}`);
  for (const c of cases.suggest) {
    const s = suggestLevels(c.counts, c.clip);
    assert.deepEqual([s.black, s.white, s.gamma], [c.black, c.white, c.gamma], c.name);
    if (c.note) assert.ok(s.note.includes(c.note), `${c.name}: "${s.note}"`);
    else assert.equal(s.note, "", c.name);
  }
});

test("a suggestion's sentence names the percentiles it used and what they gave", () => {
  const counts = new Array(256).fill(0);
  counts[16] = 1; counts[60] = 98; counts[235] = 1;
  assert.equal(describeLevels(suggestLevels(counts, 0.1), 0.1),
    "Black 20 and White 218 from the 0.1 % and 99.9 % percentiles of the picture's luma (20.4 and 217.7); " +
    "Gamma 2.307 puts its median, 60, at mid-grey.");
  assert.match(describeLevels(suggestLevels(counts, 1), 1), /the 1 % and 99 % percentiles.* \(the median lies at or below black/);
  assert.match(describeLevels(suggestLevels(counts, 0.123456), 0.123456), /the 0.123456 % and 99.8765 % percentiles/);
});

// RGBA words as the page reads them, R in the low byte.
const word = ([r, g, b]) => (r | (g << 8) | (b << 16) | 0xff000000) >>> 0;
const rgb = w => [w & 255, (w >>> 8) & 255, (w >>> 16) & 255];

test("a picture's pixels go through the table by their luma alone, rounded once", () => {
  const pixels = [[0, 0, 0], [255, 255, 255], [16, 16, 16], [200, 90, 60], [60, 140, 200], [1, 254, 3], [255, 0, 0], [0, 0, 255]];
  for (let n = 0; n < 3000; n++) pixels.push([(n * 97) % 256, (n * 61 + 7) % 256, (n * 13 + 200) % 256]);
  // Lumas 28.5 and 14.5: in full range Y' lies halfway between two levels.
  pixels.push([0, 0, 250], [0, 8, 86]);
  const src = Uint32Array.from(pixels, word);
  for (const [name, table, full] of [
    ["video range, gamma 1.6 and levels 16 to 235", curveTable(1600, 16, 235), false],
    ["full range, gamma 0.5", curveTable(500, 0, 255), true],
    ["video range, the identity", Uint8Array.from({ length: 256 }, (_, i) => i), false],
    ["full range, inverted", Uint8Array.from({ length: 256 }, (_, i) => 255 - i), true],
  ]) {
    const dst = new Uint32Array(src.length);
    const inputs = lumaInputs(full);
    mapColumns(src, dst, src.length, 0, src.length, lumaShifts(table, inputs, full));
    const wrong = pixels.filter((p, n) => rgb(dst[n]).join() !== mappedExactly(p, table, full).join()).slice(0, 3);
    assert.deepEqual(wrong, [], name);
    assert.ok(dst.every(v => v >>> 24 === 255), name + ": opaque");
  }
});

test("only the columns asked for are mapped or copied, in every row", () => {
  const width = 4, src = Uint32Array.from({ length: 12 }, (_, n) => word([n * 20, n * 20, n * 20]) & 0x00ffffff);
  const black = new Uint8Array(256);
  const dst = new Uint32Array(12);
  mapColumns(src, dst, width, 2, 4, lumaShifts(black, lumaInputs(true), true));
  copyColumns(src, dst, width, 0, 1);
  const grey = v => word([v, v, v]);
  assert.deepEqual(Array.from(dst), [grey(0), 0, grey(0), grey(0), grey(80), 0, grey(0), grey(0), grey(160), 0, grey(0), grey(0)]);
});

test("the histogram counts each pixel's Y' in the range the page reads", () => {
  const greys = Uint32Array.from([0, 1, 128, 255, 255], v => word([v, v, v]));
  const bins = counts => Object.fromEntries(counts.flatMap((c, v) => (c ? [[v, c]] : [])));
  assert.deepEqual(bins(lumaHistogram(greys, lumaInputs(true))), { 0: 1, 1: 1, 128: 1, 255: 2 });
  assert.deepEqual(bins(lumaHistogram(greys, lumaInputs(false))), { 16: 1, 17: 1, 126: 1, 235: 2 });
  // Red's luma is 76.245: 76 in full range, 16 + 65.48 in video range.
  assert.deepEqual(bins(lumaHistogram(Uint32Array.of(word([255, 0, 0])), lumaInputs(false))), { 81: 1 });
});

test("a typed key point is checked as a link's points are, and refused ones change nothing", () => {
  const four = () => [[0, 0], [64, 80], [192, 224], [255, 255]];
  for (const [input, output, want] of [
    ["100", "90", [[0, 0], [100, 90], [192, 224], [255, 255]]],
    [" 65 ", "0", [[0, 0], [65, 0], [192, 224], [255, 255]]],
    ["191", "255", [[0, 0], [191, 255], [192, 224], [255, 255]]],
    ["0", "80", /not strictly increasing: 0\/80 after 0\/0/],
    ["192", "80", /not strictly increasing: 192\/224 after 192\/80/],
    ["100", "256", /point 100\/256 out of range/],
    ["100", "-1", /point 100\/-1 out of range/],
    ["1.5", "80", /bad point "1.5\/80"/],
    ["", "80", /bad point "\/80"/],
    ["100 120", "80", /bad point/],
  ]) {
    const s = newState();
    s.points = four();
    const why = typePoint(s, 1, input, output);
    if (Array.isArray(want)) {
      assert.equal(why, "", input + "/" + output);
      assert.deepEqual(s.points, want, input + "/" + output);
    } else {
      assert.match(why, want, input + "/" + output);
      assert.deepEqual(s.points, four(), input + "/" + output + " leaves the points");
    }
  }
});

test("a table written as gamma.ini reads back to itself", () => {
  const table = Uint8Array.from({ length: 256 }, (_, i) => (i * 181 + 7) % 256);
  assert.deepEqual(loadedTable(Buffer.from(iniText(table), "latin1")), table);
});

// The table as 256 look-ups, one a key, as the plug-in reads it.
const keyByKey = bytes => Uint8Array.from({ length: 256 }, (_, i) => lookup(bytes, "Gamma", String(i), i) & 0xff);

test("the one-pass table equals the look-up of each key", () => {
  const files = [
    ...profileCases().map(c => Uint8Array.from(c.bytes)),
    // Keys that name no entry, or one only up to a NUL; a second section;
    // a header that does not close; keys before any header; UTF-16.
    "[Gamma]\n007=1\n256=2\n-1=3\n+4=4\n 5 =6\n5=9\n6\0junk=7\n7\0=8\n8=\n[Gamma]\n9=1\n",
    "1=5\n[ gamma ]\n2=5\n[Gamma\n3=5\n[other]\n4=5\n",
    "[x]\n[Gamma]\n\n\r\r\n 10 = 0x20 \r\n11='12'\r\n12=\"0b11\"\n13 = -1\n[Gamma]\n14=1\n",
    "\ufeff[GAMMA]\r\n0=300\r\n255=0\r\n",
  ].map(f => (typeof f === "string" ? Buffer.from(f, "latin1") : f));
  const utf16 = text => Uint8Array.from([0xff, 0xfe, ...Array.from(text, c => [c.charCodeAt(0), 0]).flat()]);
  files.push(utf16("[Gamma]\r\n3=200\r\n4=0x10\r\n"));
  // Small random files over the characters the reader cares about.
  let seed = 12345;
  const random = n => { seed = (Math.imul(seed, 1103515245) + 12345) >>> 0; return (seed >>> 8) % n; };
  const pieces = ["[Gamma]", "[gamma ]", "[x]", "[", "]", "\r\n", "\n", "=", " ", "\0", "0", "1", "2", "5", "25", "255",
    "0x", "'", "\"", "-", "9"];
  for (let f = 0; f < 300; f++) {
    let text = "";
    for (let k = 0, n = 5 + random(60); k < n; k++) text += pieces[random(pieces.length)];
    files.push(Buffer.from(text, "latin1"));
  }
  for (const [n, bytes] of files.entries())
    assert.deepEqual(loadTable(bytes).table, keyByKey(bytes), `file ${n}: ${JSON.stringify(Buffer.from(bytes).toString("latin1"))}`);
});

test("the loaded table says how many keys the file gives and whether it has the section", () => {
  const cases = [
    ["[Gamma]\r\n0=1\r\n1=2\r\n1=5\r\n", 2, true],
    ["[Gamma]\r\n5=\r\n", 1, true],
    ["[Gamma]\r\n", 0, true],
    ["[GammaFilter]\r\nGamma=1300\r\nBlackLevel=16\r\n", 0, false],
    ["\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 0, false],
    [iniText(Uint8Array.from({ length: 256 }, (_, i) => 255 - i)), 256, true],
  ];
  for (const [text, keys, section] of cases) {
    const got = loadTable(Buffer.from(text, "latin1"));
    assert.deepEqual([got.keys, got.section], [keys, section], JSON.stringify(text));
  }
  assert.equal(hasSection(Buffer.from(cases[3][0]), "GammaFilter"), true);
  assert.equal(hasSection(Buffer.from(cases[0][0]), "GammaFilter"), false);
});

// A link opened on a fresh page: the state it gives, as the link the page
// then shows.
function shownLink(fragment) {
  const s = newState();
  applyLink(s, parseFragment(fragment));
  return fragmentFor(s);
}

test("links read back to the link the page shows", () => {
  const table = Array.from({ length: 256 }, (_, i) => (i * 97 + 13) % 256);
  const hex = table.map(v => v.toString(16).padStart(2, "0")).join("");
  for (const [fragment, shown] of [
    ["#gamma=1.6&black=16&white=235", "gamma=1.6&black=16&white=235"],
    ["#gamma=0&black=0&white=255", "gamma=0.0&black=0&white=255"],
    ["#gamma=1.005&black=0&white=255", "gamma=1.005&black=0&white=255"],
    ["#gamma=0.007", "gamma=0.007&black=0&white=255"],
    ["#gamma=3.000&black=254", "gamma=3.0&black=254&white=255"],
    // The settings file's form, as levels prints it: the stored thousandths.
    ["#gamma=1600&black=16&white=235", "gamma=1.6&black=16&white=235"],
    ["#gamma=1092", "gamma=1.092&black=0&white=255"],
    ["#gamma=1000", "gamma=1.0&black=0&white=255"],
    ["#gamma=1.3000&black=16.0", "gamma=1.3&black=16&white=255"],
    // Black first, as a host sets them: the white level then yields.
    ["#black=200&white=100", "gamma=1.3&black=200&white=201"],
    ["#white=0", "gamma=1.3&black=0&white=1"],
    ["#points=0/0,64/80,255/255&interp=natural", "points=0/0,64/80,255/255&interp=natural"],
    ["#points=0/0 255/255", "points=0/0,255/255&interp=pchip"],
    ["#table=" + hex, "table=" + hex],
    ["#table=" + hex.toUpperCase(), "table=" + hex],
  ]) assert.equal(shownLink(fragment), shown, fragment);
});

test("links that set nothing, and links refused with their reason", () => {
  assert.equal(parseFragment(""), null);
  for (const [fragment, reason] of [
    ["#other=1", /"other" is no name a link takes \(known: gamma, black, white, points, interp, table\)$/],
    ["#blak=16&whit=235", /"blak", "whit" are no name a link takes/],
    ["#gamma=2", /Gamma=2 reads two ways: write Gamma=2\.0 for 2 in its unit, or Gamma=0\.002/],
    ["#gamma=9&black=16", /Gamma=9 is the stored integer, a gamma of 0\.009, which leaves the picture almost black/],
    ["#gamma=4.0", /Gamma=4\.0 is outside 0\.000 to 3\.000/],
    ["#gamma=3001", /Gamma=3001 is outside 0\.000 to 3\.000/],
    ["#gamma=1.2345", /finer than 1\/1000 of a unit/],
    ["#gamma=-1", /Gamma=-1 is outside/],
    ["#gamma=", /bad setting value "": not a number/],
    ["#black=x", /bad setting value "x": not a number/],
    ["#black=1.5", /finer than 1\/1 of a unit/],
    ["#white=256", /WhiteLevel=256 is outside 0 to 255/],
    ["#table=12", /512 hexadecimal digits/],
    ["#table=" + "g".repeat(512), /512 hexadecimal digits/],
    ["#points=0/0", /fewer than two points/],
    ["#points=0/0,0/5", /not strictly increasing/],
    ["#points=0/0,256/5", /out of range/],
    ["#points=0/0,a/5", /bad point/],
    ["#points=0/0,255/255&interp=cubic", /bad interp "cubic": expected pchip, natural or linear/],
  ]) assert.throws(() => parseFragment(fragment), reason, fragment);
});

test("a link's unknown names are said, and the rest of it applies", () => {
  for (const [fragment, mode, words] of [
    ["#gamma=1.6&blak=16", "curve", /^"blak" is no name a link takes \(known: [a-z, ]+\); ignored$/],
    ["#points=0/0,255/255&interpolation=linear", "points", /^"interpolation" is no name/],
    ["#table=" + "00".repeat(256) + "&x=1&y=2", "freehand", /^"x", "y" are no name a link takes/],
  ]) {
    const s = parseFragment(fragment);
    assert.equal(s.mode, mode, fragment);
    assert.equal(s.notes.length, 1, fragment);
    assert.match(s.notes[0], words, fragment);
  }
  assert.equal(shownLink("#gamma=1.6&blak=16"), "gamma=1.6&black=0&white=255");
});

test("a link's settings are read as gammahost's --set reads them, for every shared case", () => {
  const cases = settingValueCases();
  assert.ok(cases.length >= 20);
  const linkName = { Gamma: "gamma", BlackLevel: "black", WhiteLevel: "white" };
  for (const c of cases) {
    const fragment = "#" + linkName[c.key] + "=" + encodeURIComponent(c.text);
    if (c.value === "-") {
      assert.throws(() => parseFragment(fragment), e => e.message.includes(c.words), c.name + ": " + fragment);
      continue;
    }
    const s = parseFragment(fragment);
    assert.equal(s[linkName[c.key]], Number(c.value), c.name);
    if (c.words === "-") assert.deepEqual(s.notes, [], c.name);
    else assert.ok(s.notes.some(n => n.includes(c.words)), c.name + ": " + s.notes.join("; "));
  }
});

test("decimal text is read from its digits, to the places the setting holds", () => {
  for (const [text, scale, max, want] of [
    ["1.3", 1000, 3, 1300],
    // 1.005 * 1000 is 1004.999... in doubles.
    ["1.005", 1000, 3, 1005],
    ["0.007", 1000, 3, 7],
    [" 2.2 ", 1000, 3, 2200],
    [".5", 1000, 3, 500],
    ["1.", 1000, 3, 1000],
    ["3.000", 1000, 3, 3000],
    ["3.001", 1000, 3, NaN],
    ["1.2345", 1000, 3, NaN],
    ["", 1000, 3, NaN],
    [".", 1000, 3, NaN],
    ["-1", 1000, 3, NaN],
    ["1e3", 1000, 3, NaN],
    ["255", 1, 255, 255],
    ["256", 1, 255, NaN],
    ["20.5", 1, 255, NaN],
    ["0x10", 1, 255, NaN],
  ]) assert.equal(scaledDecimal(text, scale, max), want, JSON.stringify(text));
});

test("key point edits keep the inputs strictly increasing and at least two points", () => {
  const at = (points, edit) => {
    const s = newState();
    s.points = points.map(p => [...p]);
    const result = edit(s);
    return { points: s.points, selected: s.selected, result };
  };
  const four = [[0, 0], [100, 100], [200, 200], [255, 255]];
  for (const [name, points, edit, want] of [
    ["moved up to its right neighbour", four, s => movePoint(s, 1, 250, 300), [[0, 0], [199, 255], [200, 200], [255, 255]]],
    ["moved down to its left neighbour", four, s => movePoint(s, 2, 10, -4), [[0, 0], [100, 100], [101, 0], [255, 255]]],
    ["first point to the left edge", four, s => movePoint(s, 0, -9, 5), [[0, 5], [100, 100], [200, 200], [255, 255]]],
    ["last point to the right edge", [[0, 0], [200, 200]], s => movePoint(s, 1, 300, 9), [[0, 0], [255, 9]]],
    ["added in input order", four, s => addPoint(s, 150, 40), [[0, 0], [100, 100], [150, 40], [200, 200], [255, 255]]],
    ["added after the last", [[10, 0], [200, 200]], s => addPoint(s, 230, 40), [[10, 0], [200, 200], [230, 40]]],
    ["added before the first", [[10, 0], [200, 200]], s => addPoint(s, 0, 40), [[0, 40], [10, 0], [200, 200]]],
    ["not added on an input taken", four, s => addPoint(s, 100, 40), four],
    ["removed", four, s => removePoint(s, 3), [[0, 0], [100, 100], [200, 200]]],
    ["not removed below two", [[0, 0], [255, 255]], s => removePoint(s, 0), [[0, 0], [255, 255]]],
    ["nothing removed for no point", four, s => removePoint(s, -1), four],
  ]) assert.deepEqual(at(points, edit).points, want, name);

  assert.equal(at(four, s => addPoint(s, 150, 40)).result, 2, "the added point's index");
  assert.equal(at(four, s => addPoint(s, 100, 40)).result, -1, "no index for an input taken");
  assert.equal(at(four, s => removePoint(s, 3)).selected, 2, "the last point removed, the new last is selected");
});

test("a freehand stroke sets the entries it passes in either direction and no others", () => {
  const identity = Array.from({ length: 256 }, (_, i) => i);
  const s = newState();
  s.table = Uint8Array.from(identity);
  startStroke(s, 50, 10);
  continueStroke(s, 40, 30);   // leftwards: 50..40 from 10 to 30
  continueStroke(s, 40, 100);  // straight up: only entry 40
  continueStroke(s, 42, 100);
  const want = identity.map(i => (i > 42 && i <= 50 ? 10 + 2 * (50 - i) : i >= 40 && i <= 42 ? 100 : i));
  assert.deepEqual(Array.from(s.table), want);
});

test("a freehand stroke's heights between two positions are the linear key-point table's, halves and all", () => {
  // Spans odd and even, rising and falling, steep and shallow: exact halves fall on the even ones.
  for (const [x0, y0, x1, y1] of [[0, 0, 255, 255], [10, 0, 12, 1], [10, 1, 12, 0], [20, 7, 30, 12], [30, 12, 20, 7],
    [0, 255, 255, 0], [100, 3, 101, 250], [40, 200, 43, 201], [5, 0, 250, 3], [17, 99, 239, 100]]) {
    const s = newState();
    startStroke(s, x0, y0);
    continueStroke(s, x1, y1);
    const [a, b] = x0 < x1 ? [[x0, y0], [x1, y1]] : [[x1, y1], [x0, y0]];
    const want = pointsTable([a, b], "linear");
    for (let i = a[0]; i <= b[0]; i++) assert.equal(s.table[i], want[i], `${x0}/${y0} to ${x1}/${y1} at ${i}`);
  }
});

test("a stroke off the table draws the line that crosses in, held to 0..255", () => {
  const s = newState();
  s.table = new Uint8Array(256).fill(9);
  startStroke(s, -10, 300);   // off the top left
  continueStroke(s, 10, 100);  // crosses x = 0 at 200
  continueStroke(s, 300, 100); // off the right; the vertical step out there sets nothing
  continueStroke(s, 300, -50);
  continueStroke(s, 250, -50);
  const want = Array.from({ length: 256 }, (_, i) => (i <= 10 ? 200 - 10 * i : i < 250 ? 100 : 0));
  assert.deepEqual(Array.from(s.table), want);
});

test("a picture's size from its header, where the browser will not decode it", () => {
  const be = (v, n) => Array.from({ length: n }, (_, i) => (v >>> (8 * (n - 1 - i))) & 255);
  const png = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, ...be(13, 4), 73, 72, 68, 82,
               ...be(30000, 4), ...be(20000, 4), 8, 2, 0, 0, 0];
  // JPEG: an APP0 segment to step over, then a baseline frame header.
  const app0 = [0xff, 0xe0, ...be(16, 2), 74, 70, 73, 70, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0];
  const sof = (marker) => [0xff, marker, ...be(17, 2), 8, ...be(4000, 2), ...be(6000, 2), 3];
  const cases = [
    ["PNG", png, { format: "PNG", width: 30000, height: 20000 }],
    ["baseline JPEG", [0xff, 0xd8, ...app0, ...sof(0xc0)], { format: "JPEG", width: 6000, height: 4000 }],
    ["progressive JPEG", [0xff, 0xd8, ...sof(0xc2)], { format: "JPEG", width: 6000, height: 4000 }],
    // A Huffman table (0xC4) is no frame header, whatever its number.
    ["JPEG with DHT first", [0xff, 0xd8, 0xff, 0xc4, ...be(4, 2), 0, 0, ...sof(0xc1)],
     { format: "JPEG", width: 6000, height: 4000 }],
    ["scan before any frame", [0xff, 0xd8, 0xff, 0xda, 0, 2], null],
    ["a GIF", [...new TextEncoder().encode("GIF89a"), 1, 0, 1, 0], null],
    ["a cut PNG", png.slice(0, 20), null],
    ["nothing", [], null],
  ];
  for (const [name, bytes, want] of cases)
    assert.deepEqual(pictureSize(Uint8Array.from(bytes)), want, name);
});

// A frame of width x height whose planes have rows longer than the
// picture, as decoders lay them out, filled with varied values.
function planarFrame(width, height, shiftX, shiftY) {
  const cw = (width + (1 << shiftX) - 1) >> shiftX, ch = (height + (1 << shiftY) - 1) >> shiftY;
  const plane = (stride, rows, seed) => Uint8Array.from({ length: stride * rows }, (_, i) => (i * seed + 17) % 256);
  return { width, height, shiftX, shiftY, yStride: width + 3, cStride: cw + 2,
    y: plane(width + 3, height, 37), u: plane(cw + 2, ch, 101), v: plane(cw + 2, ch, 59) };
}

test("a frame's bands, converted apart by the workers' script, make the frame converted whole", () => {
  // The workers' script, run as a worker runs it.
  const worker = { onmessage: null, postMessage: m => { worker.reply = m; }, Uint8Array, Int32Array, Uint32Array, Math };
  runInNewContext(converterSource(), worker);
  const table = curveTable(1600, 16, 235);
  for (const [name, frame, shown] of [
    ["4:2:0, odd sizes, at its own size", planarFrame(7, 9, 1, 1), [7, 9]],
    ["4:2:0, shown smaller", planarFrame(12, 10, 1, 1), [5, 4]],
    ["4:2:2, shown one pixel", planarFrame(6, 5, 1, 0), [1, 1]],
    ["4:4:4", planarFrame(5, 6, 0, 0), [5, 6]],
  ]) {
    const at = sampling(frame, ...shown), conv = conversion(false, frame.shiftX + frame.shiftY > 0);
    for (const edge of [0, 2, shown[0]]) {
      const whole = new Uint32Array(shown[0] * shown[1]);
      convertColumns(frame, at, IDENTITY, conv, whole, 0, edge);
      convertColumns(frame, at, table, conv, whole, edge, shown[0]);
      for (const n of [1, 2, 3, 4]) {
        const joined = new Uint32Array(whole.length);
        for (const part of bands(frame, at, n)) {
          worker.onmessage({ data: { band: part.frame, at: part.at, luts: [IDENTITY, table], conv, edge } });
          joined.set(worker.reply.pixels, part.r0 * shown[0]);
        }
        assert.deepEqual(Array.from(joined), Array.from(whole), `${name}, edge ${edge}, ${n} bands`);
      }
    }
  }
});

test("a frame's histogram counts its Y' in the picture, not the rows' padding, over every step-th row", () => {
  const frame = planarFrame(3, 4, 1, 1);
  for (let r = 0; r < 4; r++) frame.y.set([r, 10, 10, 200, 200, 200], r * frame.yStride);
  const bins = counts => Object.fromEntries(counts.flatMap((c, v) => (c ? [[v, c]] : [])));
  assert.deepEqual(bins(planeHistogram(frame)), { 0: 1, 1: 1, 2: 1, 3: 1, 10: 8 });
  assert.deepEqual(bins(planeHistogram(frame, 2)), { 0: 1, 2: 1, 10: 4 });
});

test("a whole clip's levels read the frames that gammahost levels --sample picks", () => {
  const cases = [
    // [frames in the clip, seconds, N, the frames read]
    [100, 4, 10, [5, 15, 25, 35, 45, 55, 65, 75, 85, 95]],
    [7, 0.28, 3, [1, 3, 5]],
    [5, 0.2, 5, [0, 1, 2, 3, 4]],
    [5, 0.2, 9, [0, 1, 2, 3, 4]],
    // Up to 300 frames a sample they are picked from the frames in order.
    [300, 12, 1, [150]],
    [3000, 120, 10, [150, 450, 750, 1050, 1350, 1650, 1950, 2250, 2550, 2850]],
    // Longer, each is the first frame at or after the middle of its share of the time.
    [326, 13.04, 1, [163]],
    [3001, 120.04, 10, [151, 451, 751, 1051, 1351, 1651, 1951, 2251, 2551, 2851]],
    [301, 12.04, 1, [151]],
  ];
  for (const [total, seconds, n, want] of cases) assert.deepEqual(sampledFrames(total, seconds, n), want, `${total} frames, N ${n}`);
});

test("the clipping shares are counted and worded as gammahost preview words them", () => {
  const counts = new Array(256).fill(0);
  counts[0] = 1; counts[10] = 3; counts[16] = 4; counts[100] = 80; counts[236] = 7; counts[255] = 5;
  const table = curveTable(1000, 16, 235);  // 0..16 to 0, 235..255 to 255
  const video = clippingCounts(counts, table, false), full = clippingCounts(counts, table, true);
  assert.deepEqual(video, { total: 100, belowBefore: 4, aboveBefore: 12, belowAfter: 8, aboveAfter: 12 });
  assert.deepEqual(full, { total: 100, belowBefore: 1, aboveBefore: 5, belowAfter: 8, aboveAfter: 12 });
  assert.equal(describeClipping(video, false), "After the table 8.0 % of the luma lies below 16 and 12.0 % above 235 " +
    "(4.0 % and 12.0 % before), which a player shows as plain black and plain white.");
  assert.equal(describeClipping(full, true), "After the table 8.0 % of the luma lies at 0 and 12.0 % at 255 " +
    "(1.0 % and 5.0 % before), which a player shows as plain black and plain white.");
  assert.equal(describeClipping(clippingCounts(new Array(256).fill(0), table, false), false), "");
  // "%.1f": exact halves to even, the rest to the nearest.
  for (const [share, text] of [[0.25, "0.2"], [0.75, "0.8"], [12.25, "12.2"], [0.35, "0.3"], [16.44, "16.4"], [99.96, "100.0"], [0, "0.0"]])
    assert.equal(tenths(share), text, String(share));
});

test("a waveform counts each column's Y', and through the table each count moves to its output", () => {
  // 4x3, stride 5 (the padding is never counted), in 2 columns.
  const y = Uint8Array.from([10, 20, 30, 40, 99, 10, 10, 30, 30, 99, 50, 20, 40, 40, 99]);
  const frame = { width: 4, height: 3, y, yStride: 5 };
  const at = (wave, col, v) => wave.counts[col * 256 + v];
  const wave = frameWaveform(frame, 2);
  assert.deepEqual([wave.cols, wave.rows], [2, 3]);
  assert.deepEqual([at(wave, 0, 10), at(wave, 0, 20), at(wave, 0, 50), at(wave, 1, 30), at(wave, 1, 40)], [3, 2, 1, 3, 3]);
  assert.equal(wave.counts.reduce((a, b) => a + b), 12);
  assert.equal(frameWaveform(frame, 2, 2).counts.reduce((a, b) => a + b), 8, "every second row");
  const table = Uint8Array.from({ length: 256 }, (_, v) => (v < 25 ? 0 : 255));
  const mapped = mappedWaveform(wave, table);
  assert.deepEqual([at(mapped, 0, 0), at(mapped, 0, 255), at(mapped, 1, 255)], [5, 1, 6]);
  assert.deepEqual(mappedHistogram([2, 3, ...new Array(254).fill(0)], table).slice(0, 1), [5]);
});

test("clipping marks stripe the pixels the table sends to the bottom or the top, in the columns asked", () => {
  const width = 8, height = 8, luma = new Uint8Array(width * height);
  for (let p = 0; p < luma.length; p++) luma[p] = [5, 100, 250, 16][p % 4];
  const table = curveTable(1000, 16, 235);
  for (const full of [false, true]) {
    const dst = new Uint32Array(width * height).fill(7);
    markClipping(dst, luma, width, 2, 8, table, full);
    for (let p = 0; p < dst.length; p++) {
      const x = p % width, out = table[luma[p]];
      const high = full ? out === 255 : out > 235, low = full ? out === 0 : out < 16;
      const want = x >= 2 && onStripe(x, Math.floor(p / width)) ? (high ? HIGH_MARK : low ? LOW_MARK : 7) : 7;
      assert.equal(dst[p], want, `full ${full}, pixel ${p}`);
    }
  }
});

test("a table kept inside video range is scaled into 16..235 as gammahost's --range video scales it", () => {
  const table = Uint8Array.from({ length: 256 }, (_, i) => i);
  const video = intoVideoRange(table);
  assert.deepEqual([video[0], video[1], video[128], video[254], video[255]], [16, 17, 126, 234, 235]);
});

test("undo goes back through each change recorded to the exact table, redo forward, and a new change ends the redo", () => {
  const s = newState(), h = newHistory(s);
  const settle = () => { s.table = currentTable(s); return record(h, s); };
  const tables = [Array.from(s.table)];
  const changes = [
    () => { s.gamma = 2200; },
    () => { s.mode = "points"; },
    () => { movePoint(s, 1, 70, 20); },
    () => { s.interp = "linear"; },
    () => { s.mode = "freehand"; startStroke(s, 10, 200); continueStroke(s, 30, 180); },
  ];
  for (const change of changes) {
    change();
    assert.equal(settle(), true);
    tables.push(Array.from(s.table));
  }
  assert.equal(settle(), false, "nothing changed: nothing recorded");
  for (let k = tables.length - 2; k >= 0; k--) {
    assert.equal(undo(h, s), true);
    assert.deepEqual(Array.from(currentTable(s)), tables[k], "undone to table " + k);
  }
  assert.equal(undo(h, s), false, "nothing before the first");
  assert.equal(s.mode, "curve");
  for (let k = 1; k < tables.length; k++) {
    assert.equal(redo(h, s), true);
    assert.deepEqual(Array.from(currentTable(s)), tables[k], "redone to table " + k);
  }
  assert.equal(redo(h, s), false);
  undo(h, s);
  undo(h, s);
  s.white = 200;
  settle();
  assert.equal(redo(h, s), false, "a change after undo ends the redo");
  assert.equal(undo(h, s), true);
  assert.deepEqual(Array.from(currentTable(s)), tables[3]);
});

// The largest difference of two tables' entries.
const furthest = (a, b) => Math.max(...Array.from(a, (v, i) => Math.abs(v - b[i])));

test("a mode change carries the table over: points and the curve fitted within one level, or a word", () => {
  const curves = [[1300, 0, 255], [1600, 16, 235], [2200, 0, 255], [500, 30, 200], [3000, 100, 101], [999, 5, 250], [10, 0, 255]];
  for (const [g, b, w] of curves) {
    const table = curveTable(g, b, w), fit = fitCurve(table);
    assert.ok(fit && furthest(curveTable(fit.gamma, fit.black, fit.white), table) <= 1, `curve ${g}/${b}/${w}: ${JSON.stringify(fit)}`);
    for (const interp of ["pchip", "natural", "linear"])
      assert.ok(furthest(pointsTable(fitPoints(table, interp), interp), table) <= 1, `points ${interp} for ${g}/${b}/${w}`);
  }
  // Drawn tables: the points follow them; no curve makes them.
  const drawn = [Uint8Array.from({ length: 256 }, (_, i) => 255 - i), Uint8Array.from({ length: 256 }, (_, i) => (i * 37) % 256),
    Uint8Array.from({ length: 256 }, (_, i) => Math.min(255, Math.round(40 + i / 2)))];
  for (const [k, table] of drawn.entries()) {
    assert.ok(furthest(pointsTable(fitPoints(table, "pchip"), "pchip"), table) <= 1, "drawn " + k);
    assert.equal(fitCurve(table), null, "drawn " + k);
  }
  const s = newState();
  applyLink(s, parseFragment("#gamma=2.2&black=10&white=240"));
  s.table = currentTable(s);
  assert.equal(switchMode(s, "points"), "");
  assert.ok(furthest(currentTable(s), curveTable(2200, 10, 240)) <= 1, "curve to points");
  s.table = currentTable(s);
  assert.equal(switchMode(s, "curve"), "");
  assert.ok(furthest(currentTable(s), curveTable(2200, 10, 240)) <= 1, "points back to the curve");
  s.mode = "freehand";
  s.table = drawn[0];
  const settings = [s.gamma, s.black, s.white];
  assert.match(switchMode(s, "curve"), /^No Gamma, Black Level and White Level make the table as it stood/);
  assert.deepEqual([s.mode, s.gamma, s.black, s.white], ["curve", ...settings], "the curve keeps its settings");
});

test("messages shorten a very long word to its start and its length, and leave the rest", () => {
  const digits = "1".repeat(100000);
  let message;
  try { parseFragment("#gamma=" + digits); } catch (err) { message = err.message; }
  assert.equal(shortened(message), 'bad setting value "111111111111111111111111… (100,000 characters)": out of range');
  const plain = 'Cannot open notes.txt as gamma.ini: it has no [Gamma] section; the table stays as it was.';
  assert.equal(shortened(plain), plain);
  assert.equal(shortened("a".repeat(40)), "a".repeat(40));
});
