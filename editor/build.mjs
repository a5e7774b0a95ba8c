// Makes editor/table-editor.html, the page as shipped, from page.html and
// the ES modules under parts/. A browser loads no module from file://, so
// each part becomes one function scope of the page's single inline script,
// its exports a frozen object named after the part and its imports read
// from the parts before it.
//   node editor/build.mjs          writes table-editor.html
//   node editor/build.mjs --check  fails when table-editor.html is not what it would write
// The parts keep to what this reads: `import { a, b as c } from "./part.mjs";`,
// `import * as name from "./part.mjs";`, and `export` before a top-level
// function, const, let or class of one name.
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import { Script } from "node:vm";

const here = new URL(".", import.meta.url);
export const pagePath = new URL("table-editor.html", here);

// In page order: each part imports only from those before it.
export const parts = ["tables", "profile", "links", "levels", "picture", "planes", "scopes", "model", "view"];

const MARKER = "// editor/build.mjs puts the parts here.\n";
const NAMED = /^import\s*\{([^}]*)\}\s*from\s*"\.\/([\w-]+)\.mjs";[ \t]*\n/gm;
const NAMESPACE = /^import \* as (\w+) from "\.\/([\w-]+)\.mjs";[ \t]*\n/gm;
const EXPORT = /^export ((?:async )?function\*? |const |let |class )(\w+)/gm;

const heading = text => "// ---- " + text + " " + "-".repeat(Math.max(3, 67 - text.length));

// Braces around names, for an object or a pattern: on one line, or on
// lines of about 100 columns.
function braces(names) {
  const one = "{ " + names.join(", ") + " }";
  if (one.length <= 80) return one;
  const lines = [];
  let line = "";
  for (const n of names) {
    if (line && line.length + n.length > 96) { lines.push(line.trimEnd()); line = ""; }
    line += n + ", ";
  }
  lines.push(line.trimEnd());
  return "{\n" + lines.map(l => "  " + l).join("\n") + "\n}";
}

// One part as a statement of the page's script. earlier: the parts already
// in the page.
export function inlinePart(name, source, earlier) {
  const fail = why => { throw new Error(`parts/${name}.mjs: ${why}`); };
  if (!source.endsWith("\n")) source += "\n";
  const from = part => {
    if (earlier.includes(part)) return part;
    fail(parts.includes(part) ? `imports ${part}, which comes after it` : `imports ${part}, which is no part`);
  };
  let body = source
    .replace(NAMED, (_, names, part) => {
      const fields = names.split(",").map(n => n.trim()).filter(Boolean).map(n => {
        const m = /^(\w+)(?:\s+as\s+(\w+))?$/.exec(n);
        if (!m) fail(`cannot read the import "${n}"`);
        return m[2] ? m[1] + ": " + m[2] : m[1];
      });
      return `const ${braces(fields)} = ${from(part)};\n`;
    })
    // Under its own name the part is in scope already.
    .replace(NAMESPACE, (_, alias, part) => (alias === from(part) ? "" : `const ${alias} = ${part};\n`));
  const exported = [];
  body = body.replace(EXPORT, (_, kind, id) => { exported.push(id); return kind + id; });
  const stray = /^\s*(import|export)\b.*$/m.exec(body);
  if (stray) fail(`cannot inline "${stray[0].trim()}"`);
  // A top-level name that is a part's would hide that part here.
  for (const m of body.matchAll(/^(?:const|let|var|class|(?:async )?function\*?) (\w+)/gm))
    if (parts.includes(m[1])) fail(`declares ${m[1]}, the name of a part`);
  if (/<\/script/i.test(body)) fail("holds </script, which would end the page's script");
  const head = heading(`${name}: editor/parts/${name}.mjs`) + "\n";
  if (exported.length === 0) return head + "(() => {\n" + body + "})();\n";
  return head + `const ${name} = (() => {\n` + body + `return Object.freeze(${braces(exported)});\n})();\n`;
}

// The page from its template and its parts' sources, in page order.
export function buildPage(template, sources) {
  if (template.split(MARKER).length !== 2)
    throw new Error("page.html needs the line " + JSON.stringify(MARKER) + " once");
  const done = [], pieces = [];
  for (const [name, source] of sources) {
    pieces.push(inlinePart(name, source, done));
    done.push(name);
  }
  const script = pieces.join("\n");
  // A part that does not parse once inlined fails here, not in a browser.
  new Script('"use strict";\n' + script, { filename: "table-editor.html" });
  return template.replace(MARKER, () => script);
}

export function buildFromDisk() {
  const files = readdirSync(new URL("parts/", here)).filter(f => f.endsWith(".mjs")).sort();
  const listed = parts.map(p => p + ".mjs").sort();
  if (files.join() !== listed.join()) throw new Error(`parts/ holds ${files.join(", ")}; build.mjs lists ${listed.join(", ")}`);
  const read = file => readFileSync(new URL(file, here), "utf8");
  return buildPage(read("page.html"), parts.map(p => [p, read(`parts/${p}.mjs`)]));
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  try {
    const page = buildFromDisk();
    if (process.argv[2] !== "--check") writeFileSync(pagePath, page);
    else if (readFileSync(pagePath, "utf8") !== page)
      throw new Error("editor/table-editor.html is not what editor/build.mjs makes of page.html and parts/: run node editor/build.mjs");
  } catch (err) {
    console.error("build.mjs: " + err.message);
    process.exit(1);
  }
}
