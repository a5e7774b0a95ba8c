// editor/build.mjs: the committed page is what it makes of page.html and
// parts/, and a part it cannot inline faithfully is refused, not shipped.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import { runInNewContext } from "node:vm";

import { buildFromDisk, buildPage } from "../../editor/build.mjs";
import { pagePath } from "./helpers.mjs";

test("the committed table-editor.html is what build.mjs makes of page.html and parts/", () => {
  const built = buildFromDisk();
  const committed = readFileSync(pagePath, "utf8");
  if (committed === built) return;
  const a = committed.split("\n"), b = built.split("\n");
  let n = 0;
  while (a[n] === b[n]) n++;
  assert.fail(`line ${n + 1} differs: ${JSON.stringify(a[n])} committed, ${JSON.stringify(b[n])} built. ` +
    "Run node editor/build.mjs and commit the page with its parts.");
});

const template = '<script>\n"use strict";\n// editor/build.mjs puts the parts here.\n</script>\n';
const scriptOf = page => page.slice(page.indexOf("<script>") + 8, page.indexOf("</script>"));

test("a part's exports reach the parts that import them, under the names they import", () => {
  const page = buildPage(template, [
    ["tables", 'export const one = 1;\nexport function two() { return 2; }\nconst hidden = 3;\n'],
    ["profile", 'import { one, two as second } from "./tables.mjs";\nexport const three = one + second();\n'],
    ["view", 'import * as t from "./tables.mjs";\nimport * as profile from "./profile.mjs";\n' +
      "globalThis.seen = JSON.stringify([t.one, profile.three, typeof hidden, Object.keys(t)]);\n"],
  ]);
  const context = {};
  runInNewContext(scriptOf(page), context);
  assert.deepEqual(JSON.parse(context.seen), [1, 3, "undefined", ["one", "two"]]);
});

test("a part that cannot be inlined as it reads is refused", () => {
  for (const [name, sources, reason] of [
    ["a default export", [["tables", "export default 1;\n"]], /cannot inline "export default 1;"/],
    ["an export list", [["tables", "const a = 1;\nexport { a };\n"]], /cannot inline "export \{ a \};"/],
    ["an import of a later part", [["tables", 'import { a } from "./links.mjs";\n']], /imports links, which comes after it/],
    ["an import of no part", [["tables", 'import { a } from "./extra.mjs";\n']], /imports extra, which is no part/],
    ["an import from elsewhere", [["tables", 'import { readFileSync } from "node:fs";\n']], /cannot inline "import/],
    ["a name that hides a part", [["tables", "export const a = 1;\n"], ["view", "const tables = 2;\n"]],
      /parts\/view.mjs: declares tables, the name of a part/],
    ["the end of the script", [["tables", 'const s = "</script>";\n']], /holds <\/script/],
    ["a syntax error", [["tables", "export const a = ;\n"]], SyntaxError],
  ]) assert.throws(() => buildPage(template, sources), reason, name);
  assert.throws(() => buildPage("<script></script>", []), /needs the line/);
});
