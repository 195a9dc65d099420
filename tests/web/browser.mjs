// Debian's Chromium (found on PATH, or $CHROMIUM) started by playwright-core, headless, drawing
// through SwiftShader's WebGL, with nothing of its own going to the network.
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (tools/install-deps.sh --web), or set CHROMIUM");
}

export async function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: [
      "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic",
    ],
  });
}

// A phone held sideways: 915x412 CSS pixels at a pixel ratio of 2.6, touch only.
export const kPhone = { viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true };
export const kDesktop = { viewport: { width: 1280, height: 720 } };

// Console lines of a page, kept in order, and a wait for one that matches.
export function consoleOf(page) {
  const lines = [];
  const waiters = [];
  page.on("console", (message) => {
    const text = message.text();
    lines.push(text);
    if (process.env.VERBOSE) console.log("  | " + text);
    for (const w of waiters.splice(0)) if (!w.test(text)) waiters.push(w);
  });
  return {
    lines,
    waitFor(pattern, timeout = 60000) {
      const found = lines.find((l) => pattern.test(l));
      if (found) return Promise.resolve(found);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no console line like ${pattern} in ${timeout} ms`)), timeout);
        waiters.push({ test: (l) => (pattern.test(l) ? (clearTimeout(timer), resolve(l), true) : false) });
      });
    },
  };
}
