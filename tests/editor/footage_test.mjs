// The table editor on the user's own footage, in headless chromium: clips
// made here with ffmpeg, opened, scrubbed and played through the table;
// pictures at full size in the 1:1 view; a frame held against gammahost
// preview of the same frame.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { after, before, test } from "node:test";

import { openBrowser } from "./browser.mjs";
import { env, ffmpeg, gammahost, mappedExactly, mappedFrame, moduleTable, pagePath, rgbOf } from "./helpers.mjs";

let browser, page, scratch;
before(async () => {
  browser = await openBrowser();
  scratch = mkdtempSync(join(tmpdir(), "editor-footage-"));
});
after(async () => {
  await browser?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const open = fragment => browser.open(pagePath, fragment).then(p => (page = p));

// One second of ffmpeg's test pattern at 25 frames a second, 160x120
// unless size says otherwise, tagged as BT.601 video range unless the
// options say otherwise.
const TAGS = ["-colorspace", "smpte170m", "-color_primaries", "smpte170m", "-color_trc", "smpte170m"];
function makeClip(name, options, filter = "null", size = "160x120") {
  const file = join(scratch, name);
  ffmpeg(["-f", "lavfi", "-i", `testsrc2=s=${size}:d=1:r=25`, "-vf", filter, ...TAGS, ...options, file]);
  return file;
}
const vp9 = (pixFmt, range = "tv") => ["-c:v", "libvpx-vp9", "-pix_fmt", pixFmt, "-color_range", range, "-crf", "20", "-b:v", "0", "-deadline", "realtime"];
const h264 = ["-c:v", "libx264", "-pix_fmt", "yuv420p", "-color_range", "tv", "-crf", "18"];

// The preview's pixels as RGB bytes, through base64: the driver passes a
// long array of numbers slowly.
async function shown() {
  const b64 = await page.evaluate(() => {
    const c = document.getElementById("preview"), d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let s = "";
    for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return btoa(s);
  });
  return Buffer.from(b64, "base64");
}
// All "before" (the divider at the right edge), then all "after".
async function beforeAndAfter() {
  await page.press("#divider", "End");
  const b = await shown();
  await page.press("#divider", "Home");
  return [b, await shown()];
}

// How far two RGB pictures differ, per channel: the most and the mean,
// over the pixels that keep(p) keeps.
function difference(a, b, keep = () => true) {
  let max = 0, sum = 0, n = 0;
  for (let p = 0; p < a.length / 3; p++) {
    if (!keep(p)) continue;
    for (let c = 3 * p; c < 3 * p + 3; c++) {
      const d = Math.abs(a[c] - b[c]);
      max = Math.max(max, d);
      sum += d;
      n++;
    }
  }
  return { max, mean: sum / n, pixels: n / 3 };
}

// Every pixel of after is its pixel of before through the table.
function assertMapped(b, a, table, full, label) {
  const want = Buffer.alloc(b.length);
  for (let p = 0; p < b.length / 3; p++) want.set(mappedExactly([b[3 * p], b[3 * p + 1], b[3 * p + 2]], table, full), 3 * p);
  assert.deepEqual(difference(a, want), { max: 0, mean: 0, pixels: b.length / 3 }, label);
}

// A clip's frame before and after, each within 2 levels a channel of the
// frame as gammahost preview makes it, and within half a level on the mean.
const IDENTITY = Array.from({ length: 256 }, (_, i) => i);
function assertLikePreview([b, a], file, at, table, full, label) {
  for (const [got, lut, half] of [[b, IDENTITY, "before"], [a, table, "after"]]) {
    const d = difference(got, mappedFrame(file, at, lut, full));
    assert.ok(d.max <= 2 && d.mean < 0.5, `${label}, ${half}: ${JSON.stringify(d)}`);
  }
}

async function openClip(file) {
  await page.setInputFiles("#open-clip", file);
  await page.waitForFunction(name => window.gammaEditor.state.picture?.name === name, basename(file));
}
async function showTime(seconds, how) {
  if (how === "slider") await page.fill("#clip-time", String(seconds));
  else {
    await page.fill("#clip-at", String(seconds));
    await page.press("#clip-at", "Tab");
  }
  await page.waitForFunction(t => Math.abs(window.gammaEditor.state.frameTime - t) < 0.001 &&
    !document.getElementById("clip").seeking, seconds);
}

test("a clip opens at its first frame, scrubs to any frame, and each is shown before and after the table", async t => {
  const sets = ["Gamma=1.6", "BlackLevel=16", "WhiteLevel=235"];
  const table = moduleTable(sets);
  await open("#gamma=1.6&black=16&white=235");
  const playable = await page.evaluate(() => document.createElement("video").canPlayType('video/mp4; codecs="avc1.640028"'));
  t.diagnostic("canPlayType H.264: " + JSON.stringify(playable));
  const clips = [["VP9 WebM", makeClip("clip.webm", vp9("yuv420p"))]];
  if (playable === "probably") clips.push(["H.264 MP4", makeClip("clip.mp4", h264)]);
  for (const [name, file] of clips) {
    await openClip(file);
    assert.equal(await page.evaluate(() => window.gammaEditor.state.frameTime), 0, name);
    assert.deepEqual(await page.$eval("#preview", c => [c.width, c.height]), [160, 120], name);
    assert.equal(await page.isChecked("#full-range"), false, name + ": the clip says video range");
    for (const [seconds, how] of [[0.4, "field"], [0.72, "slider"], [0, "field"]]) {
      await showTime(seconds, how);
      const [b, a] = await beforeAndAfter();
      // The frame shown is the one at that time: nearer ffmpeg's decoding of
      // it than of the frames on either side.
      const k = Math.round(seconds * 25);
      const near = [k - 1, k, k + 1].filter(f => f >= 0).map(f => [f, difference(b, rgbOf(file, f / 25)).mean]);
      near.sort((x, y) => x[1] - y[1]);
      assert.equal(near[0][0], k, `${name} at ${seconds} s: ${JSON.stringify(near)}`);
      assertLikePreview([b, a], file, seconds, table, false, `${name} at ${seconds} s`);
    }
  }
});

test("a clip's range comes from its own tags, and full range maps Y' as 0 to 255", async () => {
  await open("#gamma=0.6");
  const file = makeClip("full.webm", vp9("yuv420p", "pc"));
  await openClip(file);
  assert.equal(await page.isChecked("#full-range"), true);
  assertLikePreview(await beforeAndAfter(), file, 0, moduleTable(["Gamma=0.6"]), true, "full range");
  // Told otherwise, the page converts the frame, both halves, as video
  // range: the "before" half at once, the divider left where it stands.
  await page.press("#divider", "End");
  await page.uncheck("#full-range");
  const before = difference(await shown(), mappedFrame(file, 0, IDENTITY, false));
  assert.ok(before.max <= 2 && before.mean < 0.5, "before, as video range: " + JSON.stringify(before));
  assertLikePreview(await beforeAndAfter(), file, 0, moduleTable(["Gamma=0.6"]), false, "full range shown as video range");
});

test("a playing clip shows its frames through the table as it stands", async () => {
  await open("#gamma=2.2");
  const file = makeClip("play.webm", vp9("yuv420p"));
  await openClip(file);
  await page.click("#play");
  await page.waitForFunction(() => document.getElementById("clip").ended, null, { timeout: 10000 });
  const { framesShown, frameTime } = await page.evaluate(() => window.gammaEditor.state);
  assert.ok(framesShown >= 20, framesShown + " of 25 frames shown");
  assert.ok(frameTime >= 0.9, "the last frame shown is at " + frameTime + " s");
  assert.equal(await page.textContent("#play"), "Play");
  assertLikePreview(await beforeAndAfter(), file, frameTime, moduleTable(["Gamma=2.2"]), false, "the last frame");
});

test("a clip wider than the view shows, at each pixel, the frame's pixel nearest its centre", async () => {
  await open("#gamma=1.6&black=16&white=235");
  const file = makeClip("wide.webm", vp9("yuv420p"), "null", "1000x150");
  await openClip(file);
  assert.deepEqual(await page.$eval("#preview", c => [c.width, c.height]), [640, 96]);
  const nearest = (i, n, of) => Math.floor((i + 0.5) * of / n);
  const table = moduleTable(["Gamma=1.6", "BlackLevel=16", "WhiteLevel=235"]);
  const shownPixels = frame => {
    const out = Buffer.alloc(640 * 96 * 3);
    for (let r = 0; r < 96; r++)
      for (let x = 0; x < 640; x++)
        frame.copy(out, 3 * (r * 640 + x), 3 * (nearest(r, 96, 150) * 1000 + nearest(x, 640, 1000)), 3 * (nearest(r, 96, 150) * 1000 + nearest(x, 640, 1000)) + 3);
    return out;
  };
  const [b, a] = await beforeAndAfter();
  for (const [got, lut, half] of [[b, IDENTITY, "before"], [a, table, "after"]]) {
    const d = difference(got, shownPixels(mappedFrame(file, 0, lut, false)));
    assert.ok(d.max <= 2 && d.mean < 0.5, `${half}: ${JSON.stringify(d)}`);
  }
});

test("a file that is no clip is refused with a message, and the picture stays", async () => {
  await open("");
  const file = join(scratch, "notes.webm");
  writeFileSync(file, "not a clip");
  await page.setInputFiles("#open-clip", file);
  await page.waitForFunction(() => document.getElementById("message").textContent !== "");
  assert.match(await page.textContent("#message"), /Cannot play notes.webm/);
  assert.equal(await page.evaluate(() => window.gammaEditor.state.picture.kind), "test");
  assert.ok(await page.isHidden("#clip-controls"));
});

test("1:1 shows a picture at its own size, pixel for pixel; the fit view shrinks it to 640", async () => {
  await open("#gamma=1.8&black=10&white=240");
  // One-pixel stripes, which any scaling would blur.
  const [w, h] = [1600, 300];
  const png = await page.evaluate(([w, h]) => {
    const c = document.createElement("canvas");
    c.width = w;
    c.height = h;
    const x = c.getContext("2d"), img = x.createImageData(w, h);
    for (let p = 0; p < w * h; p++) {
      const col = p % w, v = col % 2 ? 40 : 200;
      img.data.set([v, (v + col) % 256, 120, 255], 4 * p);
    }
    x.putImageData(img, 0, 0);
    return c.toDataURL("image/png").split(",")[1];
  }, [w, h]);
  const file = join(scratch, "stripes.png");
  writeFileSync(file, Buffer.from(png, "base64"));
  await page.setInputFiles("#open-image", file);
  await page.waitForFunction(() => document.getElementById("preview").width === 640);
  await page.check("#actual-size");
  const size = await page.$eval("#preview", c => [c.width, c.height, c.clientWidth * devicePixelRatio]);
  assert.deepEqual(size, [w, h, w], "the picture's own pixels, one to each of the screen's");
  const [b, a] = await beforeAndAfter();
  assert.ok(b.equals(rgbOf(file)), "before: the picture as it is");
  assertMapped(b, a, moduleTable(["Gamma=1.8", "BlackLevel=10", "WhiteLevel=240"]), false, "1:1");
  assert.ok(await page.$eval("#preview-scroll", e => e.scrollWidth > e.clientWidth), "wider than the page: it scrolls");
  await page.uncheck("#actual-size");
  assert.equal(await page.$eval("#preview", c => c.width), 640);
});

// gammahost preview's PNG: the frame before and after side by side, each
// half width x height, as RGB bytes.
function previewHalves(file, at, sets, width, height) {
  const png = join(scratch, "preview.png");
  gammahost(["preview", env("GF_MODULE"), file, "--at", String(at), "--output", png, "-y", "--quiet", ...sets.flatMap(s => ["--set", s])]);
  const both = rgbOf(png), halves = [0, 1].map(() => Buffer.alloc(width * height * 3));
  for (let y = 0; y < height; y++)
    for (const side of [0, 1]) both.copy(halves[side], y * width * 3, (2 * y + side) * width * 3, (2 * y + side + 1) * width * 3);
  return halves;
}

test("the page's frame agrees with gammahost preview of the same frame", async t => {
  const sets = ["Gamma=1.6", "BlackLevel=16", "WhiteLevel=235"];
  await open("#gamma=1.6&black=16&white=235");
  const h264Plays = await page.evaluate(() => document.createElement("video").canPlayType('video/mp4; codecs="avc1.640028"')) === "probably";
  // The preview labels the top rows of each half. Every other pixel is
  // held, those of colours that clip in RGB too (a channel at 0 or 255):
  // the page maps Y' before it converts, as preview does.
  const [w, h, labelled] = [160, 120, 20];
  for (const [name, file] of [
    ["VP9 4:4:4, colours at 60 %", makeClip("d444.webm", vp9("yuv444p"), "hue=s=0.6")],
    ["VP9 4:4:4, colours that clip", makeClip("s444.webm", vp9("yuv444p"), "hue=s=1.6")],
    // Subsampled chroma: each Cb, Cr pair serves the pixels it covers.
    ["VP9 4:2:0", makeClip("c420.webm", vp9("yuv420p"))],
    ["VP9 4:2:0, colours that clip", makeClip("s420.webm", vp9("yuv420p"), "hue=s=1.6")],
    ...(h264Plays ? [["H.264 4:2:0, colours that clip", makeClip("s420.mp4", h264, "hue=s=1.6")]] : []),
  ]) {
    await openClip(file);
    await showTime(0.4, "field");
    const [b, a] = await beforeAndAfter();
    const [pb, pa] = previewHalves(file, 0.4, sets, w, h);
    const all = p => p >= labelled * w;
    const clipped = p => all(p) && [...pa.subarray(3 * p, 3 * p + 3)].some(v => v === 0 || v === 255);
    const d = { before: difference(b, pb, all), after: difference(a, pa, all), afterClipped: difference(a, pa, clipped) };
    t.diagnostic(name + ": " + JSON.stringify(d, (k, v) => (typeof v === "number" ? Math.round(v * 1000) / 1000 : v)));
    for (const half of ["before", "after"])
      assert.ok(d[half].max <= 2 && d[half].mean < 0.5, `${name}, ${half}: ${JSON.stringify(d[half])}`);
    if (name.includes("clip")) assert.ok(d.afterClipped.pixels > 1000, name + ": colours that clip");
  }
});

test("the page made no network request and logged no error", () => {
  assert.deepEqual(browser.problems, []);
});
