// How fast the table editor shows a change on large pictures and plays a
// 1080p clip through the table, in headless chromium (software rendering).
// Run by hand after scripts/install-deps.sh:  node bench/editor_bench.mjs
// Each case first checks that what the page shows is the picture through
// the table, then times; it prints medians of one run.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { openBrowser } from "../tests/editor/browser.mjs";
import { ffmpeg, mappedExactly, mappedFrame, pagePath } from "../tests/editor/helpers.mjs";

const CHANGES = 15;
const scratch = mkdtempSync(join(tmpdir(), "editor-bench-"));
const browser = await openBrowser();
const page = await browser.open(pagePath, "#gamma=1.6&black=16&white=235");
const median = xs => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Row y of the preview, all after (split 0) and all before (split 1): each
// after pixel must be its before pixel through the page's table.
async function checkRow(label) {
  const [before, after, table, full] = await page.evaluate(() => {
    const s = window.gammaEditor.state, c = document.getElementById("preview"), y = c.height >> 1;
    const row = split => {
      s.split = split;
      s.shownEdge = -1;
      document.getElementById("divider").dispatchEvent(new KeyboardEvent("keydown", { key: split ? "End" : "Home" }));
      return Array.from(c.getContext("2d").getImageData(0, y, c.width, 1).data);
    };
    return [row(1), row(0), Array.from(s.table), document.getElementById("full-range").checked];
  });
  for (let p = 0; p < before.length / 4; p++) {
    const want = mappedExactly(before.slice(4 * p, 4 * p + 3), table, full);
    if (want.join() !== after.slice(4 * p, 4 * p + 3).join())
      throw new Error(`${label}: pixel ${p} of the middle row is ${after.slice(4 * p, 4 * p + 3)}, not ${want}`);
  }
  await page.evaluate(() => { window.gammaEditor.state.split = 0.55; document.getElementById("divider").dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowLeft" })); });
}

// The middle row of the clip's frame as the page shows it, all before and
// all after: each within 2 levels a channel of ffmpeg's conversion of the
// frame with its Y' through the page's table, as gammahost preview makes
// it. Smaller than the frame, the page shows the pixel nearest each shown
// pixel's centre.
async function checkClipRow(label, file) {
  const [before, after, table, full, at, width, y, height] = await page.evaluate(() => {
    const s = window.gammaEditor.state, y = s.out.height >> 1;
    const row = split => {
      s.split = split;
      s.shownEdge = -1;
      document.getElementById("divider").dispatchEvent(new KeyboardEvent("keydown", { key: split ? "End" : "Home" }));
      return Array.from(s.out.data.subarray(4 * y * s.out.width, 4 * (y + 1) * s.out.width));
    };
    return [row(1), row(0), Array.from(s.table), document.getElementById("full-range").checked, s.frameTime, s.out.width, y, s.out.height];
  });
  const [W, H] = [1920, 1080], nearest = (i, n, of) => Math.floor((i + 0.5) * of / n);
  const identity = Array.from({ length: 256 }, (_, i) => i);
  for (const [got, lut, half] of [[before, identity, "before"], [after, table, "after"]]) {
    const frame = mappedFrame(file, at, lut, full), row = nearest(y, height, H);
    for (let p = 0; p < width; p++) {
      const want = frame.subarray(3 * (row * W + nearest(p, width, W)), 3 * (row * W + nearest(p, width, W)) + 3);
      for (let c = 0; c < 3; c++)
        if (Math.abs(got[4 * p + c] - want[c]) > 2)
          throw new Error(`${label}, ${half}: pixel ${p} of the middle row is ${got.slice(4 * p, 4 * p + 3)}, not ${want.join()}`);
    }
  }
  await page.evaluate(() => { window.gammaEditor.state.split = 0.55; document.getElementById("divider").dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowLeft" })); });
}

// A change of Gamma by its slider: the handler's time (the table, the text,
// the curve and the mapped half put on the canvas), and the time until the
// next frame is drawn after it.
async function timeChanges() {
  return page.evaluate(async n => {
    const slider = document.getElementById("gamma-slider"), handled = [], shown = [];
    for (let k = 0; k < n; k++) {
      await new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)));
      const t0 = performance.now();
      slider.value = String(1000 + 50 * (k % 10));
      slider.dispatchEvent(new Event("input"));
      const t1 = performance.now();
      await new Promise(r => requestAnimationFrame(r));
      handled.push(t1 - t0);
      shown.push(performance.now() - t0);
    }
    return { handled, shown };
  }, CHANGES);
}

async function stills() {
  for (const [w, h] of [[1920, 1080], [6000, 4000]]) {
    const file = join(scratch, `still-${w}x${h}.jpg`);
    ffmpeg(["-f", "lavfi", "-i", `testsrc2=s=${w}x${h}`, "-frames:v", "1", "-q:v", "3", file]);
    await page.setInputFiles("#open-image", file);
    await page.waitForFunction(name => window.gammaEditor.state.picture?.name === name, `still-${w}x${h}.jpg`);
    for (const actual of [false, true]) {
      await page.setChecked("#actual-size", actual);
      const shownSize = await page.$eval("#preview", c => c.width + "x" + c.height);
      await checkRow(`${w}x${h}`);
      const t = await timeChanges();
      console.log(`still ${w}x${h}, ${actual ? "1:1" : "fit"} view (${shownSize} mapped): a change of Gamma ` +
        `handled in ${median(t.handled).toFixed(1)} ms, on screen by the next frame ${median(t.shown).toFixed(1)} ms`);
    }
    await page.setChecked("#actual-size", false);
  }
}

async function clip() {
  const file = join(scratch, "clip-1080p.mp4");
  ffmpeg(["-f", "lavfi", "-i", "testsrc2=s=1920x1080:d=4:r=25", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
    "-colorspace", "smpte170m", "-color_range", "tv", file]);
  for (const [waveform, actual] of [[false, false], [false, true], [true, false], [true, true]]) {
    await page.setChecked("#actual-size", actual);
    await page.setChecked("#show-waveform", waveform);
    await page.setInputFiles("#open-clip", file);
    await page.waitForFunction(() => window.gammaEditor.state.picture?.name === "clip-1080p.mp4" &&
      window.gammaEditor.state.frameTime === 0);
    await checkClipRow("1080p clip", file);
    // The waveform of the first frame counts each of its pixels once.
    if (waveform && await page.evaluate(() => window.gammaEditor.state.waveform.before.counts.reduce((a, b) => a + b)) !== 1920 * 1080)
      throw new Error("the waveform does not count the frame's pixels");
    const run = await page.evaluate(async () => {
      const v = document.getElementById("clip"), s = window.gammaEditor.state;
      const shown0 = s.framesShown, t0 = performance.now();
      await v.play();
      await new Promise(r => v.addEventListener("ended", r, { once: true }));
      const q = v.getVideoPlaybackQuality();
      return { frames: s.framesShown - shown0, seconds: (performance.now() - t0) / 1000, decoded: q.totalVideoFrames, dropped: q.droppedVideoFrames };
    });
    // The last frame may still be on its way through the workers when the clip ends.
    await page.waitForTimeout(500);
    await checkClipRow("1080p clip, its last frame", file);
    const size = await page.$eval("#preview", c => c.width + "x" + c.height);
    console.log(`1080p clip at 25 fps, ${actual ? "1:1" : "fit"} view (${size} mapped), waveform ${waveform ? "on" : "off"}: ${run.frames} of the 99 frames after the first (shown on opening) mapped and shown ` +
      `in ${run.seconds.toFixed(2)} s, ${(run.frames / run.seconds).toFixed(1)} frames a second; the player dropped ${run.dropped} of ${run.decoded}`);
  }
}

// Opening a 10 MB gamma.ini of a million section headers before its
// [Gamma] section: the table shown must be the file's, then each open is
// timed, and one reading of it key by key beside.
async function bigIni() {
  const table = Array.from({ length: 256 }, (_, i) => 255 - i);
  const file = join(scratch, "gamma.ini");
  writeFileSync(file, "[other]\r\n".repeat(1_000_000) + "[Gamma]\r\n" + table.map((v, i) => i + "=" + v + "\r\n").join(""));
  const times = [];
  for (let k = 0; k < 5; k++) {
    await page.evaluate(() => { location.hash = "#gamma=1.3"; });
    await page.waitForFunction(() => location.hash.startsWith("#gamma="));
    const t0 = performance.now();
    await page.setInputFiles("#open-ini", file);
    await page.waitForFunction(() => location.hash.startsWith("#table="));
    times.push(performance.now() - t0);
    const shown = await page.evaluate(() => Array.from(window.gammaEditor.state.table));
    if (shown.join() !== table.join()) throw new Error("the big gamma.ini opened as another table");
  }
  const perKey = await page.evaluate(text => {
    const bytes = new TextEncoder().encode(text), t0 = performance.now();
    for (let i = 0; i < 256; i++) window.gammaEditor.profile.lookup(bytes, "Gamma", String(i), i);
    return performance.now() - t0;
  }, "[other]\r\n".repeat(1_000_000) + "[Gamma]\r\n");
  console.log(`gamma.ini of 10 MB, a million section headers: opened in ${median(times).toFixed(0)} ms ` +
    `(the 256 keys looked up one by one: ${perKey.toFixed(0)} ms)`);
}

try {
  await bigIni();
  await stills();
  await clip();
  if (browser.problems.length) throw new Error(browser.problems.join("\n"));
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}
