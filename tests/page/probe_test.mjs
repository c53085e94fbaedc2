// The browser's window in our page on an emulated phone: the canvas at the
// device's pixels, fingers as separate pointers, keys, rotation, the page
// hidden and shown, and a second visit with the network cut.
//   node --test tests/page/probe_test.mjs   (SITE=build-web/probe-site)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { site, phone, Fingers, until, PHONE } from "./browser.mjs";

const SITE = process.env.SITE || "build-web/probe-site";
let served, browser, url;

before(async () => ({ url, browser } = served = await site(SITE)));
after(async () => served?.close());

const probe = (page) => page.evaluate(() => window.zdProbe);
const frames = async (page, more = 3) => {
  const now = (await probe(page))?.frames ?? 0;
  await until(page, `${more} more frames`, (n) => (window.zdProbe?.frames ?? 0) >= n, now + more);
};

async function started(context) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(url);
  await until(page, "the start button", () => !document.getElementById("start").classList.contains("hidden"));
  await page.touchscreen.tap(PHONE.height / 2, PHONE.width / 2 + 60);  // "Tap to start", under the bar
  await until(page, "the first frames", () => window.zdProbe?.frames > 2);
  assert.deepEqual(errors, []);
  return page;
}

test("fingers, keys, size, rotation and visibility reach the game", async () => {
  const context = await phone(browser);
  const page = await started(context);
  let p = await probe(page);
  // Drawn pixel for pixel: the CSS size times the pixel ratio.
  assert.deepEqual([p.width, p.height, p.ratio], [Math.round(915 * 2.6), Math.round(412 * 2.6), 2.6]);

  const fingers = await Fingers.of(page);
  const taps = p.taps;
  // A finger resting on the joystick, a second one tapping a button, both at once.
  await fingers.start(1, 100, 300);
  await fingers.start(2, 800, 100);
  await frames(page);
  p = await probe(page);
  const down = p.pointers.filter((q) => q.down).map((q) => [Math.round(q.x), Math.round(q.y)]).sort((a, b) => a[0] - b[0]);
  assert.deepEqual(down, [[260, 780], [2080, 260]]);
  // The tapping finger lifts, the resting one stays down and then moves.
  await fingers.end(2);
  await fingers.move(1, 140, 280);
  await frames(page);
  p = await probe(page);
  assert.equal(p.taps, taps + 2, "each finger went down once");
  assert.deepEqual(p.pointers.filter((q) => q.down).map((q) => [Math.round(q.x), Math.round(q.y)]), [[364, 728]]);
  await fingers.end(1);
  await frames(page);
  assert.equal((await probe(page)).pointers.filter((q) => q.down).length, 0);

  await page.keyboard.press("a");
  await page.keyboard.press("Space");
  await page.keyboard.press("ArrowLeft");
  await frames(page);
  assert.match((await probe(page)).keys, /A Space Left$/);

  // Held upright the game plays in a 9:16 band under the hint to turn the phone.
  await page.setViewportSize({ width: PHONE.width, height: PHONE.height });
  await frames(page);
  p = await probe(page);
  assert.deepEqual([p.width, p.height], [Math.round(412 * 2.6), Math.round(((412 * 16) / 9) * 2.6)]);
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display), "flex");
  await page.setViewportSize({ width: PHONE.height, height: PHONE.width });
  await frames(page);
  assert.equal((await probe(page)).width, Math.round(915 * 2.6));
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display), "none");

  // The page hidden (another tab, the phone locked) and shown again.
  const visibility = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { value: h, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await visibility(true);
  await frames(page, 1);
  await visibility(false);
  await frames(page);
  p = await probe(page);
  assert.deepEqual([p.hides, p.shows], [1, 1]);
  await context.close();
});

test("a second visit starts from the service worker's cache with the network cut", async () => {
  const context = await phone(browser);
  const page = await started(context);
  await until(page, "the service worker to hold every file", async () => {
    const reg = await navigator.serviceWorker.ready;
    const names = await caches.keys();
    return reg.active && names.length === 1 && (await (await caches.open(names[0])).keys()).length >= 6;
  });
  await context.setOffline(true);
  await page.reload();
  await until(page, "the start button offline", () => !document.getElementById("start").classList.contains("hidden"));
  await page.touchscreen.tap(PHONE.height / 2, PHONE.width / 2 + 60);
  await until(page, "frames offline", () => window.zdProbe?.frames > 2);
  await context.close();
});
