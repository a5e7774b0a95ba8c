// The table editor as the release zip ships it: opened from the unpacked
// package, each example table opens to its own values, and its text is the
// example's bytes. GF_PACKAGE is the unpacked package's directory.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { openBrowser, shownTable, tableOfIni } from "./browser.mjs";
import { env } from "./helpers.mjs";

const pkg = env("GF_PACKAGE");
let browser;
before(async () => { browser = await openBrowser(); });
after(async () => { await browser?.close(); });

test("each example table opens to its own values", async () => {
  const examples = readdirSync(join(pkg, "examples")).filter(f => f.endsWith(".ini"));
  assert.ok(examples.length > 0);
  for (const name of examples) {
    const file = join(pkg, "examples", name);
    const bytes = readFileSync(file);
    const page = await browser.open(join(pkg, "table-editor.html"));
    await page.setInputFiles("#open-ini", file);
    await page.waitForFunction(() => location.hash.startsWith("#table="));
    assert.deepEqual(await shownTable(page), tableOfIni(bytes.toString("latin1")), name);
    assert.equal(await page.textContent("#gamma-ini"), bytes.toString("latin1"), name);
  }
});

test("the page made no network request and logged no error", () => {
  assert.deepEqual(browser.problems, []);
});
