// What the page's tests share: the build's programs, the data files of
// cases, the grid of curve settings.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const top = fileURLToPath(new URL("../..", import.meta.url));
export const pagePath = top + "editor/table-editor.html";
export const dataFile = name => top + "tests/data/" + name;

export function env(name) {
  const v = process.env[name];
  if (!v) throw new Error(name + " is not set (the tests run from ctest)");
  return v;
}

// A program of the build, through the runner (Wine) for the Windows build.
export function run(program, args, options = {}) {
  const runner = process.env.GF_WINE ? [process.env.GF_WINE, "run", env("GF_WINEPREFIX")] : [];
  const argv = [...runner, program, ...args];
  return execFileSync(argv[0], argv.slice(1), { maxBuffer: 1 << 30, stdio: ["pipe", "pipe", "pipe"], ...options });
}

export const gammahost = (args, options) => run(env("GF_GAMMAHOST"), args, options);

// The module's table after these --set options, through gammahost.
export function moduleTable(sets, options) {
  const out = gammahost(["table", env("GF_MODULE"), ...sets.flatMap(s => ["--set", s])], options).toString();
  return out.trim().split("\n").map(line => Number(line.split(" ")[1]));
}

// Every Gamma with level pairs that include the edges, then every ordered
// level pair with Gammas from the bottom, the middle and the top of the range.
// Equal and reversed levels and negative Gammas, which a host can write into
// the settings' storage, with a few Gammas each.
export function curveGrid() {
  const pairs = [[0, 255], [16, 235], [0, 1], [254, 255], [1, 254], [100, 101], [0, 128], [127, 255],
    [16, 255], [0, 235], [37, 200], [64, 192]];
  const grid = [];
  for (let g = 0; g <= 3000; g++) for (const [b, w] of pairs) grid.push([g, b, w]);
  for (const g of [-3000, -1300, -1, 0, 1000, 1300, 3000])
    for (const [b, w] of [[100, 100], [200, 100], [255, 0], [0, 0], [-5, 300]]) grid.push([g, b, w]);
  for (const g of [-3000, -1000, -1]) for (const [b, w] of pairs) grid.push([g, b, w]);
  for (const g of [0, 10, 999, 1000, 1300, 2200, 3000])
    for (let b = 0; b < 256; b++) for (let w = b + 1; w < 256; w++) grid.push([g, b, w]);
  return grid;
}

// The module's 256 bytes for each setting of the grid, in one run.
export function moduleGridTables(grid) {
  const input = grid.map(s => s.join(" ")).join("\n") + "\n";
  return run(env("GF_MODULE_TABLES"), [env("GF_MODULE")], { input });
}

// FNV-1a over each table of 256 bytes; the page computes the same.
export function tableHashes(bytes) {
  const out = new Uint32Array(bytes.length / 256);
  for (let t = 0; t < out.length; t++) {
    let h = 0x811c9dc5;
    for (let i = 0; i < 256; i++) h = Math.imul(h ^ bytes[256 * t + i], 0x01000193);
    out[t] = h >>> 0;
  }
  return out;
}

// tests/data/key_point_cases.txt: name | interp | points | result.
export function keyPointCases() {
  return readFileSync(dataFile("key_point_cases.txt"), "utf8").split("\n")
    .filter(line => line.trim() && !line.startsWith("#"))
    .map(line => {
      const [name, interp, points, result] = line.split(" | ").map(f => f.trim());
      return result.startsWith("error:")
        ? { name, interp, points, error: result.slice(6).trim() }
        : { name, interp, points, table: result.split(" ").map(Number) };
    });
}

// tests/data/setting_value_cases.txt: name | key | text | value | words.
export function settingValueCases() {
  return readFileSync(dataFile("setting_value_cases.txt"), "utf8").split("\n")
    .filter(line => line.trim() && !line.startsWith("#"))
    .map(line => {
      const [name, key, text, value, words] = line.split(" | ");
      return { name, key, text, value, words };
    });
}

