// The table editor page in headless chromium, against the native module
// and gammahost of this build.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { hex, openBrowser, pageGridHashes, saveDownload, shownTable } from "./browser.mjs";
import {
  curveGrid, env, gammahost, keyPointCases, levelsCases, moduleGridTables, moduleTable, pagePath, profileCases,
  tableHashes,
} from "./helpers.mjs";

let browser, page, scratch;
before(async () => {
  browser = await openBrowser();
  page = await browser.open(pagePath);
  scratch = mkdtempSync(join(tmpdir(), "editor-test-"));
});
after(async () => {
  await browser?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const open = fragment => browser.open(pagePath, fragment).then(p => (page = p));
const identity = Array.from({ length: 256 }, (_, i) => i);

// The screen position of table entry (x, y) on the curve canvas.
async function at(x, y) {
  const box = await page.evaluate(() => {
    const c = document.getElementById("curve"), r = c.getBoundingClientRect();
    return { left: r.left + c.clientLeft, top: r.top + c.clientTop, sx: c.clientWidth / 256, sy: c.clientHeight / 256 };
  });
  return [box.left + (x + 0.5) * box.sx, box.top + (255.5 - y) * box.sy];
}

test("curve tables equal the module's over the grid", async t => {
  const grid = curveGrid();
  let start = Date.now();
  const want = tableHashes(moduleGridTables(grid));
  const moduleMs = Date.now() - start;
  start = Date.now();
  const got = await pageGridHashes(page, grid);
  t.diagnostic(`${grid.length} tables: module ${moduleMs} ms, page ${Date.now() - start} ms`);
  const wrong = grid.filter((_, n) => got[n] !== want[n]).slice(0, 5);
  assert.deepEqual(wrong, [], "settings (gamma, black, white) whose tables differ");
});

test("key-point tables and refusals equal the shared cases", async () => {
  const cases = keyPointCases();
  assert.ok(cases.length > 0);
  const results = await page.evaluate(cases => cases.map(c => {
    try {
      return Array.from(window.gammaEditor.pointsTable(window.gammaEditor.parsePoints(c.points), c.interp));
    } catch (e) {
      return "error: " + e.message;
    }
  }), cases);
  cases.forEach((c, n) => {
    if (c.error) assert.match(String(results[n]), new RegExp("^error: .*" + c.error), c.name);
    else assert.deepEqual(results[n], c.table, c.name);
  });
});

test("the gamma.ini reader gives the native reader's value for every shared case", async () => {
  const cases = profileCases();
  assert.ok(cases.length > 0);
  const got = await page.evaluate(cases => cases.map(c =>
    window.gammaEditor.profile.lookup(Uint8Array.from(c.bytes), "Gamma", c.key, 7)), cases);
  assert.deepEqual(Object.fromEntries(cases.map((c, n) => [c.name, got[n]])),
    Object.fromEntries(cases.map(c => [c.name, c.want])));
});

test("links show their table at once and round-trip", async () => {
  const links = [
    ["#gamma=1.6&black=16&white=235", moduleTable(["Gamma=1.6", "BlackLevel=16", "WhiteLevel=235"])],
    ["#gamma=0.0&black=0&white=255", moduleTable(["Gamma=0", "BlackLevel=0", "WhiteLevel=255"])],
    ["#gamma=1.234&black=0&white=1", moduleTable(["Gamma=1234", "WhiteLevel=1"])],
    // As levels prints it and a settings file holds it; shown in its unit.
    ["#gamma=1600&black=16&white=235", moduleTable(["Gamma=1600", "BlackLevel=16", "WhiteLevel=235"]),
      "#gamma=1.6&black=16&white=235"],
  ];
  const lift = keyPointCases().find(c => c.name === "pchip-lift-mids");
  links.push(["#points=" + lift.points.replaceAll(" ", ",") + "&interp=pchip", lift.table]);
  const random = Array.from({ length: 256 }, (_, i) => (i * 97 + 13) % 256);
  links.push(["#table=" + hex(random), random]);
  for (const [fragment, want, shown = fragment] of links) {
    await open(fragment);
    assert.deepEqual(await shownTable(page), want, fragment);
    assert.equal(await page.evaluate(() => location.hash), shown);
  }
  // A link edited in the address bar of an open page.
  await page.evaluate(() => { location.hash = "#gamma=2.2&black=0&white=255"; });
  await page.waitForFunction(() => document.getElementById("gamma-number").value === "2.200");
  assert.deepEqual(await shownTable(page), moduleTable(["Gamma=2.2"]));
});

test("a key-point link's text is what gammahost ini --points writes", async () => {
  for (const interp of ["pchip", "natural", "linear"]) {
    const points = "0/0 40/70 128/120 200/235 255/255";
    await open("#points=" + points.replaceAll(" ", ",") + "&interp=" + interp);
    const ini = gammahost(["ini", env("GF_MODULE"), "--points", points, "--interp", interp]);
    assert.equal(await page.textContent("#gamma-ini"), ini.toString("latin1"), interp);
  }
});

test("a link with bad settings is refused with a message and the default curve", async () => {
  for (const fragment of ["#gamma=4.0", "#gamma=1.2345", "#points=0/0,0/5", "#table=12", "#black=x"]) {
    await open(fragment);
    assert.match(await page.textContent("#message"), /not used/, fragment);
    assert.deepEqual(await shownTable(page), moduleTable([]), fragment);
  }
});

test("a link's whole-number gamma below 1000 is the stored one, and the page says so", async () => {
  await open("#gamma=500&black=0&white=255");
  assert.match(await page.textContent("#message"), /Gamma=500 is the stored integer, which is 0\.500/);
  assert.deepEqual(await shownTable(page), moduleTable(["Gamma=0.5"]));
  assert.equal(await page.evaluate(() => location.hash), "#gamma=0.5&black=0&white=255");
});

test("a link's gamma that reads two ways is refused, and a misspelt name is said", async () => {
  await open("#gamma=2&black=16");
  assert.match(await page.textContent("#message"), /not used: Gamma=2 reads two ways/);
  assert.deepEqual(await shownTable(page), moduleTable([]));
  await open("#gamma=1.6&blak=16");
  assert.match(await page.textContent("#message"), /Note: "blak" is no name a link takes/);
  assert.deepEqual(await shownTable(page), moduleTable(["Gamma=1.6"]));
});

test("the sliders have the descriptor's ranges, steps and initial values", async () => {
  await open("");
  const info = gammahost(["info", env("GF_MODULE")]).toString();
  for (const [label, slider, scale] of [["Gamma", "#gamma-slider", 1000], ["Black Level", "#black-slider", 1], ["White Level", "#white-slider", 1]]) {
    const m = new RegExp(`\\d\\. ${label}\\n.*initial ([\\d.]+), range ([\\d.]+) to ([\\d.]+), step ([\\d.]+)`).exec(info);
    assert.ok(m, label + " in gammahost info");
    const want = m.slice(1).map(v => String(Math.round(Number(v) * scale)));
    const got = await page.$eval(slider, e => [e.value, e.min, e.max, e.step]);
    assert.deepEqual(got, want, label);
  }
});

test("sliders and number fields set the curve as the module's handlers do", async () => {
  const sequences = [
    { steps: [["#black-number", "255"]], sets: ["BlackLevel=255"], black: 254, white: 255 },
    { steps: [["#white-number", "0"]], sets: ["WhiteLevel=0"], black: 0, white: 1 },
    { steps: [["#white-number", "100"], ["#black-number", "150"]], sets: ["WhiteLevel=100", "BlackLevel=150"], black: 99, white: 100 },
    { steps: [["#gamma-number", "2.2"], ["#black-number", "17"]], sets: ["Gamma=2.2", "BlackLevel=17"], black: 17, white: 255 },
    { steps: [["#gamma-slider", "ArrowRight"]], sets: ["Gamma=1.31"], black: 0, white: 255 },
    { steps: [["#gamma-number", "0.007"]], sets: ["Gamma=0.007"], black: 0, white: 255 },
    { steps: [["#gamma-number", "1.005"], ["#white-number", "201"]], sets: ["Gamma=1.005", "WhiteLevel=201"], black: 0, white: 201 },
    // Refused as gammahost refuses them: the field keeps the value it had.
    { steps: [["#white-number", "201"], ["#gamma-number", "1.2345"]], sets: ["WhiteLevel=201"], black: 0, white: 201, refused: /Gamma takes/ },
    { steps: [["#gamma-number", "3.001"]], sets: [], black: 0, white: 255, refused: /Gamma takes/ },
    { steps: [["#black-number", "256"]], sets: [], black: 0, white: 255, refused: /Black Level takes/ },
    { steps: [["#white-number", "20.5"]], sets: [], black: 0, white: 255, refused: /White Level takes/ },
    { steps: [["#gamma-slider", "End"], ["#white-slider", "ArrowLeft"]], sets: ["Gamma=3.0", "WhiteLevel=250"], black: 0, white: 250 },
  ];
  for (const s of sequences) {
    await open("");
    for (const [field, value] of s.steps) {
      if (field.endsWith("slider")) await page.press(field, value);
      else {
        await page.fill(field, value);
        await page.press(field, "Tab");  // commits the field
      }
    }
    const label = JSON.stringify(s.steps);
    assert.equal(await page.inputValue("#black-number"), String(s.black), label);
    assert.equal(await page.inputValue("#white-number"), String(s.white), label);
    assert.deepEqual(await shownTable(page), moduleTable(s.sets), label);
    if (s.refused) assert.match(await page.textContent("#message"), s.refused, label);
  }
});

test("dragging, adding and removing key points change the curve and the text", async () => {
  await open("#points=0/0,128/128,255/255&interp=linear");
  const line = (x0, y0, x1, y1) => x => Math.round(y0 + (y1 - y0) * (x - x0) / (x1 - x0));
  const through = (...pts) => identity.map(x => {
    for (let k = 0; k + 1 < pts.length; k++) if (x <= pts[k + 1][0]) return line(...pts[k], ...pts[k + 1])(x);
  });

  await page.mouse.move(...(await at(128, 128)));
  await page.mouse.down();
  await page.mouse.move(...(await at(128, 200)), { steps: 5 });
  await page.mouse.up();
  assert.equal(await page.evaluate(() => location.hash), "#points=0/0,128/200,255/255&interp=linear");
  assert.deepEqual(await shownTable(page), through([0, 0], [128, 200], [255, 255]));
  const ini = gammahost(["ini", env("GF_MODULE"), "--points", "0/0 128/200 255/255", "--interp", "linear"]);
  assert.equal(await page.textContent("#gamma-ini"), ini.toString("latin1"));

  await page.mouse.click(...(await at(64, 30)));
  assert.equal(await page.evaluate(() => location.hash), "#points=0/0,64/30,128/200,255/255&interp=linear");
  assert.deepEqual(await shownTable(page), through([0, 0], [64, 30], [128, 200], [255, 255]));

  await page.mouse.dblclick(...(await at(64, 30)));
  assert.equal(await page.evaluate(() => location.hash), "#points=0/0,128/200,255/255&interp=linear");

  // The keyboard: the selected point moves by 1, with Shift by 10.
  await page.mouse.click(...(await at(128, 200)));
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("Shift+ArrowLeft");
  assert.equal(await page.evaluate(() => location.hash), "#points=0/0,118/201,255/255&interp=linear");
  await page.keyboard.press("Delete");
  assert.equal(await page.evaluate(() => location.hash), "#points=0/0,255/255&interp=linear");
  assert.deepEqual(await shownTable(page), identity);
});

test("Undo and Redo, and Ctrl+Z and Ctrl+Shift+Z, step back and forth through every change of the table", async () => {
  await open("#gamma=1.3&black=0&white=255");
  const shown = [await shownTable(page)];
  const hash = [await page.evaluate(() => location.hash)];
  const note = async () => { shown.push(await shownTable(page)); hash.push(await page.evaluate(() => location.hash)); };
  // A slider by keys and by a drag, a number field, a mode, a dragged point, a freehand stroke, an opened file.
  await page.press("#gamma-slider", "ArrowRight");
  await note();
  const slider = await page.locator("#white-slider").boundingBox();
  await page.mouse.move(slider.x + slider.width * 0.9, slider.y + slider.height / 2);
  await page.mouse.down();
  await page.mouse.move(slider.x + slider.width * 0.6, slider.y + slider.height / 2, { steps: 6 });
  await page.mouse.up();
  await note();
  await page.fill("#black-number", "20");
  await page.press("#black-number", "Tab");
  await note();
  await page.check("input[name=mode][value=points]");
  await note();
  await page.mouse.move(...(await at(64, 80)));
  await page.mouse.down();
  await page.mouse.move(...(await at(64, 40)), { steps: 6 });
  await page.mouse.up();
  await note();
  await page.check("input[name=mode][value=freehand]");
  await note();
  await page.mouse.move(...(await at(100, 30)));
  await page.mouse.down();
  await page.mouse.move(...(await at(140, 60)), { steps: 8 });
  await page.mouse.up();
  await note();
  await page.setInputFiles("#open-ini", { name: "g.ini", mimeType: "text/plain", buffer: Buffer.from("[Gamma]\r\n0=50\r\n") });
  await page.waitForFunction(() => document.getElementById("gamma-ini").textContent.includes("0=50"));
  await note();
  assert.equal(new Set(hash).size, hash.length, "each change is a table of its own: " + hash.join(" "));
  assert.equal(await page.evaluate(() => window.gammaEditor.edits().past.length), hash.length - 1, "a drag is one change");
  for (let k = shown.length - 2; k >= 0; k--) {
    if (k % 2) await page.click("#undo");
    else await page.keyboard.press("Control+z");
    assert.deepEqual(await shownTable(page), shown[k], "undone to " + hash[k]);
    assert.equal(await page.evaluate(() => location.hash), hash[k]);
  }
  assert.ok(await page.isDisabled("#undo"));
  for (let k = 1; k < shown.length; k++) {
    if (k % 2) await page.click("#redo");
    else await page.keyboard.press("Control+Shift+z");
    assert.deepEqual(await shownTable(page), shown[k], "redone to " + hash[k]);
  }
  assert.ok(await page.isDisabled("#redo"));
});

test("a mode change carries the table over, within one level, or says why the curve cannot", async () => {
  const within = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 1);
  const want = moduleTable(["Gamma=1.6", "BlackLevel=16", "WhiteLevel=235"]);
  await open("#gamma=1.6&black=16&white=235");
  for (const mode of ["points", "freehand", "curve", "freehand", "points", "curve"]) {
    await page.check(`input[name=mode][value=${mode}]`);
    assert.ok(within(await shownTable(page), want), mode);
    assert.equal(await page.textContent("#message"), "", mode);
  }
  assert.deepEqual(await Promise.all(["#gamma-number", "#black-number", "#white-number"].map(f => page.inputValue(f))),
    ["1.600", "16", "235"]);
  await open("#table=" + hex(identity.map(i => 255 - i)));
  await page.check("input[name=mode][value=points]");
  assert.deepEqual(await shownTable(page), identity.map(i => 255 - i), "two points make a straight line exactly");
  await page.check("input[name=mode][value=curve]");
  assert.match(await page.textContent("#message"), /^No Gamma, Black Level and White Level make the table as it stood/);
  await page.click("#undo");
  assert.deepEqual(await shownTable(page), identity.map(i => 255 - i), "Undo goes back to it");
});

test("the controls and the curve speak in the settings' units, and points can be added from the keyboard", async () => {
  await open("#gamma=1.3&black=16&white=235");
  assert.deepEqual(await Promise.all(["#gamma-slider", "#black-slider", "#white-slider"].map(id => page.getAttribute(id, "aria-valuetext"))),
    ["Gamma 1.300", "Black Level 16", "White Level 235"]);
  const curve = page.getByRole("application", { name: /^The table, curve of Gamma 1\.300, Black Level 16, White Level 235/ });
  assert.equal(await curve.count(), 1, "the curve is in the accessibility tree, with its table in words");
  // The axis names carry no tick mark, and read at 4.5:1 or more on white.
  const axes = await page.$$eval(".ticks .axis", els => els.map(e => [e.textContent, getComputedStyle(e, "::after").content,
    getComputedStyle(e, "::before").content, getComputedStyle(e).color]));
  for (const [text, after, before, color] of axes) {
    assert.deepEqual([after, before], ["none", "none"], text);
    const [r, g, b] = color.match(/\d+/g).map(Number).map(c => { c /= 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; });
    assert.ok(1.05 / (0.2126 * r + 0.7152 * g + 0.0722 * b + 0.05) >= 4.5, `${text}: ${color}`);
  }
  await open("#points=0/0,128/100,255/255&interp=linear");
  await page.focus("#curve");
  await page.keyboard.press("]");
  await page.keyboard.press("Insert");
  assert.equal(await page.evaluate(() => location.hash), "#points=0/0,64/50,128/100,255/255&interp=linear");
  assert.deepEqual(await Promise.all(["#point-input", "#point-output"].map(f => page.inputValue(f))), ["64", "50"]);
  await page.keyboard.press("+");
  assert.equal(await page.evaluate(() => location.hash), "#points=0/0,64/50,96/75,128/100,255/255&interp=linear");
});

test("a message shortens a very long value, and a picture's Auto levels note leaves with it", async () => {
  await open("#gamma=" + "1".repeat(100000));
  assert.equal(await page.textContent("#message"),
    'The link\'s settings were not used: bad setting value "111111111111111111111111… (100,000 characters)": out of range.');
  await page.click("#auto-levels");
  assert.match(await page.textContent("#levels-note"), /^Black/);
  await page.click("#test-picture");
  assert.equal(await page.textContent("#levels-note"), "");
});

test("the axes are numbered at the centres of the entries they name", async () => {
  await open("");
  const ticks = await page.evaluate(() => ["x", "y"].map(axis =>
    Array.from(document.querySelectorAll(`#ticks-${axis} span:not(.axis)`), e => {
      const r = e.getBoundingClientRect();
      return [Number(e.textContent), r.left + r.width / 2, r.top + r.height / 2];
    })));
  const values = [0, 32, 64, 96, 128, 160, 192, 224, 255];
  assert.deepEqual(ticks.map(axis => axis.map(t => t[0])), [values, values]);
  for (const [v, x] of ticks[0]) assert.ok(Math.abs(x - (await at(v, 0))[0]) <= 1, `input ${v} at ${x}`);
  for (const [v, , y] of ticks[1]) assert.ok(Math.abs(y - (await at(0, v))[1]) <= 1, `output ${v} at ${y}`);
});

test("the cursor's and the selected point's numbers are shown, and a point can be typed in", async () => {
  const points = "0/0 64/80 192/224 255/255";
  await open("#points=" + points.replaceAll(" ", ",") + "&interp=pchip");
  const pointsTable = pts => gammahost(["table", env("GF_MODULE"), "--points", pts, "--interp", "pchip"])
    .toString().trim().split("\n").map(line => Number(line.split(" ")[1]));
  const fields = () => Promise.all(["#point-input", "#point-output"].map(f => page.inputValue(f)));
  const readout = () => page.textContent("#readout");
  assert.ok(await page.isDisabled("#point-input"), "no point selected: no fields");

  await page.mouse.move(...(await at(100, 150)));
  assert.equal(await readout(), `Cursor: input 100, output 150; the table maps 100 to ${pointsTable(points)[100]}.`);
  await page.mouse.click(...(await at(64, 80)));
  assert.deepEqual(await fields(), ["64", "80"]);
  await page.keyboard.press("ArrowUp");
  assert.deepEqual(await fields(), ["64", "81"], "the fields follow the keys");
  assert.equal(await readout(), `Cursor: input 64, output 80; the table maps 64 to 81.`, "so does the readout");

  const type = async (field, value) => { await page.fill(field, value); await page.press(field, "Tab"); };
  await type("#point-input", "70");
  await type("#point-output", "60");
  assert.equal(await page.evaluate(() => location.hash), "#points=0/0,70/60,192/224,255/255&interp=pchip");
  assert.deepEqual(await shownTable(page), pointsTable("0/0 70/60 192/224 255/255"));
  assert.equal(await page.textContent("#message"), "");

  for (const [field, value, reason] of [
    ["#point-input", "192", /not strictly increasing: 192\/224 after 192\/60/],
    ["#point-input", "0", /not strictly increasing: 0\/60 after 0\/0/],
    ["#point-output", "256", /point 70\/256 out of range/],
    ["#point-input", "70.5", /bad point "70.5\/60"/],
  ]) {
    await type(field, value);
    assert.match(await page.textContent("#message"), reason, value);
    assert.deepEqual(await fields(), ["70", "60"], value + ": the fields show the point as it stands");
    assert.equal(await page.evaluate(() => location.hash), "#points=0/0,70/60,192/224,255/255&interp=pchip", value);
  }
  await page.check("input[name=mode][value=curve]");
  assert.ok(await page.isDisabled("#point-input"), "no fields outside Points mode");
});

// A PNG made in the page: width x height pixels of grey(x, y).
async function greyPicture(width, height, grey) {
  const png = await page.evaluate(([width, height, grey]) => {
    const f = new Function("x", "y", "return " + grey);
    const c = document.createElement("canvas");
    c.width = width;
    c.height = height;
    const x = c.getContext("2d"), img = x.createImageData(width, height);
    for (let p = 0; p < width * height; p++) {
      const v = f(p % width, Math.floor(p / width));
      img.data.set([v, v, v, 255], 4 * p);
    }
    x.putImageData(img, 0, 0);
    return c.toDataURL("image/png").split(",")[1];
  }, [width, height, grey.toString()]);
  return Buffer.from(png, "base64");
}

test("Auto levels sets Black, White and Gamma as gammahost levels does from the same luma", async () => {
  await open("#points=0/0,255/255&interp=linear");
  // Greys weighted to the shadows, a few bright ones.
  const grey = (x, y) => (y === 0 && x < 3 ? 250 : Math.round(40 + 150 * (x / 255) ** 2.5));
  const [w, h] = [256, 40];
  await page.setInputFiles("#open-image", { name: "shadows.png", mimeType: "image/png", buffer: await greyPicture(w, h, `(${grey})(x, y)`) });
  await page.waitForFunction(() => document.getElementById("preview").width === 256);
  const dir = join(scratch, "levels");
  mkdirSync(dir, { recursive: true });
  for (const [full, clip] of [[false, "0.1"], [true, "0.1"], [false, "1"], [true, "0"]]) {
    await page.setChecked("#full-range", full);
    await page.fill("#auto-clip", clip);
    await page.click("#auto-levels");
    // The same luma as raw 4:2:2 frames: Y' of each grey in the range, chroma 128.
    const frame = Buffer.alloc(2 * w * h, 128);
    for (let p = 0; p < w * h; p++) {
      const v = grey(p % w, Math.floor(p / w));
      frame[2 * p] = full ? v : Math.round(16 + (219 * v) / 255);
    }
    writeFileSync(join(dir, "frame.yuv"), frame);
    const report = gammahost(["levels", join(dir, "frame.yuv"), "--size", `${w}x${h}`, "--clip", clip]).toString();
    const want = /--set BlackLevel=(\d+) --set WhiteLevel=(\d+) --set Gamma=([\d.]+)/.exec(report).slice(1);
    const label = `full range ${full}, clip ${clip}`;
    assert.deepEqual([await page.inputValue("#black-number"), await page.inputValue("#white-number"), await page.inputValue("#gamma-number")],
      [want[0], want[1], Number(want[2]).toFixed(3)], label);
    const gamma = Number(want[2]).toFixed(3).replace(/0+$/, "").replace(/\.$/, ".0");
    assert.equal(await page.evaluate(() => location.hash), `#gamma=${gamma}&black=${want[0]}&white=${want[1]}`, label);
    const percent = clip === "0" ? "0 % and 100 %" : `${clip} % and ${100 - Number(clip)} %`;
    assert.match(await page.textContent("#levels-note"), new RegExp(`Black ${want[0]} and White ${want[1]} from the ${percent} percentiles`), label);
  }
  await page.fill("#auto-clip", "50");
  await page.click("#auto-levels");
  assert.match(await page.textContent("#message"), /Clipping takes a percentage from 0 to below 50/);
});

test("the page's levels rule gives the shared cases' answers", async () => {
  const { percentile, suggest } = levelsCases();
  const got = await page.evaluate(([percentile, suggest]) => [
    percentile.map(c => window.gammaEditor.percentile(c.counts, c.percent)),
    suggest.map(c => window.gammaEditor.suggestLevels(c.counts, c.clip)),
  ], [percentile, suggest]);
  percentile.forEach((c, n) => assert.ok(Math.abs(got[0][n] - c.value) <= 1e-9, c.name));
  suggest.forEach((c, n) => assert.deepEqual([got[1][n].black, got[1][n].white, got[1][n].gamma], [c.black, c.white, c.gamma], c.name));
});

test("freehand drawing sets the entries under the stroke and no others", async () => {
  await open("#table=" + hex(identity));
  await page.mouse.move(...(await at(40, 200)));
  await page.mouse.down();
  await page.mouse.move(...(await at(80, 200)), { steps: 7 });
  await page.mouse.move(...(await at(90, 180)), { steps: 10 });
  await page.mouse.up();
  const want = identity.map(i => (i >= 40 && i <= 80 ? 200 : i > 80 && i <= 90 ? 200 - 2 * (i - 80) : i));
  assert.deepEqual(await shownTable(page), want);
  assert.equal(await page.evaluate(() => location.hash), "#table=" + hex(want));
});

// The table after a stroke through these positions: each entry from one
// position to the next on the straight line between them, rounded half
// away from zero and held to 0..255; positions may lie off the table.
function strokeFill(table, positions) {
  const out = [...table];
  positions.forEach(([x1, y1], k) => {
    const [x0, y0] = positions[Math.max(0, k - 1)];
    for (let i = Math.max(0, Math.min(x0, x1)); i <= Math.min(255, Math.max(x0, x1)); i++) {
      const v = x0 === x1 ? y1 : y0 + (y1 - y0) * (i - x0) / (x1 - x0);
      const r = Math.sign(v) * Math.floor(Math.abs(v) + 0.5);
      out[i] = Math.min(255, Math.max(0, r));
    }
  });
  return out;
}

test("a freehand stroke leaves every input it crossed on the line between the pointer's positions, and each stroke undoes as one change", async () => {
  const cdp = await page.context().newCDPSession(page);
  // A move with no button held is a hover; a release lets go of the left button.
  const mouse = (type, [x, y], held = true) => cdp.send("Input.dispatchMouseEvent", {
    type, x, y, button: held || type === "mouseReleased" ? "left" : "none", buttons: held && type !== "mouseReleased" ? 1 : 0, clickCount: 1,
  });
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points.map(([p, id]) => ({ x: p[0], y: p[1], id })) });
  const flat = new Array(256).fill(7);
  // Each: what the pointer does, in table positions, and the positions each stroke is drawn through.
  const cases = [
    ["three far-apart moves up the curve", async () => {
      await mouse("mousePressed", await at(10, 20));
      for (const p of [[120, 150], [200, 240], [250, 250]]) await mouse("mouseMoved", await at(...p));
      await mouse("mouseReleased", await at(250, 250));
    }, [[[10, 20], [120, 150], [200, 240], [250, 250]]]],
    // One move whose coalesced positions hold the turn, as a fast hand gives
    // it; made here, since how the browser coalesces depends on the machine's load.
    ["a fast move that turns back within one frame", async () => {
      await mouse("mousePressed", await at(60, 100));
      const burst = [[80, 120], [100, 140], [150, 200], [130, 180], [100, 150]];
      const screen = [];
      for (const p of burst) screen.push(await at(...p));
      await page.evaluate(points => {
        const init = ([clientX, clientY]) => ({ clientX, clientY, pointerId: window.downId, pointerType: "mouse", isPrimary: true, buttons: 1, bubbles: true });
        const coalescedEvents = points.map(p => new PointerEvent("pointermove", init(p)));
        document.getElementById("curve").dispatchEvent(new PointerEvent("pointermove", { ...init(points.at(-1)), coalescedEvents }));
      }, screen);
      await mouse("mouseReleased", await at(100, 150));
    }, [[[60, 100], [80, 120], [100, 140], [150, 200], [130, 180], [100, 150]]]],
    ["off the top and back in", async () => {
      await mouse("mousePressed", await at(100, 200));
      for (const p of [[140, 300], [180, 300], [220, 200]]) await mouse("mouseMoved", await at(...p));
      await mouse("mouseReleased", await at(220, 200));
    }, [[[100, 200], [140, 300], [180, 300], [220, 200]]]],
    ["off the right edge and back in", async () => {
      await mouse("mousePressed", await at(200, 100));
      for (const p of [[300, 200], [300, 50], [230, 50]]) await mouse("mouseMoved", await at(...p));
      await mouse("mouseReleased", await at(230, 50));
    }, [[[200, 100], [300, 200], [300, 50], [230, 50]]]],
    ["released where no move came first", async () => {
      await mouse("mousePressed", await at(30, 30));
      await mouse("mouseMoved", await at(60, 60));
      await mouse("mouseReleased", await at(90, 30));
    }, [[[30, 30], [60, 60], [90, 30]]]],
    // A release outside the window the page never saw: the next moves come with no button held.
    ["hovering after a release the page missed", async () => {
      await mouse("mousePressed", await at(20, 50));
      await mouse("mouseMoved", await at(60, 90));
      for (const p of [[100, 10], [140, 10]]) await mouse("mouseMoved", await at(...p), false);
      await mouse("mouseReleased", await at(140, 10));
    }, [[[20, 50], [60, 90]]]],
    ["pressed again after a release the page missed", async () => {
      await mouse("mousePressed", await at(20, 40));
      await mouse("mouseMoved", await at(60, 80));
      await mouse("mousePressed", await at(120, 200));
      await mouse("mouseMoved", await at(160, 160));
      await mouse("mouseReleased", await at(160, 160));
    }, [[[20, 40], [60, 80]], [[120, 200], [160, 160]]]],
    ["a second finger on the canvas", async () => {
      const a = await at(100, 50), b = await at(200, 200);
      await touch("touchStart", [[a, 1]]);
      await touch("touchMove", [[await at(120, 70), 1]]);
      await touch("touchStart", [[await at(120, 70), 1], [b, 2]]);
      await touch("touchMove", [[await at(140, 90), 1], [await at(210, 220), 2]]);
      await touch("touchMove", [[await at(160, 80), 1], [await at(230, 240), 2]]);
      await touch("touchEnd", []);
    }, [[[100, 50], [120, 70], [140, 90], [160, 80]]]],
    // Focus that scrolled the canvas into view would move it under the pointer.
    ["begun on a canvas whose top is scrolled out of view", async () => {
      await mouse("mousePressed", await at(40, 60));
      await mouse("mouseMoved", await at(90, 80));
      await mouse("mouseReleased", await at(90, 80));
    }, [[[40, 60], [90, 80]]], async () => {
      await page.setViewportSize({ width: 1280, height: 500 });
      await page.evaluate(() => scrollTo(0, scrollY + document.getElementById("curve").getBoundingClientRect().top + 40));
      assert.ok(await page.evaluate(() => document.getElementById("curve").getBoundingClientRect().top) < -30);
    }],
  ];
  for (const [name, draw, strokes, setup] of cases) {
    await open("#table=" + hex(flat));
    await setup?.();
    const scrolled = await page.evaluate(() => scrollY);
    await page.evaluate(() => {
      window.coalesced = 0;
      document.getElementById("curve").addEventListener("pointerdown", e => { window.downId = e.pointerId; });
      document.getElementById("curve").addEventListener("pointermove", e => {
        window.coalesced = Math.max(window.coalesced, e.getCoalescedEvents().length);
      });
    });
    const changes = await page.evaluate(() => window.gammaEditor.edits().past.length);
    await draw();
    await page.waitForFunction(() => !window.gammaEditor.state.lastFreehand);
    assert.equal(await page.evaluate(() => scrollY), scrolled, name + ": the page stayed where it was");
    const tables = strokes.reduce((done, positions) => [...done, strokeFill(done.at(-1), positions)], [flat]);
    const want = tables.at(-1), shown = await shownTable(page);
    assert.deepEqual(shown, want, name);
    if (name.includes("up the curve")) for (let i = 11; i <= 250; i++) assert.ok(shown[i] >= shown[i - 1], name + ": rising at " + i);
    if (name.includes("within one frame")) assert.ok(await page.evaluate(() => window.coalesced) > 2, name + ": the moves came coalesced");
    assert.equal(await page.evaluate(() => window.gammaEditor.edits().past.length), changes + strokes.length, name + ": a change a stroke");
    for (let k = strokes.length - 1; k >= 0; k--) {
      await page.click("#undo");
      assert.deepEqual(await shownTable(page), tables[k], name + ": undone to stroke " + k);
    }
    for (let k = 1; k <= strokes.length; k++) {
      await page.click("#redo");
      assert.deepEqual(await shownTable(page), tables[k], name + ": redone to stroke " + k);
    }
  }
  await page.setViewportSize({ width: 1280, height: 900 });
  await cdp.detach();
});

