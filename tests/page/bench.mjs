// The browser build's figures on the emulated phone in headless Chromium
// (SwiftShader draws WebGL 2 on the CPU): the site's download size
// compressed, the time from the page's load to its first screen that takes a
// tap and to the menu, and frames per second at the zoo's gate plaza and on
// the ride through the city. One row each, as scripts/bench.sh prints them.
//   node tests/page/bench.mjs build-web/site   (SHOTS=DIR: a picture of each view)
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { site, phone, until } from "./browser.mjs";

const SITE = process.argv[2] || "build-web/site";
const SECONDS = Number(process.env.BENCH_SECONDS || 5);

function files(dir) {
  return readdirSync(dir).flatMap((f) => (statSync(join(dir, f)).isDirectory() ? files(join(dir, f)) : [join(dir, f)]));
}
const row = (name, value, unit, goal = "") => console.log(`${name.padEnd(34)} ${value.toFixed(2).padStart(10)} ${unit.padEnd(4)} ${goal}`);

// The views, reached as the desktop's window bench reaches them (bench/window.cpp):
// straight into the gameplay scene, no ad filled.
const VIEWS = {
  zoo_plaza: "store Level 3\nstore Player 1\nwait 1\npress @EndTimeline.Skip\nwait 7.5\n",
  city_ride: "store Level 2\nstore Player 1\nwait 9\naxis Vertical 1\nwait 6\n",
};

const bytes = files(SITE).reduce((n, f) => n + gzipSync(readFileSync(f), { level: 9 }).length, 0);
row("web/download_compressed", bytes / 1e6, "MB", "goal < 8");

const served = await site(SITE);
const { url, browser } = served;
try {
  {
    const page = await (await phone(browser)).newPage();
    await page.goto(url + "?autostart");
    await until(page, "the game's start", () => window.zdTimes?.start !== undefined, undefined, 60000);
    const t = await page.evaluate(() => window.zdTimes);
    row("web/load_to_ready", t.ready / 1000, "s", "goal < 3 (a tap to start)");
    await page.context().close();
  }
  for (const [name, script] of Object.entries(VIEWS)) {
    const context = await phone(browser);
    await context.addInitScript((text) => {
      window.zdPreRun = [() => {
        FS.writeFile("/tmp/view.zds", text);
        FS.writeFile("/tmp/noads.json", '{"formats":{"all":{"fill":0}}}');
      }];
    }, script);
    const page = await context.newPage();
    await page.goto(url + "?autostart&args=" + encodeURIComponent("--scene Main_Gameplay --ads /tmp/noads.json --script /tmp/view.zds"));
    // The script's waits are game time: the view stands once they are over.
    const wait = script.split("\n").filter((l) => l.startsWith("wait")).reduce((s, l) => s + Number(l.split(" ")[1]), 0);
    await until(page, "the game's start", () => window.zdTimes?.start !== undefined, undefined, 60000);
    await page.evaluate(() => { window.zdWantGuide = true; });
    await until(page, `${wait + 2} s of game time`, (s) => window.zdGuide?.time >= s, wait + 2, 180000);
    const fps = await page.evaluate((s) => new Promise((done) => {
      let n = 0;
      const t0 = performance.now();
      const tick = () => (performance.now() - t0 < s * 1000 ? (++n, requestAnimationFrame(tick)) : done((n * 1000) / (performance.now() - t0)));
      requestAnimationFrame(tick);
    }), SECONDS);
    row(`web/${name}_fps`, fps, "fps", "412 x 915 at 2.6, SwiftShader");
    if (process.env.SHOTS) await page.screenshot({ path: `${process.env.SHOTS}/bench_${name}.png` });
    await context.close();
  }
} finally {
  await served.close();
}