// tests/data/profile_cases.txt: name | key | result | file, the file in
// double quotes with C escapes, optionally as UTF-16 after its mark.
export function profileCases() {
  const cases = [];
  for (const line of readFileSync(dataFile("profile_cases.txt"), "latin1").split("\n")) {
    if (!line || line.startsWith("#")) continue;
    const parts = line.split("|");
    const [name, key, want] = parts.slice(0, 3).map(f => f.trim());
    const m = /^\s*(utf16le|utf16be)?\s*"(.*)"\s*$/.exec(parts.slice(3).join("|"));
    if (!m) throw new Error("malformed case line: " + line);
    const chars = [];
    const text = m[2];
    for (let i = 0; i < text.length; i++) {
      if (text[i] !== "\\") { chars.push(text.charCodeAt(i)); continue; }
      const e = text[++i];
      if (e === "x") { chars.push(parseInt(text.substr(i + 1, 2), 16)); i += 2; }
      else chars.push({ r: 13, n: 10, t: 9, 0: 0, '"': 34, "\\": 92 }[e]);
    }
    let bytes = chars;
    if (m[1] === "utf16le") bytes = [0xff, 0xfe, ...chars.flatMap(c => [c, 0])];
    if (m[1] === "utf16be") bytes = [0xfe, 0xff, ...chars.flatMap(c => [0, c])];
    cases.push({ name, key, want: Number(want), bytes });
  }
  return cases;
}

// tests/data/levels_cases.txt: "percentile | name | samples | percent | value"
// and "suggest | name | samples | clip | black white gamma | note", samples
// as V, V*N or A-B words, made into 256 counts.
export function levelsCases() {
  const counts = text => {
    const c = new Array(256).fill(0);
    for (const word of text.split(/\s+/).filter(Boolean)) {
      const m = /^(\d+)(?:-(\d+))?(?:\*(\d+))?$/.exec(word);
      if (!m) throw new Error("bad samples word " + word);
      for (let v = Number(m[1]); v <= Number(m[2] ?? m[1]); v++) c[v] += Number(m[3] ?? 1);
    }
    return c;
  };
  const cases = { percentile: [], suggest: [] };
  for (const line of readFileSync(dataFile("levels_cases.txt"), "utf8").split("\n")) {
    if (!line.trim() || line.startsWith("#")) continue;
    const [kind, name, samples, number, ...want] = line.split(" | ").map(f => f.trim());
    if (kind === "percentile") cases.percentile.push({ name, counts: counts(samples), percent: Number(number), value: Number(want[0]) });
    else if (kind === "suggest") {
      const [black, white, gamma] = want[0].split(" ").map(Number);
      cases.suggest.push({ name, counts: counts(samples), clip: Number(number), black, white, gamma, note: want[1] === "-" ? "" : want[1] });
    } else throw new Error("malformed case line: " + line);
  }
  return cases;
}

// A pixel through the table as the module maps Y' (BT.601), in whole
// numbers: its luma in thousandths, then Y' and the shift of R, G and B
// each rounded half up once.
export function mappedExactly([r, g, b], table, full) {
  const key = 299 * r + 587 * g + 114 * b;
  const half = (num, den) => Math.floor((2 * num + den) / (2 * den));
  const y = full ? half(key, 1000) : half(16 * 255000 + 219 * key, 255000);
  const shift = full ? half(1000 * table[y] - key, 1000) : half((table[y] - 16) * 255000 - 219 * key, 219000);
  return [r, g, b].map(c => Math.min(255, Math.max(0, c + shift)));
}

// ffmpeg, as the tests use it to make clips and read pictures.
export const ffmpeg = (args, input) => execFileSync("ffmpeg", ["-loglevel", "error", "-y", ...args], { maxBuffer: 1 << 30, input });

// A picture or a clip's frame as RGB bytes, converted with exact rounding.
export const rgbOf = (file, at) =>
  ffmpeg([...(at === undefined ? [] : ["-ss", String(at)]), "-i", file, "-frames:v", "1",
    "-vf", "scale=flags=accurate_rnd+full_chroma_int:out_color_matrix=bt601", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"]);

// A clip's frame with its Y' through the table, Cb and Cr as they are,
// then made RGB by ffmpeg's default conversion, as gammahost preview's
// picture is made (BT.601; full range where asked): as RGB bytes.
export function mappedFrame(file, at, table, full) {
  const probe = execFileSync("ffprobe", ["-v", "error", "-select_streams", "v:0", "-show_entries",
    "stream=width,height,pix_fmt", "-of", "csv=p=0", file]).toString().trim();
  const [width, height, pixFmt] = probe.split(",");
  const planes = ffmpeg(["-ss", String(at), "-i", file, "-frames:v", "1", "-f", "rawvideo", "-"]);
  for (let p = 0; p < width * height; p++) planes[p] = table[planes[p]];
  return ffmpeg(["-f", "rawvideo", "-pix_fmt", pixFmt, "-s", width + "x" + height, "-i", "-",
    "-vf", full ? "scale=in_range=full" : "null", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], planes);
}