test("an opened gamma.ini shows the table the module loads from it", async () => {
  const dir = join(scratch, "open");
  mkdirSync(dir);
  let text = "\ufeff; made by hand\r\n[gamma]\r\n";
  for (let i = 0; i < 256; i += 3) text += ` ${i} = ${255 - i}\r\n`;
  text += "1=0x40\r\n2=300\r\n4=-1\r\n7='12'\r\n8=\"0b11\"\r\n0=99\r\n[Gamma]\r\n5=1\r\n";
  writeFileSync(join(dir, "gamma.ini"), text);
  const want = moduleTable(["bUseStoredTable=1"], { cwd: dir });
  assert.notDeepEqual(want, identity);
  await open("");
  await page.setInputFiles("#open-ini", join(dir, "gamma.ini"));
  await page.waitForFunction(() => location.hash.startsWith("#table="));
  assert.deepEqual(await shownTable(page), want);
});

test("a file that gives no entry of the table is refused as gamma.ini, and the table stays", async () => {
  const png = await greyPicture(4, 4, "128");
  const settings = "[GammaFilter]\r\nGamma=1600\r\nBlackLevel=16\r\nWhiteLevel=235\r\nbUseStoredTable=1\r\n";
  const cases = [
    ["photo.png", png, "it is a PNG picture"],
    ["settings.ini", Buffer.from(settings), "it is a host's settings file (section [GammaFilter]), which holds no table"],
    ["empty.ini", Buffer.from("[Gamma]\r\nx=1\r\n300=4\r\n"), "its [Gamma] section gives none of the keys 0 to 255"],
    ["notes.txt", Buffer.from("0=5\r\n1=6\r\n"), "it has no [Gamma] section"],
  ];
  for (const [name, buffer, why] of cases) {
    await open("#gamma=1.6&black=16&white=235");
    const before = await shownTable(page);
    await page.setInputFiles("#open-ini", { name, mimeType: "text/plain", buffer });
    await page.waitForFunction(() => document.getElementById("message").textContent !== "");
    assert.equal(await page.textContent("#message"), `Cannot open ${name} as gamma.ini: ${why}; the table stays as it was.`);
    assert.deepEqual(await shownTable(page), before, name);
    assert.equal(await page.evaluate(() => location.hash), "#gamma=1.6&black=16&white=235", name);
  }
  // A section that gives some keys is the module's table, with a note.
  await page.setInputFiles("#open-ini", { name: "some.ini", mimeType: "text/plain", buffer: Buffer.from("[Gamma]\r\n0=9\r\n1=9\r\n") });
  await page.waitForFunction(() => location.hash.startsWith("#table="));
  assert.equal(await page.textContent("#message"),
    "Note: the [Gamma] section of some.ini gives 2 of the 256 keys 0 to 255; the others map to themselves.");
  assert.deepEqual(await shownTable(page), [9, 9, ...identity.slice(2)]);
});

