// By hand (after scripts/web.sh and a desktop build), not a test:
//   node --experimental-websocket web/bench/frame.mjs [SECONDS] [RATIO]
// (RATIO: the page's pixel ratio cap, ?dpr=RATIO; 2 by default, 3 draws
// every pixel of the emulated phone)
// In one run, on this machine:
//   - the time to the main scene's first frame from a cold load (fresh
//     profile, nothing cached) and from a warm one (the service worker's cache);
//   - the work of a frame in headless Chromium (phone emulation, 780 x 1688
//     pixels: ratio 3 capped at 2) while two fingers stir the slime, and the
//     frames per second reached (the toy asks for 30);
//   - the desktop's headless frame of the same scene at the same size, with
//     the same kind of stir (build/slimetoy --stats; it waits for the GPU
//     with glFinish, the browser draws in its own GPU process).
import { spawnSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { Browser, serve, sleep, tempProfile, removeProfile } from "../tests/browser.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const seconds = Number(process.argv[2] || 10);
const ratio = Number(process.argv[3] || 2);
const size = `${390 * ratio}x${844 * ratio}`;
const server = await serve(root, join(root, "build-web"));
const profile = tempProfile("bench");

async function load(page) {
  await page.open(`${server.address}?dpr=${ratio}`);
  await page.started();
  return page.eval("window.slimetoyFirstFrameMs");
}

const browser = await Browser.launch(profile);
const page = browser.page;
await page.phone();
const cold = await load(page);
await sleep(2000);  // the service worker caches the files
const warm = await load(page);
await sleep(1000);

// Two fingers circling over the slime for the whole measurement.
const centre = (await page.query({ slimePoint: [0, 0] })).point;
const ring = (i, r, phase) => ({ x: centre.x + r * Math.cos(i / 10 + phase), y: centre.y + r * Math.sin(i / 10 + phase) });
const before = (await page.query({ frames: 1 })).framesRun;
const start = Date.now();
await page.touch("touchStart", [ring(0, 80, 0), ring(0, 80, Math.PI)]);
for (let i = 1; Date.now() - start < seconds * 1000; i++) {
  await page.touch("touchMove", [ring(i, 80, 0), ring(i, 80, Math.PI)]);
  await sleep(30);
}
const q = await page.query({ frames: 1000000 });
// The same frame drawn again, each time waited for (the GPU's work included).
const rendered = (await page.query({ render: 60 })).renderMs;
await page.release();
const ran = q.framesRun - before, fps = ran / ((Date.now() - start) / 1000);
const work = (await page.query({ frames: ran })).frameWork;
await browser.close();
removeProfile(profile);
server.stop();

// The desktop, headless, the same size and slime, two fingers circling.
const steps = [{ wait: 30 }, { down: 1, slime: [1, 0] }, { down: 2, slime: [-1, 0] }];
// A script moves one finger a frame: they take turns.
for (let i = 1; i <= seconds * 15; i++)
  steps.push({ move: 1, slime: [Math.cos(i / 5), Math.sin(i / 5)] }, { move: 2, slime: [-Math.cos(i / 5), -Math.sin(i / 5)] });
const dir = mkdtempSync(join(tmpdir(), "slimetoy-bench-"));
writeFileSync(join(dir, "stir.json"), JSON.stringify({ steps: steps.concat([{ up: 1 }, { up: 2 }]) }));
const desk = spawnSync(join(root, "build/slimetoy"), ["--headless", "--size", size, "--data-dir", join(dir, "data"),
  "--script", join(dir, "stir.json"), "--stats"], { encoding: "utf8" });
const m = /median frame ([0-9.]+) ms of work, slowest ([0-9.]+) ms/.exec(desk.stdout);
removeProfile(dir);

console.log(`first frame of the main scene: cold load ${cold.toFixed(0)} ms, warm load ${warm.toFixed(0)} ms`);
console.log(`browser (headless Chromium, SwiftShader, ${size}): median frame work ${work.medianMs.toFixed(2)} ms, ` +
  `slowest ${work.slowestMs.toFixed(2)} ms, ${fps.toFixed(1)} frames/s over ${ran} frames`);
console.log(`browser: the frame drawn and waited for: median ${rendered.toFixed(2)} ms`);
if (m) {
  console.log(`desktop (headless, llvmpipe, ${size}): median frame work ${m[1]} ms, slowest ${m[2]} ms`);
  console.log(`browser drawn and waited for / desktop frame work: ${(rendered / Number(m[1])).toFixed(2)}`);
} else {
  console.log("desktop run failed: " + desk.stdout + desk.stderr);
}
