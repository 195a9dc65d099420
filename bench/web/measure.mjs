// Measures the browser build in headless Chromium on this machine (not a test: figures only):
//   node bench/web/measure.mjs [PAGE_DIR]     (bench/web.sh runs it)
// - bytes a first visit transfers, compressed as a web server sends them (gzip), by file;
// - time from navigation to the menus' first drawn frame, first visit and a later one;
// - frames a second while level0 plays itself (the page's animation frames, fixed steps);
// - the page's memory: the program's WebAssembly heap and the JavaScript heap.
import { serve } from "../../tests/web/serve.mjs";
import { launch, kPhone, consoleOf } from "../../tests/web/browser.mjs";

const pageDir = process.argv[2] || new URL("../../build/web", import.meta.url).pathname;
const server = await serve(pageDir);
const browser = await launch();
const mib = (bytes) => (bytes / (1 << 20)).toFixed(1) + " MiB";

async function firstFrame(page) {
  await page.waitForFunction(() => window.velvetinaFirstFrameMs !== undefined, null, { timeout: 60000 });
  return page.evaluate(() => window.velvetinaFirstFrameMs);
}

// First visit and a later one, at a phone's size, with the transfer counted by the network.
{
  const context = await browser.newContext(kPhone);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Network.enable");
  const urls = new Map(), sizes = new Map();
  cdp.on("Network.responseReceived", (e) => urls.set(e.requestId, new URL(e.response.url).pathname));
  cdp.on("Network.loadingFinished", (e) => sizes.set(e.requestId, e.encodedDataLength));
  await page.goto(server.url + "index.html");
  const first = await firstFrame(page);
  await page.waitForTimeout(3000);  // the service worker fetches its copy: not part of the visit
  let total = 0;
  const byFile = {};
  for (const [id, bytes] of sizes) {
    const path = urls.get(id) || "?";
    if (path === "/sw.js") continue;
    byFile[path] = (byFile[path] || 0) + bytes;
    total += bytes;
  }
  console.log(`first visit: ${mib(total)} transferred (gzip), first frame ${Math.round(first)} ms after navigation`);
  for (const [path, bytes] of Object.entries(byFile).sort((a, b) => b[1] - a[1]))
    console.log(`  ${path.padEnd(28)} ${(bytes / 1024).toFixed(0).padStart(6)} KiB`);
  const later = [];
  for (let i = 0; i < 3; i++) {
    await page.reload();
    later.push(await firstFrame(page));
  }
  console.log(`later visits (files from the service worker): first frame ${later.map(Math.round).join(", ")} ms after navigation`);
  await context.close();
}

// Self-play of level0: frames a second and memory, at a phone's size and a computer's.
for (const [name, device] of [["phone 915x412 at 2.6", kPhone], ["computer 1280x720", { viewport: { width: 1280, height: 720 } }]]) {
  const context = await browser.newContext(device);
  const page = await context.newPage();
  const lines = consoleOf(page);
  await page.goto(server.url + "index.html?scene=level0&autoplay=1&seed=7&sw=0");
  await firstFrame(page);
  const start = await page.evaluate(() => performance.now());
  let peakHeap = 0, peakJs = 0;
  const sample = setInterval(async () => {
    try {
      const m = await page.evaluate(() => [Module.heapBytes(), performance.memory.usedJSHeapSize]);
      peakHeap = Math.max(peakHeap, m[0]);
      peakJs = Math.max(peakJs, m[1]);
    } catch {}
  }, 1000);
  const line = await lines.waitFor(/^autoplay: level0 /, 300000);
  const end = await page.evaluate(() => performance.now());
  clearInterval(sample);
  const frames = Number((/after (\d+) frames/.exec(line) || [])[1]);
  console.log(`level0 self-play, ${name}: ${frames} frames in ${((end - start) / 1000).toFixed(1)} s, ${(frames / ((end - start) / 1000)).toFixed(1)} frames a second`);
  console.log(`memory during it: WebAssembly heap ${mib(peakHeap)} at most, JavaScript heap ${mib(peakJs)}`);
  await context.close();
}

await browser.close();
await server.close();