test("Save gamma.ini downloads the text gammahost writes, and the module loads it back", async () => {
  const save = () => saveDownload(page);
  await open("#gamma=1.8&black=10&white=240");
  const saved = await save();
  const ini = gammahost(["ini", env("GF_MODULE"), "--set", "Gamma=1.8", "--set", "BlackLevel=10", "--set", "WhiteLevel=240"]);
  assert.ok(saved.equals(ini), "the download is byte-identical to gammahost ini");
  assert.equal(await page.textContent("#gamma-ini"), ini.toString("latin1"));

  const drawn = Array.from({ length: 256 }, (_, i) => (i * i) % 256);
  await open("#table=" + hex(drawn));
  const dir = join(scratch, "saved");
  mkdirSync(dir);
  writeFileSync(join(dir, "gamma.ini"), await save());
  assert.deepEqual(moduleTable(["bUseStoredTable=1"], { cwd: dir }), drawn);
});

// Drags the preview's divider to the left edge (all "after") or the right
// edge (all "before").
async function dragDivider(side) {
  const box = await page.locator("#preview-box").boundingBox();
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + box.width / 2, y);
  await page.mouse.down();
  await page.mouse.move(side === "after" ? box.x - 40 : box.x + box.width + 40, y, { steps: 4 });
  await page.mouse.up();
}

