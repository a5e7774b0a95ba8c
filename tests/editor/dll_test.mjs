// The table editor page against the Windows build: its curve tables equal
// the DLL's, its gamma.ini text is byte for byte what gammahost.exe writes,
// and a saved download loads through the DLL to the table the page showed.
// Runs under Wine.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { hex, openBrowser, pageGridHashes, saveDownload, shownTable } from "./browser.mjs";
import { curveGrid, env, gammahost, moduleGridTables, moduleTable, pagePath, tableHashes } from "./helpers.mjs";

let browser, page, scratch;
before(async () => {
  browser = await openBrowser();
  page = await browser.open(pagePath);
  scratch = mkdtempSync(join(tmpdir(), "editor-dll-test-"));
});
after(async () => {
  await browser?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

test("curve tables equal the DLL's over the grid", async t => {
  const grid = curveGrid();
  const start = Date.now();
  const want = tableHashes(moduleGridTables(grid));
  t.diagnostic(`${grid.length} tables from the DLL in ${Date.now() - start} ms`);
  const got = await pageGridHashes(page, grid);
  assert.deepEqual(grid.filter((_, n) => got[n] !== want[n]).slice(0, 5), []);
});

test("the gamma.ini text of curves and key points is byte-identical to gammahost.exe ini", async () => {
  const settings = [
    ["#gamma=1.3&black=0&white=255", []],
    ["#gamma=1.6&black=16&white=235", ["Gamma=1.6", "BlackLevel=16", "WhiteLevel=235"]],
    ["#gamma=0.45&black=3&white=250", ["Gamma=0.45", "BlackLevel=3", "WhiteLevel=250"]],
    ["#gamma=3.0&black=254&white=255", ["Gamma=3.0", "BlackLevel=254"]],
    ["#gamma=1092&black=16&white=235", ["Gamma=1092", "BlackLevel=16", "WhiteLevel=235"]],
  ];
  const points = "0/0 40/70 128/120 200/235 255/255";
  for (const interp of ["pchip", "natural"])
    settings.push([`#points=${points.replaceAll(" ", ",")}&interp=${interp}`, [], ["--points", points, "--interp", interp]]);
  for (const [fragment, sets, more = []] of settings) {
    const ini = gammahost(["ini", env("GF_MODULE"), ...sets.flatMap(s => ["--set", s]), ...more]);
    page = await browser.open(pagePath, fragment);
    assert.equal(await page.textContent("#gamma-ini"), ini.toString("latin1"), fragment);
    assert.ok((await saveDownload(page)).equals(ini), fragment + ": the download");
  }
});

test("a saved download loads through the DLL to the table the page showed", async () => {
  const drawn = Array.from({ length: 256 }, (_, i) => (255 - ((i * 7) % 256)));
  page = await browser.open(pagePath, "#table=" + hex(drawn));
  assert.deepEqual(await shownTable(page), drawn);
  const dir = join(scratch, "saved");
  mkdirSync(dir);
  writeFileSync(join(dir, "gamma.ini"), await saveDownload(page));
  assert.deepEqual(moduleTable(["bUseStoredTable=1"], { cwd: dir }), drawn);
});

test("the page made no network request and logged no error", () => {
  assert.deepEqual(browser.problems, []);
});
