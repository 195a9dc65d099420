// Browser checks of the web build in headless Chromium:
//   node run.mjs PAGE_DIR [DESKTOP_PROGRAM]
// PAGE_DIR is the built page (build/web); DESKTOP_PROGRAM, when given, is the desktop build whose
// level0 self-play frame count the browser's must match within 2 %.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { serve } from "./serve.mjs";
import { launch, kPhone, consoleOf } from "./browser.mjs";

const [pageDir, desktopProgram] = process.argv.slice(2);
if (!pageDir) {
  console.error("usage: node run.mjs PAGE_DIR [DESKTOP_PROGRAM]");
  process.exit(2);
}

const server = await serve(pageDir);
const origin = new URL(server.url).origin;
const browser = await launch();
const foreign = [];  // requests to anywhere but the page's own address
let failures = 0;

async function check(name, body) {
  if (process.env.ONLY && !new RegExp(process.env.ONLY).test(name)) return;
  const started = Date.now();
  try {
    await body();
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (error) {
    failures++;
    console.log(`FAIL ${name}: ${error.message}`);
  }
}

function expect(condition, message) {
  if (!condition) throw new Error(message);
}

// A page of the game in a context of its own (its own storage unless one is handed in).
async function open(query = "", { context, device = { viewport: { width: 1280, height: 720 }, hasTouch: true } } = {}) {
  context = context || (await browser.newContext(device));
  const page = await context.newPage();
  page.on("request", (request) => {
    const url = request.url();
    if (!url.startsWith("data:") && !url.startsWith("blob:") && new URL(url).origin !== origin) foreign.push(url);
  });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  const lines = consoleOf(page);
  await page.goto(server.url + "index.html" + query);
  await lines.waitFor(/^page: first frame drawn/, 60000);
  return { context, page, lines, errors };
}

// The page's pixels as RGBA rows, decoded by the browser itself.
async function pixels(page) {
  const png = (await page.screenshot()).toString("base64");
  const decoder = await page.context().newPage();
  const image = await decoder.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = canvas.getContext("2d");
    g.drawImage(bitmap, 0, 0);
    const rgba = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let text = "";
    for (let i = 0; i < rgba.length; i += 0x8000) text += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000));
    return { width: bitmap.width, height: bitmap.height, data: btoa(text) };
  }, png);
  await decoder.close();
  image.data = Buffer.from(image.data, "base64");
  const at = (x, y) => {
    const i = (Math.round(y) * image.width + Math.round(x)) * 4;
    return image.data.slice(i, i + 3);
  };
  return { ...image, at };
}

// Where a world point of the game (units of 100 design pixels, y up, origin at the centre of the
// 1920x1080 design) is on a page `width` x `height`, the design fitted below a banner `top` high.
function screenOf([x, y], { width, height, top }) {
  const scale = Math.min(width / 1920, (height - top) / 1080);
  const left = (width - 1920 * scale) / 2, upper = top + (height - top - 1080 * scale) / 2;
  return [left + (960 + x * 100) * scale, upper + (540 - y * 100) * scale];
}

// The house banner's strip at the top, once it has loaded (half a second after the start): a
// twelfth of the page's height, 50 to 90 pixels, as the local ad network lays it out.
async function bannerHeight(page) {
  await page.waitForTimeout(1500);
  const { height } = page.viewportSize();
  return Math.min(90, Math.max(50, Math.round(height / 12)));
}

// Touch through the browser's own touch events (no mouse events are made).
async function touchOf(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  return {
    down: (x, y) => send("touchStart", [{ x, y, id: 1 }]),
    move: (x, y) => send("touchMove", [{ x, y, id: 1 }]),
    up: () => send("touchEnd", []),
  };
}

const prefsFile = ".config/velvetina/prefs.json";

await check("the menus' first frame is drawn, edges in the game's colours (phone and 4:3 screen)", async () => {
  for (const device of [kPhone, { viewport: { width: 1024, height: 768 } }]) {
    const { context, page, errors } = await open("", { device });
    await page.waitForTimeout(1000);
    const shot = await pixels(page);
    const colours = new Set();
    for (let i = 0; i < shot.data.length; i += 4 * 97) colours.add(shot.data.slice(i, i + 3).join(","));
    expect(colours.size > 200, `only ${colours.size} colours: the frame looks blank`);
    const { width: w, height: h } = shot;
    for (let t = 0; t <= 1; t += 0.05) {
      for (const [x, y] of [[t * (w - 1), 0], [t * (w - 1), h - 1], [0, t * (h - 1)], [w - 1, t * (h - 1)]]) {
        const p = shot.at(x, y);
        expect(p[0] + p[1] + p[2] > 150, `near black at the edge (${Math.round(x)}, ${Math.round(y)}): ${p}`);
      }
    }
    expect(errors.length === 0, "page errors: " + errors.join("; "));
    await context.close();
  }
});