// One row of the preview's pixels, RGBA.
const previewRow = row => page.evaluate(row => {
  const c = document.getElementById("preview");
  return Array.from(c.getContext("2d").getImageData(0, row, c.width, 1).data);
}, row);

async function previewPixels(side, row) {
  await dragDivider(side);
  return previewRow(row);
}

test("the preview maps the test picture's grey ramp through the table", async () => {
  const table = moduleTable(["Gamma=1.6", "BlackLevel=16", "WhiteLevel=235"]);
  await open("#gamma=1.6&black=16&white=235");
  // A still is read as full range until told otherwise.
  assert.equal(await page.isChecked("#full-range"), true);
  const full = await previewPixels("after", 10);
  await page.uncheck("#full-range");
  const video = await previewPixels("after", 10);
  const row = data => Array.from({ length: 256 }, (_, v) => data.slice(8 * v, 8 * v + 3));
  // Full range: Y' is the grey level itself.
  assert.deepEqual(row(full), table.map(v => [v, v, v]));
  // Video range: grey v is Y' 16 + 219 v / 255, and back.
  const back = v => Math.min(255, Math.max(0, Math.round((table[Math.round(16 + (219 * v) / 255)] - 16) * 255 / 219)));
  assert.deepEqual(row(video), identity.map(v => [back(v), back(v), back(v)]));
});

