// The table editor's parts that need no page, in node alone: the same
// shared cases as the native tests where they test the same thing.
import assert from "node:assert/strict";
import { test } from "node:test";

import { pointsTable, parsePoints } from "../../editor/parts/tables.mjs";
import { iniText, lookup, table as loadedTable } from "../../editor/parts/profile.mjs";
import { fragmentFor, parseFragment, scaledDecimal } from "../../editor/parts/links.mjs";
import {
  addPoint, applyLink, continueStroke, movePoint, newState, removePoint, startStroke,
} from "../../editor/parts/model.mjs";
import { percentile, suggestLevels } from "../../editor/parts/levels.mjs";
import { keyPointCases, levelsCases, profileCases } from "./helpers.mjs";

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

test("a table written as gamma.ini reads back to itself", () => {
  const table = Uint8Array.from({ length: 256 }, (_, i) => (i * 181 + 7) % 256);
  assert.deepEqual(loadedTable(Buffer.from(iniText(table), "latin1")), table);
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
    ["#gamma=0&black=0&white=255", "gamma=0&black=0&white=255"],
    ["#gamma=1.005&black=0&white=255", "gamma=1.005&black=0&white=255"],
    ["#gamma=0.007", "gamma=0.007&black=0&white=255"],
    ["#gamma=3.000&black=254", "gamma=3&black=254&white=255"],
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
  assert.equal(parseFragment("#other=1"), null);
  for (const [fragment, reason] of [
    ["#gamma=4", /gamma must be 0 to 3/],
    ["#gamma=1.2345", /at most 3 decimals/],
    ["#gamma=-1", /gamma must be 0 to 3/],
    ["#gamma=", /gamma must be/],
    ["#black=x", /black must be a whole number/],
    ["#black=1.5", /black must be a whole number/],
    ["#white=256", /white must be 0 to 255/],
    ["#table=12", /512 hexadecimal digits/],
    ["#table=" + "g".repeat(512), /512 hexadecimal digits/],
    ["#points=0/0", /fewer than two points/],
    ["#points=0/0,0/5", /not strictly increasing/],
    ["#points=0/0,256/5", /out of range/],
    ["#points=0/0,a/5", /bad point/],
    ["#points=0/0,255/255&interp=cubic", /interp must be/],
  ]) assert.throws(() => parseFragment(fragment), reason, fragment);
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