await check("level0 self-play in the browser completes after the desktop's frame count (within 2 %)", async () => {
  const { context, lines } = await open("?scene=level0&autoplay=1&seed=7");
  const line = await lines.waitFor(/^autoplay: level0 /, 180000);
  const browserFrames = Number((/complete after (\d+) frames/.exec(line) || [])[1]);
  expect(browserFrames > 0, `self-play did not complete: "${line}"`);
  if (desktopProgram) {
    const dir = mkdtempSync(join(tmpdir(), "velvetina-web-"));
    try {
      const out = execFileSync(desktopProgram, ["--headless", "--scene", "level0", "--autoplay", "--seed", "7",
        "--prefs", join(dir, "prefs.json"), "--pictures", join(dir, "pictures")], { stdio: ["ignore", "pipe", "ignore"] }).toString();
      const desktopFrames = Number((/level0 complete after (\d+) frames/.exec(out) || [])[1]);
      expect(desktopFrames > 0, "the desktop's self-play did not complete");
      const off = Math.abs(browserFrames - desktopFrames) / desktopFrames;
      console.log(`     browser ${browserFrames} frames, desktop ${desktopFrames}`);
      expect(off <= 0.02, `browser ${browserFrames} frames, desktop ${desktopFrames}`);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }
  // The photo it took is in the album and offered; after a reload it is still there.
  const page = context.pages()[0];
  expect(await page.evaluate(() => Module.albumPhotos().includes("Image.png")), "no Image.png in the album");
  expect(await page.isVisible("#photo"), "the photo is not offered");
  await page.waitForTimeout(500);  // the copy to IndexedDB
  await page.goto(server.url + "index.html?scene=MainScene");
  await page.waitForFunction(() => window.velvetinaFirstFrameMs !== undefined, null, { timeout: 60000 });
  const album = await page.evaluate(() => Module.albumPhotos());
  expect(album.includes("Image.png"), "the photo is gone after a reload: " + album);
  await context.close();
});

await check("touch (no mouse) taps the toothpaste and drags the toothbrush onto the teeth; the meter moves", async () => {
  const { context, page } = await open("?scene=level0");
  await page.evaluate(() => {
    window.mouseEventsSeen = 0;
    for (const type of ["mousedown", "mouseup"]) addEventListener(type, () => window.mouseEventsSeen++, true);
  });
  const layout = { width: 1280, height: 720, top: await bannerHeight(page) };
  const touch = await touchOf(page);
  await page.waitForTimeout(2000);  // the tray slides in
  const paste = screenOf([-2.0, -3.9], layout), brush = screenOf([2.0, -4.05], layout);
  const teeth = screenOf([0, -0.98], layout);
  await touch.down(...paste);
  await page.waitForTimeout(80);
  await touch.up();
  await page.waitForTimeout(3500);  // the paste goes onto the brush
  await touch.down(...brush);
  await page.waitForTimeout(150);
  for (let i = 1; i <= 20; i++) {
    await touch.move(brush[0] + ((teeth[0] - brush[0]) * i) / 20, brush[1] + ((teeth[1] - brush[1]) * i) / 20);
    await page.waitForTimeout(16);
  }
  // The meter's filled length across its bar.
  const [left, y] = screenOf([-2.8, 3.68], layout), [right] = screenOf([2.7, 3.68], layout);
  const filled = async () => {
    const shot = await pixels(page);
    let end = left;
    for (let x = left; x < right; x++) {
      const [r, g, b] = shot.at(x, y);
      if (r > 200 && g < 170 && b < 210) end = x;
    }
    return end - left;
  };
  // Scrubbing: the meter a moment after the brush reached the teeth, then a little later (it goes
  // once full).
  let before = null, after = null;
  for (let k = 0; k < 24; k++) {
    await touch.move(teeth[0] + 40 * Math.sin(k / 3), teeth[1]);
    await page.waitForTimeout(16);
    if (k === 4) before = await filled();
  }
  after = await filled();
  await touch.up();
  expect(after > before + 20, `the meter did not move: ${before} then ${after} pixels`);
  expect((await page.evaluate(() => window.mouseEventsSeen)) === 0, "mouse events were made");
  await context.close();
});

await check("sound starts at the first tap; the sound switch survives a reload", async () => {
  const { context, page, lines } = await open("?scene=MainScene");
  const layout = { width: 1280, height: 720, top: await bannerHeight(page) };
  const touch = await touchOf(page);
  const before = await page.evaluate((f) => Module.keptFileText(f), prefsFile);
  const soundState = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  // (Headless Chromium lets sound start without a gesture, so only the state after one is checked.)
  await touch.down(...screenOf([8.4, 4.2], layout));
  await page.waitForTimeout(80);
  await touch.up();
  await page.waitForTimeout(800);
  expect((await soundState()) === "running", "no sound after the first tap: " + (await soundState()));
  const stored = await page.evaluate((f) => Module.keptFileText(f), prefsFile);
  expect(/"bgsound"\s*:\s*1/.test(stored || ""), `the switch was not stored: ${stored} (before: ${before})`);
  await page.reload();
  await page.waitForFunction(() => window.velvetinaFirstFrameMs !== undefined, null, { timeout: 60000 });
  const reloaded = await page.evaluate((f) => Module.keptFileText(f), prefsFile);
  expect(/"bgsound"\s*:\s*1/.test(reloaded || ""), `after a reload: ${reloaded}`);
  await context.close();
});

await check("a full quota or a private window: one message, the game goes on, nothing stored is lost", async () => {
  // First a stored switch, then a page whose every storage transaction fails as a full quota does.
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true });
  let { page } = await open("?scene=MainScene", { context });
  const layout = { width: 1280, height: 720, top: await bannerHeight(page) };
  let touch = await touchOf(page);
  const tapSound = async () => {
    await touch.down(...screenOf([8.4, 4.2], layout));
    await page.waitForTimeout(80);
    await touch.up();
    await page.waitForTimeout(800);
  };
  await tapSound();  // music off, stored
  await page.close();
  const full = await context.newPage();
  await full.addInitScript(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      const request = put.apply(this, args);
      this.transaction.abort();  // as a transaction over the quota ends
      return request;
    };
  });
  page = full;
  const lines = consoleOf(page);
  page.on("request", (r) => new URL(r.url()).origin !== origin && foreign.push(r.url()));
  await page.goto(server.url + "index.html?scene=MainScene");
  await lines.waitFor(/^page: first frame drawn/);
  touch = await touchOf(page);
  for (let i = 0; i < 3; i++) await tapSound();  // on, off, on: kept in memory only
  const inMemory = await page.evaluate((f) => Module.keptFileText(f), prefsFile);
  expect(/"bgsound"\s*:\s*0/.test(inMemory || ""), "the game did not go on with its switch: " + inMemory);
  const messages = lines.lines.filter((l) => /cannot be kept in this window/.test(l));
  expect(messages.length === 1, `${messages.length} messages about storage`);
  expect(await page.isVisible("#note"), "the player was not told");
  await page.close();
  // Storage works again: what was stored before the failures is there, whole.
  ({ page } = await open("?scene=MainScene", { context }));
  const kept = await page.evaluate((f) => Module.keptFileText(f), prefsFile);
  expect(/"bgsound"\s*:\s*1/.test(kept || ""), "the stored switch was lost: " + kept);
  await context.close();

  // No storage at all (a private window that refuses it): the game starts and says so once.
  const closed = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const blocked = await closed.newPage();
  await blocked.addInitScript(() => {
    IDBFactory.prototype.open = function () {
      throw new DOMException("The user denied permission to access the database.", "SecurityError");
    };
  });
  const blockedLines = consoleOf(blocked);
  await blocked.goto(server.url + "index.html?scene=MainScene");
  await blockedLines.waitFor(/^page: first frame drawn/);
  const said = blockedLines.lines.filter((l) => /^velvetina: .*(kept|read)/.test(l));
  expect(said.length === 1, `${said.length} messages without storage: ${said}`);
  await closed.close();
});