test("the preview of an opened picture keeps each colour's chroma", async () => {
  await open("#gamma=1.6");
  const colours = [[200, 80, 60], [60, 140, 200], [90, 170, 90], [180, 160, 40], [120, 60, 150], [128, 128, 128]];
  const png = await page.evaluate(colours => {
    const c = document.createElement("canvas");
    c.width = 16 * colours.length;
    c.height = 16;
    const x = c.getContext("2d");
    colours.forEach(([r, g, b], k) => { x.fillStyle = `rgb(${r},${g},${b})`; x.fillRect(16 * k, 0, 16, 16); });
    return c.toDataURL("image/png").split(",")[1];
  }, colours);
  await page.setInputFiles("#open-image", { name: "patches.png", mimeType: "image/png", buffer: Buffer.from(png, "base64") });
  await page.waitForFunction(n => document.getElementById("preview").width === 16 * n, colours.length);
  // The divider by keyboard: End shows all "before", Home all "after".
  await page.press("#divider", "End");
  const original = await previewRow(8);
  colours.forEach((colour, k) => assert.deepEqual(original.slice(4 * (16 * k + 8), 4 * (16 * k + 8) + 3), colour));
  await page.press("#divider", "Home");
  const data = await previewRow(8);
  const chroma = ([r, g, b]) => {
    const y = 0.299 * r + 0.587 * g + 0.114 * b;
    return [((b - y) / 1.772) * 224 / 255, ((r - y) / 1.402) * 224 / 255, y];
  };
  colours.forEach((colour, k) => {
    const out = data.slice(4 * (16 * k + 8), 4 * (16 * k + 8) + 3);
    assert.ok(out.every(v => v > 0 && v < 255), "no channel clipped for " + colour);
    const [cb0, cr0, y0] = chroma(colour), [cb1, cr1, y1] = chroma(out);
    assert.ok(y1 - y0 > 5, `luma of ${colour} raised (${y0} to ${y1})`);
    assert.ok(Math.abs(cb1 - cb0) <= 1 && Math.abs(cr1 - cr0) <= 1, `chroma of ${colour} kept: ${[cb0, cr0]} vs ${[cb1, cr1]}`);
  });
});

