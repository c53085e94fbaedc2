// The game in our page on an emulated phone, played by touch: the splash,
// the rating dialog's "Later", Play, Story, Next, the character, the walk to
// Mom with the on-screen stick, her prompt and "Continue" on the task card;
// the phone turned upright and back; a second visit with the network cut
// that keeps "Level" and "Player" and reaches the menu; and
// the story bot playing the whole story in the page with the desktop's task list.
//   SITE=build-web/site node --test tests/page/story_test.mjs
// SHOTS=DIR writes the menu and a gameplay view there (make screenshots-web).
// ZOODAY=build/src/app/zooday: the desktop game, for the story's task list.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import { site, phone, Fingers, until, PHONE } from "./browser.mjs";

const SITE = process.env.SITE || "build-web/site";
const ZOODAY = process.env.ZOODAY || "build/src/app/zooday";
const SHOTS = process.env.SHOTS || "";
let served, browser, url;

before(async () => ({ url, browser } = served = await site(SITE)));
after(async () => served?.close());

const guide = (page) => page.evaluate(() => window.zdGuide);
const centre = (b) => [b.x + b.w / 2, b.y + b.h / 2];

const began = Date.now();
// The first button so labelled (or with one of the labels) that a tap reaches, once it shows. A
// full-screen ad on the way is closed with its X, and a Skip tapped.
async function button(page, label, timeout = 30000, fingers = null) {
  const end = Date.now() + timeout;
  let seen = [];
  while (Date.now() < end) {
    const buttons = (await guide(page))?.buttons ?? [];
    const b = buttons.find((x) => [label].flat().includes(x.label));
    if (b) return b;
    // An ad's X, and a cutscene's or a talk's Skip, as an impatient player taps them.
    const close = buttons.find((x) => (x.path.startsWith("/AdNet/") && x.path.endsWith("/Close")) || x.label === "Skip");
    if (close && fingers) {
      await fingers.tap(...centre(close));
      if (process.env.STEPS) console.log(`# ${((Date.now() - began) / 1000).toFixed(1)} s: ${close.label || close.path}`);
    }
    seen = buttons.map((x) => x.label || x.path);
    await page.waitForTimeout(200);
  }
  throw new Error(`waited ${timeout} ms for the button "${label}"; on screen: ${JSON.stringify(seen)}`);
}
async function tap(page, fingers, label, timeout) {
  const b = await button(page, label, timeout, fingers);
  await fingers.tap(...centre(b));
  if (process.env.STEPS) console.log(`# ${((Date.now() - began) / 1000).toFixed(1)} s: "${label}"`);
  return b;
}

// Loads the page, taps "Tap to start" and asks the game for its guide.
async function open(page, query = "") {
  await page.goto(url + query);
  await until(page, "the start button", () => !document.getElementById("start").classList.contains("hidden"));
  const times = await page.evaluate(() => window.zdTimes);
  await page.evaluate(() => { window.zdWantGuide = true; });
  const start = await page.evaluate(() => {
    const r = document.getElementById("start").getBoundingClientRect();
    return [r.x + r.width / 2, r.y + r.height / 2];
  });
  await page.touchscreen.tap(...start);
  return times;
}

async function shot(page, name) {
  if (!SHOTS) return;
  mkdirSync(SHOTS, { recursive: true });
  await page.screenshot({ path: `${SHOTS}/${name}.png` });
}

// The story's first task by touch, then the progress it saved, offline.
test("the first task by touch, kept over a reload offline", async () => {
  const context = await phone(browser);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  const times = await open(page);
  const fingers = await Fingers.of(page);
  const t0 = Date.now();

  await tap(page, fingers, "Later");
  const play = await button(page, "Play", 30000, fingers);
  console.log(`# page ready ${times.ready} ms after load; the menu ${Date.now() - t0} ms after the tap`);
  await shot(page, "browser_menu");
  await fingers.tap(...centre(play));
  await tap(page, fingers, "Story");
  await tap(page, fingers, "Next");
  await tap(page, fingers, "Let's go!", 60000);

  // To Mom with the on-screen stick: a finger held on it, pushed the way the
  // walking mesh leads, until her prompt shows.
  await page.evaluate(() => { window.zdWalkTo = "/Chapter1/Stations/Stage1/Mom_Station"; });
  const pad = await (await until(page, "the on-screen stick", () => window.zdGuide?.stick, undefined, 30000)).jsonValue();
  const [cx, cy] = centre(pad);
  const reach = Math.min(pad.w, pad.h) * 0.45;
  await fingers.start(1, cx, cy);
  let prompt;
  for (let i = 0; i < 200 && !prompt; ++i) {
    const g = await guide(page);
    prompt = g.buttons.find((b) => b.label === "Talk");
    const [px, py] = g.walk?.push ?? [0, 0];
    await fingers.move(1, cx + px * reach, cy - py * reach);
    await page.waitForTimeout(100);
  }
  await fingers.end(1);
  assert.ok(prompt, "Mom's prompt showed on the way to her");
  await shot(page, "browser_gameplay");
  await tap(page, fingers, "Talk");
  await tap(page, fingers, "Continue", 90000);

  // Held upright and back: the game goes on where it was.
  const before = await guide(page);
  await page.setViewportSize({ width: PHONE.width, height: PHONE.height });
  await page.waitForTimeout(500);
  await shot(page, "browser_portrait");
  await page.setViewportSize({ width: PHONE.height, height: PHONE.width });
  await page.waitForTimeout(500);
  const turned = await guide(page);
  assert.deepEqual(turned.store, before.store);

  const saved = turned.store;
  assert.ok(saved.Player > 0, `a character was chosen: ${JSON.stringify(saved)}`);
  assert.deepEqual(errors, []);

  // Loaded again with the network cut: the service worker's cache starts the
  // game, the store reads back what was saved, and the menu comes.
  await until(page, "the service worker's cache", async () => {
    const names = await caches.keys();
    return names.length === 1 && (await (await caches.open(names[0])).keys()).length >= 7;
  });
  await context.setOffline(true);
  await page.reload();
  await open(page);
  const back = await until(page, "the store read back", () => window.zdGuide?.store, undefined, 30000);
  assert.deepEqual(await back.jsonValue(), saved);
  // The rating dialog may ask again on a later launch.
  if ((await button(page, ["Play", "Later"], 60000, fingers)).label === "Later") {
    await tap(page, fingers, "Later");
    await button(page, "Play", 30000, fingers);
  }
  await context.close();
});

// The task list a story transcript names, in order.
const tasks = (text) => text.split("\n").filter((l) => /task \d+ completed: /.test(l)).map((l) => l.replace(/^.*(task \d+ completed: )/, "$1"));

test("the story bot plays the whole story in the page with the desktop's tasks", { skip: !existsSync(ZOODAY) && `${ZOODAY} is not built` }, async () => {
  const desktop = tasks(execFileSync(ZOODAY, ["autoplay", "--headless"], { encoding: "utf8", maxBuffer: 1 << 26 }));
  assert.ok(desktop.length > 10);
  const context = await phone(browser);
  const page = await context.newPage();
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  await page.goto(url + "?bot");
  await until(page, "the bot's run to end", () => window.zdExit !== undefined, undefined, 600000);
  const text = lines.join("\n");
  assert.equal(await page.evaluate(() => window.zdExit), 0, text.slice(-3000));
  assert.match(text, /reached the end of chapter 4: the whole story played, back at the menu/);
  assert.deepEqual(tasks(text), desktop);
  await context.close();
});
