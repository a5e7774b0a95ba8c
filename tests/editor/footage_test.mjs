// The table editor on the user's own footage, in headless chromium: clips
// made here with ffmpeg, opened, scrubbed and played through the table;
// pictures at full size in the 1:1 view; a frame held against gammahost
// preview of the same frame.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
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

// The fit view's size, for a picture wider than the panel: as wide as the
// panel's room, the height in proportion.
async function fitSize(width, height) {
  const [w, h, room] = await page.evaluate(() => {
    const c = document.getElementById("preview"), panel = document.querySelector(".preview-panel"), style = getComputedStyle(panel);
    return [c.width, c.height, panel.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 2];
  });
  assert.ok(w < width && Math.abs(w - room) <= 1, `shown ${w} wide in a room of ${room}`);
  assert.equal(h, Math.round(height * w / width));
  return [w, h];
}

async function openClip(file) {
  await page.setInputFiles("#open-clip", file);
  await page.waitForFunction(name => window.gammaEditor.state.picture?.name === name, basename(file));
}
// Plays the open clip through at a quarter of its speed: a frame that comes
// while the one before is still being shown gives way to the next, and how
// many keep up at full speed is the benchmark's to say, not a loaded machine's.
async function playToEnd() {
  await page.evaluate(() => { document.getElementById("clip").playbackRate = 0.25; });
  await page.click("#play");
  await page.waitForFunction(() => document.getElementById("clip").ended, null, { timeout: 30000 });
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

test("a playing clip shows its frames through the table as it stands", async t => {
  await open("#gamma=2.2");
  const file = makeClip("play.webm", vp9("yuv420p"));
  await openClip(file);
  await playToEnd();
  const { framesShown, frameTime } = await page.evaluate(() => window.gammaEditor.state);
  t.diagnostic(framesShown + " of 25 frames shown");
  assert.ok(framesShown >= 10, framesShown + " of 25 frames shown");
  assert.ok(frameTime >= 0.9, "the last frame shown is at " + frameTime + " s");
  assert.equal(await page.textContent("#play"), "Play");
  assertLikePreview(await beforeAndAfter(), file, frameTime, moduleTable(["Gamma=2.2"]), false, "the last frame");
});

test("a clip wider than the view shows, at each pixel, the frame's pixel nearest its centre", async () => {
  await open("#gamma=1.6&black=16&white=235");
  const file = makeClip("wide.webm", vp9("yuv420p"), "null", "1000x150");
  await openClip(file);
  const [W, H] = await fitSize(1000, 150);
  const nearest = (i, n, of) => Math.floor((i + 0.5) * of / n);
  const table = moduleTable(["Gamma=1.6", "BlackLevel=16", "WhiteLevel=235"]);
  const shownPixels = frame => {
    const out = Buffer.alloc(W * H * 3);
    for (let r = 0; r < H; r++)
      for (let x = 0; x < W; x++)
        frame.copy(out, 3 * (r * W + x), 3 * (nearest(r, H, 150) * 1000 + nearest(x, W, 1000)), 3 * (nearest(r, H, 150) * 1000 + nearest(x, W, 1000)) + 3);
    return out;
  };
  const [b, a] = await beforeAndAfter();
  for (const [got, lut, half] of [[b, IDENTITY, "before"], [a, table, "after"]]) {
    const d = difference(got, shownPixels(mappedFrame(file, 0, lut, false)));
    assert.ok(d.max <= 2 && d.mean < 0.5, `${half}: ${JSON.stringify(d)}`);
  }
});

test("Previous frame and Next frame, and the arrow keys, step exactly one frame, and the page names the clip and the frame", async () => {
  await open("#gamma=1.6&black=16&white=235");
  const file = makeClip("steps.webm", vp9("yuv420p"));
  await openClip(file);
  assert.equal(await page.textContent("#clip-name"), "steps.webm");
  await page.waitForFunction(() => /frame 1 of 25/.test(document.getElementById("clip-clock").textContent));
  assert.equal(await page.textContent("#clip-clock"), "0.000 s of 1.000 s, frame 1 of 25, 00:00:00:00");
  const stepTo = async (how, k) => {
    if (how.startsWith("#")) await page.click(how);
    else {
      await page.focus("#clip-time");
      await page.keyboard.press(how);
    }
    await page.waitForFunction(t => Math.abs(window.gammaEditor.state.frameTime - t) < 1e-6 &&
      !document.getElementById("clip").seeking, k / 25);
  };
  for (const [how, k] of [["#next-frame", 1], ["#next-frame", 2], ["ArrowRight", 3], ["ArrowLeft", 2], ["#previous-frame", 1]]) {
    await stepTo(how, k);
    // The frame shown is frame k: nearer ffmpeg's decoding of it than of its neighbours.
    const b = (await beforeAndAfter())[0];
    const near = [k - 1, k, k + 1].map(f => [f, difference(b, rgbOf(file, f / 25)).mean]).sort((x, y) => x[1] - y[1]);
    assert.equal(near[0][0], k, `${how} to frame ${k}: ${JSON.stringify(near)}`);
    assert.match(await page.textContent("#clip-clock"), new RegExp(`, frame ${k + 1} of 25, 00:00:00:${String(k).padStart(2, "0")}$`));
  }
  await stepTo("#previous-frame", 0);
  await page.click("#previous-frame");
  assert.equal(await page.evaluate(() => window.gammaEditor.state.frameTime), 0, "no frame before the first");
});

// A camera's clip at 30000/1001 frames a second with its sound running on
// past the last frame, so that the browser's duration is the sound's.
test("at 29.97 frames a second with sound past the last frame, the steps, frame numbers and timecodes are the frames'", async t => {
  await open("");
  if (await page.evaluate(() => document.createElement("video").canPlayType('video/mp4; codecs="avc1.640028"')) !== "probably")
    return t.skip("this browser does not play H.264");
  const file = join(scratch, "camera.mp4");
  ffmpeg(["-f", "lavfi", "-i", "testsrc2=s=160x120:r=30000/1001,trim=end_frame=66", "-f", "lavfi", "-i", "sine=d=3",
    ...TAGS, ...h264, "-c:a", "aac", file]);
  const times = spawnSync("ffprobe", ["-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts_time",
    "-of", "csv=p=0", file]).stdout.toString().trim().split("\n").map(Number).sort((a, b) => a - b);
  assert.equal(times.length, 66);
  await openClip(file);
  await page.waitForFunction(() => / of 66, /.test(document.getElementById("clip-clock").textContent), null, { timeout: 15000 });
  const at = async (how, k) => {
    if (how === "field") {
      // A time within the frame's span, as a person types it.
      await page.fill("#clip-at", (times[k] + 0.01).toFixed(3));
      await page.press("#clip-at", "Tab");
    } else await page.click(how);
    await page.waitForFunction(t => Math.abs(window.gammaEditor.state.frameTime - t) < 1e-5 &&
        !document.getElementById("clip").seeking, times[k]);
  };
  // Frame k of the table is shown, numbered k + 1, with the timecode of
  // whole seconds at 30 frames and the frame within.
  for (const [how, k, timecode] of [
    ["#next-frame", 1, "00:00:00:01"], ["field", 29, "00:00:00:29"], ["#next-frame", 30, "00:00:01:00"],
    ["#previous-frame", 29, "00:00:00:29"], ["field", 64, "00:00:02:04"], ["#next-frame", 65, "00:00:02:05"],
    ["#next-frame", 65, "00:00:02:05"], ["#previous-frame", 64, "00:00:02:04"],
  ]) {
    await at(how, k);
    // The clip's length is its video's, 66 frames, not the sound's 3 s.
    assert.match(await page.textContent("#clip-clock"), new RegExp(`^${times[k].toFixed(3)} s of 2\\.202 s, frame ${k + 1} of 66, ${timecode}$`), `${how} to frame ${k}`);
    const b = (await beforeAndAfter())[0];
    const near = [k - 1, k, k + 1].filter(f => f < 66).map(f => [f, difference(b, rgbOf(file, times[f])).mean]).sort((x, y) => x[1] - y[1]);
    assert.equal(near[0][0], k, `${how} to frame ${k}: ${JSON.stringify(near)}`);
  }
});

test("a clip whose codec the browser does not decode is refused with the line that makes a copy it plays", async () => {
  await open("");
  const file = join(scratch, "camera.mov");
  ffmpeg(["-f", "lavfi", "-i", "testsrc2=s=176x144:d=1:r=25", "-c:v", "h263", file]);
  await page.setInputFiles("#open-clip", file);
  await page.waitForFunction(() => document.getElementById("message").textContent !== "", null, { timeout: 25000 });
  assert.match(await page.textContent("#message"), /^Cannot play camera\.mov: this browser (cannot play it|shows no picture of it).*; a copy it plays: gammahost\.exe filter "camera\.mov" "camera-copy\.mp4" --set UseGammaFilter=0 -- -c:v libx264\.$/);
  // The line does what it says.
  const copy = join(scratch, "camera-copy.mp4");
  gammahost(["filter", env("GF_MODULE"), file, copy, "--set", "UseGammaFilter=0", "--quiet", "--", "-c:v", "libx264"]);
  const h264Plays = await page.evaluate(() => document.createElement("video").canPlayType('video/mp4; codecs="avc1.640028"')) === "probably";
  if (h264Plays) {
    await openClip(copy);
    assert.equal(await page.textContent("#clip-name"), "camera-copy.mp4");
  }
});

test("a broadcast stream or an old container is refused in words, with the line that makes a copy it plays", async () => {
  await open("");
  for (const [name, options, why] of [
    ["news.ts", ["-c:v", "libx264", "-pix_fmt", "yuv420p", "-f", "mpegts"], "it does not read this kind of file"],
    ["tape.avi", ["-c:v", "mpeg4"], "it does not read this kind of file"],
    ["camera.mov", ["-c:v", "h263"], "it decodes none of the file's tracks"],
  ]) {
    const file = join(scratch, name), base = name.replace(/\.[^.]*$/, "");
    ffmpeg(["-f", "lavfi", "-i", "testsrc2=s=176x144:d=1:r=25", ...options, file]);
    await page.evaluate(() => { document.getElementById("message").textContent = ""; });
    await page.setInputFiles("#open-clip", file);
    await page.waitForFunction(() => document.getElementById("message").textContent !== "", null, { timeout: 25000 });
    assert.equal(await page.textContent("#message"), `Cannot play ${name}: this browser cannot play it (${why}); a copy it plays: ` +
      `gammahost.exe filter "${name}" "${base}-copy.mp4" --set UseGammaFilter=0 -- -c:v libx264.`);
  }
});

test("a sound file is refused as one, with no copy line offered", async () => {
  await open("");
  for (const name of ["song.aac", "song.m4a"]) {
    const file = join(scratch, name);
    ffmpeg(["-f", "lavfi", "-i", "sine=d=1", "-c:a", "aac", file]);
    await page.evaluate(() => { document.getElementById("message").textContent = ""; });
    await page.setInputFiles("#open-clip", file);
    await page.waitForFunction(() => document.getElementById("message").textContent !== "", null, { timeout: 25000 });
    assert.equal(await page.textContent("#message"), `Cannot play ${name}: it is a sound file, with no picture to show.`);
  }
});

test("the pixel under the pointer is the frame's own, its Y' before and after the table", async () => {
  await open("#gamma=1.6&black=16&white=235");
  const file = makeClip("pick.webm", vp9("yuv420p"), "null", "1000x150");
  await openClip(file);
  await showTime(0.4, "field");
  const y = lumaPlane(file, 0.4, 1000, 150), table = moduleTable(["Gamma=1.6", "BlackLevel=16", "WhiteLevel=235"]);
  const nearest = (i, n, of) => Math.floor((i + 0.5) * of / n);
  const [W, H] = await fitSize(1000, 150);
  for (const [sx, sy] of [[0, 0], [321, 47], [W - 1, H - 1], [100, 60]]) {
    const at = await page.evaluate(([x, y]) => {
      const c = document.getElementById("preview"), b = c.getBoundingClientRect();
      return [b.left + c.clientLeft + (x + 0.5) * c.clientWidth / c.width, b.top + c.clientTop + (y + 0.5) * c.clientHeight / c.height];
    }, [sx, sy]);
    await page.mouse.move(...at);
    const [fx, fy] = [nearest(sx, W, 1000), nearest(sy, H, 150)], v = y[fy * 1000 + fx];
    assert.equal(await page.textContent("#pick-readout"),
      `Pixel ${fx}, ${fy} of 1000×150: Y' ${v} before the table, ${table[v]} after.`, `shown pixel ${sx}, ${sy}`);
  }
});

test("the readout under a resting pointer follows each frame stepped to by the keys", async () => {
  await open("#gamma=1.6&black=16&white=235");
  const file = makeClip("rest.webm", vp9("yuv420p"));
  await openClip(file);
  await showTime(0.4, "field");
  await page.waitForFunction(() => / frame 11 of 25/.test(document.getElementById("clip-clock").textContent));
  const planes = [10, 11, 12].map(k => lumaPlane(file, k / 25, 160, 120));
  const table = await page.evaluate(() => Array.from(window.gammaEditor.state.table));
  // A pixel whose Y' differs from frame to frame, where the pattern moves.
  let p = 0;
  while (planes[0][p] === planes[1][p] || planes[1][p] === planes[2][p]) p++;
  const at = await page.evaluate(([x, y]) => {
    const c = document.getElementById("preview"), b = c.getBoundingClientRect();
    return [b.left + c.clientLeft + (x + 0.5) * c.clientWidth / 160, b.top + c.clientTop + (y + 0.5) * c.clientHeight / 120];
  }, [p % 160, Math.floor(p / 160)]);
  await page.mouse.move(...at);
  const says = k => `Pixel ${p % 160}, ${Math.floor(p / 160)} of 160×120: Y' ${planes[k][p]} before the table, ${table[planes[k][p]]} after.`;
  assert.equal(await page.textContent("#pick-readout"), says(0));
  await page.focus("#clip-time");
  for (const [key, k] of [["ArrowRight", 1], ["ArrowRight", 2], ["ArrowLeft", 1]]) {
    await page.keyboard.press(key);
    await page.waitForFunction(t => Math.abs(window.gammaEditor.state.frameTime - t) < 1e-6 &&
      !document.getElementById("clip").seeking, (10 + k) / 25);
    assert.equal(await page.textContent("#pick-readout"), says(k), `${key} to frame ${10 + k}`);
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

test("Open image names the still shown and no other file, once a clip or the test picture takes its place too", async () => {
  await open("");
  const still = name => {
    const file = join(scratch, name);
    ffmpeg(["-f", "lavfi", "-i", "testsrc2=s=96x64", "-frames:v", "1", file]);
    return file;
  };
  const notPicture = join(scratch, "notes.png");
  writeFileSync(notPicture, "not a picture");
  const clip = makeClip("named.webm", vp9("yuv420p"));
  // Each: what the person does, the picture then shown, and the names in the two file fields and under the clip.
  const steps = [
    ["opens a still", () => page.setInputFiles("#open-image", still("a.png")), "a.png", ["a.png", "", ""]],
    ["opens a clip", () => openClip(clip), "named.webm", ["", "", "named.webm"]],
    ["opens another still", () => page.setInputFiles("#open-image", still("b.png")), "b.png", ["b.png", "", ""]],
    ["opens a file that is no picture", async () => {
      await page.setInputFiles("#open-image", notPicture);
      await page.waitForFunction(() => document.getElementById("message").textContent.startsWith("Cannot open notes.png"));
    }, "b.png", ["b.png", "", ""]],
    ["shows the test picture", () => page.click("#test-picture"), "", ["", "", ""]],
  ];
  for (const [what, act, shows, names] of steps) {
    await act();
    await page.waitForFunction(name => (window.gammaEditor.state.picture?.name ?? "") === name, shows);
    assert.deepEqual(await page.evaluate(() => [
      ...["open-image", "open-clip"].map(id => Array.from(document.getElementById(id).files, f => f.name).join()),
      document.getElementById("clip-info").offsetParent ? document.getElementById("clip-name").textContent : "",
    ]), names, what);
  }
});

test("a clip whose video track has no frames is refused in seconds, and the clip open before plays on", async () => {
  await open("#gamma=2.2");
  const first = makeClip("first.webm", vp9("yuv420p"));
  await openClip(first);
  // A video track of 160x120 and no frames, beside a second of sound.
  const empty = join(scratch, "noframes.webm");
  ffmpeg(["-f", "lavfi", "-i", "testsrc2=s=160x120:d=1:r=25", "-f", "lavfi", "-i", "sine=d=1", "-map", "0:v", "-map", "1:a",
    "-vf", "select=0", "-c:v", "libvpx-vp9", "-c:a", "libopus", empty]);
  await page.setInputFiles("#open-clip", empty);
  await page.waitForFunction(() => document.getElementById("message").textContent !== "", null, { timeout: 10000 });
  assert.equal(await page.textContent("#message"), "Cannot play noframes.webm: its video track holds no frames; first.webm stays open.");
  assert.equal(await page.evaluate(() => window.gammaEditor.state.picture.name), "first.webm");
  assert.equal(await page.evaluate(() => document.querySelectorAll("video").length), 1);
  await playToEnd();
  const { framesShown, frameTime } = await page.evaluate(() => window.gammaEditor.state);
  assert.ok(framesShown >= 10 && frameTime >= 0.9, `${framesShown} frames of first.webm shown, the last at ${frameTime} s`);
  assertLikePreview(await beforeAndAfter(), first, await page.evaluate(() => window.gammaEditor.state.frameTime),
    moduleTable(["Gamma=2.2"]), false, "first.webm's last frame");
});

test("1:1 shows a picture at its own size, pixel for pixel; the fit view shrinks it to the panel's room", async () => {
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
  await page.waitForFunction(() => window.gammaEditor.state.picture?.name === "stripes.png");
  const [fit] = await fitSize(w, h);
  await page.check("#actual-size");
  const size = await page.$eval("#preview", c => [c.width, c.height, c.clientWidth * devicePixelRatio]);
  assert.deepEqual(size, [w, h, w], "the picture's own pixels, one to each of the screen's");
  const [b, a] = await beforeAndAfter();
  assert.ok(b.equals(rgbOf(file)), "before: the picture as it is");
  assertMapped(b, a, moduleTable(["Gamma=1.8", "BlackLevel=10", "WhiteLevel=240"]), true, "1:1, full range as a PNG is");
  assert.ok(await page.$eval("#preview-scroll", e => e.scrollWidth > e.clientWidth), "wider than the page: it scrolls");
  // The tags stay at the corners of the view while it scrolls.
  const tags = await page.evaluate(() => {
    const view = document.getElementById("preview-scroll").getBoundingClientRect();
    return ["tag-before", "tag-after"].map(id => {
      const r = document.getElementById(id).getBoundingClientRect();
      return r.left >= view.left && r.right <= view.right;
    });
  });
  assert.deepEqual(tags, [true, true], "both tags in view");
  await page.uncheck("#actual-size");
  assert.equal(await page.$eval("#preview", c => c.width), fit);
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

// The frame's Y' plane, width x height bytes, as ffmpeg decodes it.
function lumaPlane(file, at, width, height) {
  return ffmpeg(["-ss", String(at), "-i", file, "-frames:v", "1", "-f", "rawvideo", "-"]).subarray(0, width * height);
}

test("Auto levels over the whole clip reads the frames gammahost levels --sample N reads, and gives its settings", async t => {
  const h264Plays = await open("").then(() => page.evaluate(() =>
    document.createElement("video").canPlayType('video/mp4; codecs="avc1.640028"'))) === "probably";
  // Each frame a level of its own, so that another frame read gives other
  // levels; over 300 frames a sample gammahost seeks to each one's time.
  const levelled = (name, seconds, options) => {
    const file = join(scratch, name);
    ffmpeg(["-f", "lavfi", "-i", `color=c=gray:s=160x120:r=25:d=${seconds}`, "-vf",
      "format=yuv444p,geq=lum='mod(20+3*N\\,190)+X/8':cb=128:cr=128", ...TAGS, ...options, file]);
    return file;
  };
  const four = levelled("four.webm", 4, vp9("yuv420p")), moving = levelled("moving.webm", 13.2, vp9("yuv420p"));
  const cases = [[four, 10], [four, 7], [four, 200], [moving, 1], [moving, 2]];
  if (h264Plays) {
    cases.push([levelled("four.mp4", 4, h264), 10]);
    // A camera's: 29.97 frames a second, its sound a second past the last frame.
    const camera = join(scratch, "camera-levels.mp4");
    ffmpeg(["-f", "lavfi", "-i", "color=c=gray:s=160x120:r=30000/1001:d=3", "-f", "lavfi", "-i", "sine=d=4", "-vf",
      "format=yuv444p,geq=lum='mod(20+3*N\\,190)+X/8':cb=128:cr=128", ...TAGS, ...h264, "-c:a", "aac", camera]);
    cases.push([camera, 10]);
  }
  for (const [file, n] of cases) {
    const label = `${basename(file)}, --sample ${n}`;
    await open("#gamma=1.3");
    await openClip(file);
    await page.selectOption("#levels-from", "clip");
    await page.fill("#levels-frames", String(n));
    await page.click("#auto-levels");
    await page.waitForFunction(() => !document.getElementById("auto-levels").disabled &&
      /^Black/.test(document.getElementById("levels-note").textContent), null, { timeout: 60000 });
    const report = gammahost(["levels", file, "--sample", String(n)]).toString();
    const want = /--set BlackLevel=(\d+) --set WhiteLevel=(\d+) --set Gamma=([\d.]+)/.exec(report).slice(1);
    const frames = /: (\d+) of (\d+) frames/.exec(report) || /: (\d+) frames? of \S+ spread over [\d.]+ s \(about (\d+) frames\)/.exec(report);
    t.diagnostic(label + ": " + report.split("\n")[0]);
    assert.deepEqual([await page.inputValue("#black-number"), await page.inputValue("#white-number"), await page.inputValue("#gamma-number")],
      [want[0], want[1], Number(want[2]).toFixed(3)], label);
    const note = await page.textContent("#levels-note");
    assert.match(note, new RegExp(`They are the frames gammahost levels --sample ${n} reads\\.$`), label);
    const read = frames[1] === frames[2] ? `all ${frames[2]} of the clip's frames` : `${frames[1]} of the clip's ${frames[2]} frames`;
    assert.match(note, new RegExp(`the luma of ${read} `), label);
    // Video range: the same curve inside 16..235, as gammahost ini --range video makes it.
    assert.ok(await page.isVisible("#keep-video-range"), label);
    await page.click("#keep-video-range");
    const ini = gammahost(["ini", env("GF_MODULE"), "--range", "video", "--set", "BlackLevel=" + want[0],
      "--set", "WhiteLevel=" + want[1], "--set", "Gamma=" + want[2]]);
    assert.equal(await page.textContent("#gamma-ini"), ini.toString("latin1"), label);
  }
});

test("the clipping shares are gammahost preview's for the same frame and table", async () => {
  const sets = ["Gamma=1.6", "BlackLevel=30", "WhiteLevel=200"];
  await open("#gamma=1.6&black=30&white=200");
  const file = makeClip("clipping.webm", vp9("yuv420p"));
  await openClip(file);
  await showTime(0.4, "field");
  assert.equal(await page.textContent("#range-note"), "Read as video range (Y' 16 to 235): the clip says so.");
  const png = join(scratch, "clipping.png");
  const run = spawnSync(env("GF_GAMMAHOST"), ["preview", env("GF_MODULE"), file, "--at", "0.4", "--output", png,
    ...sets.flatMap(s => ["--set", s])], { encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
  const stderr = run.stderr;
  const m = /after the table ([\d.]+ %) of its luma lies below 16 and ([\d.]+ %) above 235 \(([\d.]+ %) and ([\d.]+ %) before\)/.exec(stderr);
  assert.ok(m, "preview's note: " + stderr);
  assert.equal(await page.textContent("#clipping"), `After the table ${m[1]} of the luma lies below 16 and ${m[2]} above 235 ` +
    `(${m[3]} and ${m[4]} before), which a player shows as plain black and plain white.`);
});

test("the waveform's columns count the frame's own Y', before the table and after it", async () => {
  await open("#gamma=1.6&black=16&white=235");
  const [w, h] = [480, 90];
  const file = makeClip("waveform.webm", vp9("yuv420p"), "null", `${w}x${h}`);
  await openClip(file);
  await page.check("#show-waveform");
  await showTime(0.4, "field");
  const got = await page.evaluate(() => {
    const { before, after } = window.gammaEditor.state.waveform;
    const b64 = counts => {
      const bytes = new Uint8Array(counts.buffer);
      let s = "";
      for (let i = 0; i < bytes.length; i++) s += String.fromCharCode(bytes[i]);
      return btoa(s);
    };
    return { cols: before.cols, before: b64(before.counts), after: b64(after.counts) };
  });
  const counts = b64 => new Uint32Array(new Uint8Array(Buffer.from(b64, "base64")).buffer);
  const y = lumaPlane(file, 0.4, w, h), table = moduleTable(["Gamma=1.6", "BlackLevel=16", "WhiteLevel=235"]);
  const want = [new Uint32Array(320 * 256), new Uint32Array(320 * 256)];
  for (let p = 0; p < w * h; p++) {
    const col = Math.floor((p % w) * 320 / w);
    want[0][col * 256 + y[p]]++;
    want[1][col * 256 + table[y[p]]]++;
  }
  assert.equal(got.cols, 320);
  assert.deepEqual(counts(got.before), want[0], "before");
  assert.deepEqual(counts(got.after), want[1], "after");
  // Live while the clip plays: the waveform follows the frame shown.
  await page.click("#play");
  await page.waitForFunction(() => document.getElementById("clip").ended, null, { timeout: 10000 });
  await page.waitForFunction(() => window.gammaEditor.state.waveform.before.rows === 90);
  const last = await page.evaluate(() => window.gammaEditor.state.frameTime);
  const total = await page.evaluate(() => window.gammaEditor.state.waveform.before.counts.reduce((a, b) => a + b));
  assert.equal(total, w * h, "the paused last frame, every row (" + last + " s)");
});

test("the page made no network request and logged no error", () => {
  assert.deepEqual(browser.problems, []);
});
