// Headless Chromium for the page tests: Debian's chromium with WebGL 2 drawn
// by SwiftShader, driven through playwright-core from the pinned npm tarball
// (scripts/npm-deps.sh unpacks it into .cache/npm), a phone emulated, and
// touches sent as real touch events through the DevTools protocol.
import { createRequire } from "node:module";
import { existsSync } from "node:fs";
import { resolve } from "node:path";
import { serve } from "./serve.mjs";

const here = new URL(".", import.meta.url).pathname;
const PLAYWRIGHT = resolve(here, "../../.cache/npm/playwright-core-1.64.1");
const CHROMIUM = process.env.ZD_CHROMIUM || "/usr/bin/chromium";

// The phone every test holds: 412 x 915 CSS pixels at a pixel ratio of 2.6.
export const PHONE = { width: 412, height: 915, ratio: 2.6 };

export async function launch() {
  if (!existsSync(PLAYWRIGHT)) throw new Error(`${PLAYWRIGHT} is missing: run scripts/npm-deps.sh deps/npm.txt`);
  if (!existsSync(CHROMIUM)) throw new Error(`${CHROMIUM} is missing: install deps/web.txt`);
  const { chromium } = createRequire(import.meta.url)(PLAYWRIGHT);
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
           "--autoplay-policy=user-gesture-required", "--no-sandbox"],
  });
}

// The site served on a free port and Chromium launched: { url, browser, close() }.
export async function site(dir) {
  const server = await serve(dir);
  const browser = await launch();
  return { url: `http://localhost:${server.address().port}/`, browser,
           close: async () => { await browser.close(); server.close(); } };
}

// A context of the phone, held sideways unless told otherwise.
export async function phone(browser, { portrait = false } = {}) {
  const size = portrait ? { width: PHONE.width, height: PHONE.height } : { width: PHONE.height, height: PHONE.width };
  return browser.newContext({ viewport: size, screen: size, deviceScaleFactor: PHONE.ratio, isMobile: true, hasTouch: true });
}

// Fingers on the screen as the browser gets them from a touch screen: each
// call sends the whole set of fingers touching after the change.
export class Fingers {
  constructor(cdp) { this.cdp = cdp; this.down = new Map(); }
  static async of(page) { return new Fingers(await page.context().newCDPSession(page)); }
  points() { return [...this.down].map(([id, p]) => ({ id, x: p.x, y: p.y, radiusX: 8, radiusY: 8, force: 1 })); }
  async start(id, x, y) {
    this.down.set(id, { x, y });
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: this.points() });
  }
  async move(id, x, y) {
    this.down.set(id, { x, y });
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: this.points() });
  }
  // Chromium lifts the fingers a touchEnd names (all of them when it names none).
  async end(id) {
    const p = this.down.get(id);
    this.down.delete(id);
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [{ id, x: p.x, y: p.y }] });
  }
  async tap(x, y, id = 90) {
    await this.start(id, x, y);
    await new Promise((ok) => setTimeout(ok, 60));
    await this.end(id);
  }
}

// Waits for a condition in the page, saying which one when it fails.
export async function until(page, what, fn, arg, timeout = 20000) {
  try {
    return await page.waitForFunction(fn, arg, { timeout, polling: 50 });
  } catch (e) {
    throw new Error(`waited ${timeout} ms for ${what}: ${e.message.split("\n")[0]}`);
  }
}