test("Open image takes a JPEG and refuses a file that is no picture", async () => {
  await open("");
  const jpeg = await page.evaluate(() => {
    const c = document.createElement("canvas");
    c.width = 40;
    c.height = 30;
    c.getContext("2d").fillRect(0, 0, 20, 30);
    return c.toDataURL("image/jpeg").split(",")[1];
  });
  await page.setInputFiles("#open-image", { name: "frame.jpg", mimeType: "image/jpeg", buffer: Buffer.from(jpeg, "base64") });
  await page.waitForFunction(() => document.getElementById("preview").width === 40);
  assert.equal(await page.textContent("#message"), "");
  await page.setInputFiles("#open-image", { name: "notes.png", mimeType: "image/png", buffer: Buffer.from("not a picture") });
  await page.waitForFunction(() => document.getElementById("message").textContent !== "");
  assert.match(await page.textContent("#message"), /Cannot open notes.png/);
  assert.equal(await page.evaluate(() => document.getElementById("preview").width), 40, "the last picture stays");
});

test("a still is read as full range unless the person says otherwise, and the page says which", async () => {
  await open("");
  const note = () => page.textContent("#range-note");
  assert.equal(await note(), "Read as full range (Y' 0 to 255): PNG and JPEG pictures are.");
  await page.uncheck("#full-range");
  assert.equal(await note(), "Read as video range (Y' 16 to 235): as set here.");
  await page.setInputFiles("#open-image", { name: "ramp.png", mimeType: "image/png", buffer: await greyPicture(256, 4, "x") });
  await page.waitForFunction(() => window.gammaEditor.state.picture?.name === "ramp.png");
  assert.equal(await page.isChecked("#full-range"), true, "a picture opened is full range again");
  assert.equal(await note(), "Read as full range (Y' 0 to 255): PNG and JPEG pictures are.");
  // Its histogram spans 0 to 255, one sample a level a row.
  assert.deepEqual(await page.evaluate(() => window.gammaEditor.state.histogram), new Array(256).fill(4));
});