await check("the browser's back (a phone's back key) opens the exit panel and the page stays", async () => {
  const { context, page } = await open("?scene=MainScene");
  const layout = { width: 1280, height: 720, top: await bannerHeight(page) };
  // The menu's floor, away from the panel: the panel's shade darkens it.
  const floor = async () => {
    const shot = await pixels(page);
    let sum = 0;
    for (let x = -8; x <= -5; x += 0.5) sum += shot.at(...screenOf([x, -4.5], layout)).reduce((a, b) => a + b, 0);
    return sum;
  };
  const before = await floor();
  const address = page.url();
  await page.evaluate(() => history.back());
  await page.waitForTimeout(1500);
  const after = await floor();
  expect(page.url() === address, "the page went to " + page.url());
  expect(after < before * 0.85, `no panel's shade over the menu: ${before} then ${after}`);
  await context.close();
});

await check("the page asks for nothing but its own files", async () => {
  const own = new Set(server.requests.map((p) => p.replace(/^\//, "")));
  const unknown = [...own].filter((p) => !/^(|index\.html|page\.js|velvetina\.(js|wasm|data)|sw\.js|manifest\.webmanifest|icons\/velvetina[-\w.]*)$/.test(p));
  expect(unknown.length === 0, "requests for other paths: " + unknown.join(", "));
  expect(foreign.length === 0, "requests leaving the page's address: " + foreign.join(", "));
});

await browser.close();
await server.close();
console.log(failures ? `${failures} browser check(s) failed` : "all browser checks passed");
process.exit(failures ? 1 : 0);
