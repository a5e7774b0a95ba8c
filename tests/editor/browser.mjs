// Opens editor/table-editor.html in Debian's chromium, headless, with a
// fresh profile, and records everything the page should never do: a
// request for anything but the page itself, a console error, an uncaught
// exception.
import { mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, join } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

function onPath(name) {
  for (const dir of (process.env.PATH || "").split(delimiter)) {
    const candidate = join(dir, name);
    try {
      if (statSync(candidate).isFile()) return candidate;
    } catch {}
  }
  throw new Error(name + " is not on PATH (scripts/install-deps.sh installs it)");
}

export async function openBrowser() {
  const profile = mkdtempSync(join(tmpdir(), "editor-profile-"));
  const root = typeof process.getuid === "function" && process.getuid() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: onPath("chromium"),
    headless: true,
    chromiumSandbox: !root,  // root cannot use the sandbox
    acceptDownloads: true,
    viewport: { width: 1280, height: 900 },
    args: [
      "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync",
    ],
  });
  const problems = [];
  const watch = page => {
    page.on("console", m => { if (m.type() === "error") problems.push("console error: " + m.text()); });
    page.on("pageerror", e => problems.push("uncaught: " + e.message));
  };
  context.on("page", watch);
  for (const p of context.pages()) watch(p);
  context.on("request", r => {
    const url = r.url();
    if (!/^(file:|blob:|data:|about:blank$)/.test(url))
      problems.push("request: " + url);
  });
  return {
    context,
    problems,
    async open(file, fragment = "") {
      const page = context.pages()[0] || (await context.newPage());
      // A new document each time: going to the same file with another
      // fragment alone would not reload it.
      await page.goto("about:blank");
      await page.goto(pathToFileURL(file).href + fragment);
      await page.waitForFunction(() => window.gammaEditor !== undefined);
      return page;
    },
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The page's table as it shows it to a person: the numbers in <pre id="gamma-ini">.
export async function shownTable(page) {
  const text = await page.textContent("#gamma-ini");
  return tableOfIni(text);
}

export function tableOfIni(text) {
  const lines = text.split("\r\n");
  if (lines[0] !== "[Gamma]" || lines.length !== 258 || lines[257] !== "")
    throw new Error("not a gamma.ini of 256 lines: " + JSON.stringify(text.slice(0, 40)));
  return lines.slice(1, 257).map((line, i) => {
    const m = /^(\d+)=(\d+)$/.exec(line);
    if (!m || Number(m[1]) !== i) throw new Error("line " + (i + 2) + " is " + JSON.stringify(line));
    return Number(m[2]);
  });
}

export const hex = table => Array.from(table, v => v.toString(16).padStart(2, "0")).join("");

// Clicks "Save gamma.ini" and returns the downloaded bytes.
export async function saveDownload(page) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save-ini")]);
  if (download.suggestedFilename() !== "gamma.ini")
    throw new Error("the download is named " + download.suggestedFilename());
  const { readFile } = await import("node:fs/promises");
  return readFile(await download.path());
}

// The page's curve tables over a grid of [gamma, black, white], as one
// FNV-1a hash a table. Handed over as JSON text: the driver's own passing
// of large arrays takes several times longer than the tables themselves.
export async function pageGridHashes(page, grid) {
  return JSON.parse(await page.evaluate(json => {
    const grid = JSON.parse(json), out = new Array(grid.length);
    for (let n = 0; n < grid.length; n++) {
      const table = window.gammaEditor.curveTable(grid[n][0], grid[n][1], grid[n][2]);
      let h = 0x811c9dc5;
      for (let i = 0; i < 256; i++) h = Math.imul(h ^ table[i], 0x01000193);
      out[n] = h >>> 0;
    }
    return JSON.stringify(out);
  }, JSON.stringify(grid)));
}