test("the clipping shares and marks show what the table sends to black and white", async () => {
  await open("#gamma=1.0&black=16&white=235");
  await page.setInputFiles("#open-image", { name: "ramp.png", mimeType: "image/png", buffer: await greyPicture(256, 8, "x") });
  await page.waitForFunction(() => window.gammaEditor.state.picture?.name === "ramp.png");
  // Levels 0..16 go to 0 and 235..255 to 255: 17 and 21 of the 256.
  assert.equal(await page.textContent("#clipping"), "After the table 6.6 % of the luma lies at 0 and 8.2 % at 255 " +
    "(0.4 % and 0.4 % before), which a player shows as plain black and plain white.");
  await page.uncheck("#full-range");
  // Read as video range, grey v is Y' 16 + 219 v / 255: all inside 16..235
  // before; the table sends Y' up to 29 below 16 (16 greys, 6.25 %, which
  // "%.1f" prints as 6.2) and from 222 above 235 (20 greys).
  assert.match(await page.textContent("#clipping"), /^After the table 6\.2 % of the luma lies below 16 and 7\.8 % above 235 \(0\.0 % and 0\.0 % before\)/);
  await page.check("#full-range");
  await page.check("#mark-clipping");
  await page.press("#divider", "Home");
  const table = moduleTable(["Gamma=1.0", "BlackLevel=16", "WhiteLevel=235"]);
  const stripe = (x, y) => ((x + y) & 7) < 4;
  for (const row of [0, 3]) {
    const data = await previewRow(row);
    for (let x = 0; x < 256; x++) {
      const got = data.slice(4 * x, 4 * x + 3), out = table[x];
      const want = !stripe(x, row) || (out > 0 && out < 255) ? [out, out, out] : out === 255 ? [255, 32, 32] : [32, 96, 255];
      assert.deepEqual(got, want, `row ${row}, grey ${x}`);
    }
  }
  // All "before": the picture's own 0 and 255 are marked (row 1 has
  // stripes at both ends).
  await page.press("#divider", "End");
  const before = await previewRow(1);
  assert.deepEqual([before.slice(0, 3), before.slice(4, 7), before.slice(4 * 255, 4 * 255 + 3)], [[32, 96, 255], [1, 1, 1], [255, 32, 32]]);
});

test("the pixel under the pointer is read out before and after, and a click takes a point, black, white or grey from it", async () => {
  await open("#gamma=1.6&black=0&white=255");
  // Grey x in column x, a row of 60 above the rest.
  await page.setInputFiles("#open-image", { name: "ramp.png", mimeType: "image/png", buffer: await greyPicture(256, 8, "y ? x : 60") });
  await page.waitForFunction(() => window.gammaEditor.state.picture?.name === "ramp.png");
  const pixel = async (x, y) => {
    const r = await page.evaluate(() => {
      const c = document.getElementById("preview"), b = c.getBoundingClientRect();
      return { left: b.left + c.clientLeft, top: b.top + c.clientTop, sx: c.clientWidth / c.width, sy: c.clientHeight / c.height };
    });
    return [r.left + (x + 0.5) * r.sx, r.top + (y + 0.5) * r.sy];
  };
  const readout = () => page.textContent("#pick-readout");
  const curve = (g, b, w) => moduleTable([`Gamma=${g}`, `BlackLevel=${b}`, `WhiteLevel=${w}`]);
  for (const [x, y, grey] of [[200, 5, 200], [7, 0, 60], [31, 3, 31]]) {
    await page.mouse.move(...(await pixel(x, y)));
    assert.equal(await readout(), `Pixel ${x}, ${y} of 256×8: Y' ${grey} before the table, ${curve("1.6", 0, 255)[grey]} after.`);
  }
  const fields = () => Promise.all(["#gamma-number", "#black-number", "#white-number"].map(f => page.inputValue(f)));
  await page.selectOption("#pick", "black");
  await page.mouse.click(...(await pixel(20, 4)));
  await page.selectOption("#pick", "white");
  await page.mouse.click(...(await pixel(230, 4)));
  assert.deepEqual(await fields(), ["1.600", "20", "230"]);
  assert.equal(await readout(), `Pixel 230, 4 of 256×8: Y' 230 before the table, 255 after.`, "the readout follows the table");
  // Grey 100 to mid-grey: t = 80 / 210, Gamma = 1000 ln t / ln 0.5.
  await page.selectOption("#pick", "grey");
  await page.mouse.click(...(await pixel(100, 4)));
  const gamma = Math.round(1000 * Math.log(80 / 210) / Math.log(0.5));
  assert.deepEqual(await fields(), [(gamma / 1000).toFixed(3), "20", "230"]);
  assert.equal(curve(gamma, 20, 230)[100], 127);
  await page.mouse.click(...(await pixel(10, 4)));
  assert.match(await page.textContent("#message"), /^Y' 10 lies outside Black Level 20 to White Level 230/);
  // A point from a pixel: on the curve as it stands, in Points mode.
  const before = await shownTable(page);
  await page.selectOption("#pick", "point");
  await page.mouse.click(...(await pixel(150, 4)));
  assert.equal(await page.isChecked("input[name=mode][value=points]"), true);
  assert.deepEqual(await Promise.all(["#point-input", "#point-output"].map(f => page.inputValue(f))), ["150", String(before[150])]);
  // The divider again: a click moves it.
  await page.selectOption("#pick", "divider");
  await page.mouse.click(...(await pixel(64, 4)));
  assert.equal(await page.evaluate(() => Math.round(window.gammaEditor.state.split * 256)), 65);
});

test("on a picture shown smaller than it is, the readout and a click take the named pixel's own Y', not the shown blend", async () => {
  await open("#gamma=1.6&black=0&white=255");
  // Neighbours far apart in grey, as in a photograph's fine detail.
  const grey = (x, y) => (x * 37 + y * 101) & 255;
  await page.setInputFiles("#open-image", { name: "detail.png", mimeType: "image/png", buffer: await greyPicture(2400, 1350, "(x * 37 + y * 101) & 255") });
  await page.waitForFunction(() => window.gammaEditor.state.picture?.name === "detail.png");
  const r = await page.evaluate(() => {
    const c = document.getElementById("preview"), b = c.getBoundingClientRect();
    return { left: b.left + c.clientLeft, top: b.top + c.clientTop, sx: c.clientWidth / c.width, sy: c.clientHeight / c.height, w: c.width };
  });
  assert.ok(r.w < 1200, "shown at " + r.w + " wide");
  const table = moduleTable(["Gamma=1.6", "BlackLevel=0", "WhiteLevel=255"]);
  for (const [x, y] of [[3, 2], [101, 57], [300, 200], [r.w - 1, 0]]) {
    await page.mouse.move(r.left + (x + 0.5) * r.sx, r.top + (y + 0.5) * r.sy);
    const m = /^Pixel (\d+), (\d+) of 2400×1350: Y' (\d+) before the table, (\d+) after\.$/.exec(await page.textContent("#pick-readout"));
    assert.ok(m, "a readout at " + x + ", " + y);
    const v = grey(Number(m[1]), Number(m[2]));
    assert.deepEqual([Number(m[3]), Number(m[4])], [v, table[v]], `pixel ${m[1]}, ${m[2]}`);
    await page.selectOption("#pick", "black");
    await page.mouse.down();
    await page.mouse.up();
    assert.equal(await page.inputValue("#black-number"), String(Math.min(v, 254)), `Black Level from pixel ${m[1]}, ${m[2]}`);
    await page.selectOption("#pick", "divider");
    await page.evaluate(() => { window.location.hash = "#gamma=1.6&black=0&white=255"; });
    await page.waitForFunction(() => window.gammaEditor.state.black === 0);
  }
});

test("a picture larger than the canvas holds is refused with the limit, and the picture shown stays", async () => {
  await open("");
  // Only the header: the page refuses by the size it states, before decoding.
  const png = (w, h) => {
    const b = Buffer.alloc(33);
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]).copy(b);
    b.write("IHDR", 12, "latin1");
    b.writeUInt32BE(w, 16);
    b.writeUInt32BE(h, 20);
    b[24] = 8; b[25] = 2;
    return b;
  };
  for (const [w, h, millions] of [[20000, 20000, "400.0"], [16385, 16384, "268.5"]]) {
    await page.setInputFiles("#open-image", { name: "huge.png", mimeType: "image/png", buffer: png(w, h) });
    await page.waitForFunction(() => document.getElementById("message").textContent !== "");
    assert.equal(await page.textContent("#message"), `Cannot open huge.png: this PNG is ${w}×${h} pixels (${millions} million); ` +
      "the page reads pictures of at most 268,435,456 pixels (268.4 million, 16384×16384). The picture shown stays.");
    assert.equal(await page.evaluate(() => window.gammaEditor.state.picture.kind), "test");
    await page.evaluate(() => { document.getElementById("message").textContent = ""; });
  }
});

test("the curve and the picture stand side by side at 1366x768, 800 px and 200 % zoom, the picture as large as its room", async () => {
  await open("#points=0/0,64/80,192/230,255/255&interp=pchip");
  const png = await greyPicture(1920, 1080, "(x >> 3) & 255");
  const cdp = await page.context().newCDPSession(page);
  // 200 % zoom of 1366x768 is a window of 683x384 CSS pixels, two device pixels each.
  for (const [w, h, scale] of [[1366, 768, 1], [800, 600, 1], [800, 900, 1], [683, 384, 2], [1920, 1080, 1]]) {
    if (scale === 1) await page.setViewportSize({ width: w, height: h });
    else await cdp.send("Emulation.setDeviceMetricsOverride", { width: w, height: h, deviceScaleFactor: scale, mobile: false });
    await page.setInputFiles("#open-image", { name: `wide-${w}x${h}.png`, mimeType: "image/png", buffer: png });
    await page.waitForFunction(name => window.gammaEditor.state.picture?.name === name, `wide-${w}x${h}.png`);
    const box = await page.evaluate(() => {
      const r = id => document.getElementById(id).getBoundingClientRect();
      const panel = document.querySelector(".preview-panel").getBoundingClientRect(), ticks = r("ticks-x");
      return { curve: r("curve"), preview: r("preview"), panel, ticksBottom: ticks.bottom + 12, scrollWidth: document.documentElement.scrollWidth,
        scrollHeight: document.documentElement.scrollHeight, save: r("save-ini"), ratio: devicePixelRatio, inner: [innerWidth, innerHeight] };
    });
    const label = `${w}x${h} at ${scale * 100} %`;
    assert.deepEqual([box.inner, box.ratio], [[w, h], scale], label + ": the window");
    assert.ok(box.preview.left >= box.curve.right, label + ": side by side");
    assert.ok(box.scrollWidth <= w, label + ": nothing wider than the window");
    // As wide as the panel, or as tall as the window below the picture's top allows.
    assert.ok(box.preview.right <= box.panel.right && (box.panel.right - box.preview.right < 40 || box.preview.bottom <= h), label);
    // Unscrolled, the whole curve and most of the picture at once; the controls further down.
    assert.ok(box.curve.top >= 0 && box.curve.bottom <= h, label + ": the whole curve in view, " + box.curve.top + " to " + box.curve.bottom);
    const seen = Math.min(h, box.preview.bottom) - Math.max(0, box.preview.top);
    assert.ok(seen >= 0.8 * box.preview.height, label + `: ${seen} of the picture's ${box.preview.height} rows in view`);
    assert.ok(box.preview.height >= 150, label + ": a picture to judge by, " + box.preview.height + " high");
    assert.ok(box.save.bottom <= box.scrollHeight, label + ": Save gamma.ini on the page");
    if (w === 1366) assert.ok(box.ticksBottom <= h, "at 1366x768 the input axis's numbers are in view in Points mode");
    if (w === 1920) assert.ok(box.preview.width > 1000, "a 1080p picture takes the room a 1920 window has: " + box.preview.width);
    if (scale !== 1) await cdp.send("Emulation.clearDeviceMetricsOverride");
  }
  await cdp.detach();
  await page.setViewportSize({ width: 1280, height: 900 });
});

test("with the pointer on the picture, the pixel's readout is in view beside it at 1366x768, 800 px and 200 % zoom", async () => {
  await open("");
  const png = await greyPicture(1920, 1080, "(x >> 3) & 255");
  const cdp = await page.context().newCDPSession(page);
  for (const [w, h, scale] of [[1366, 768, 1], [800, 600, 1], [683, 384, 2], [1920, 1080, 1]]) {
    if (scale === 1) await page.setViewportSize({ width: w, height: h });
    else await cdp.send("Emulation.setDeviceMetricsOverride", { width: w, height: h, deviceScaleFactor: scale, mobile: false });
    await page.setInputFiles("#open-image", { name: `hover-${w}x${h}.png`, mimeType: "image/png", buffer: png });
    await page.waitForFunction(name => window.gammaEditor.state.picture?.name === name, `hover-${w}x${h}.png`);
    const p = await page.evaluate(() => document.getElementById("preview").getBoundingClientRect().toJSON());
    // A quarter across: clear of the divider in the middle.
    await page.mouse.move(p.left + p.width / 4, p.top + Math.min(p.height, h - p.top) / 2);
    const readout = await page.evaluate(() => {
      const e = document.getElementById("pick-readout");
      return { text: e.textContent, top: e.getBoundingClientRect().top, bottom: e.getBoundingClientRect().bottom };
    });
    const label = `${w}x${h} at ${scale * 100} %`;
    assert.match(readout.text, /^Pixel \d+, \d+ of 1920×1080: Y' \d+ before the table, \d+ after\.$/, label);
    assert.ok(readout.top >= 0 && readout.bottom <= h, `${label}: the readout at ${readout.top} to ${readout.bottom}`);
    if (scale !== 1) await cdp.send("Emulation.clearDeviceMetricsOverride");
  }
  await page.mouse.move(0, 0);
  await cdp.detach();
  await page.setViewportSize({ width: 1280, height: 900 });
});

test("screenshot of the page", async () => {
  await open("#points=0/0,64/80,192/230,255/255&interp=pchip");
  const dir = env("GF_OUT_DIR");
  mkdirSync(dir, { recursive: true });
  await page.screenshot({ path: join(dir, "table-editor.png"), fullPage: true });
});

test("the page made no network request and logged no error", () => {
  assert.deepEqual(browser.problems, []);
});
