// A phone in Debian's headless Chromium, driven through the DevTools protocol
// (node 20's WebSocket; no npm package, no browser download): the page is
// served by web/serve.py, the browser emulates a 390 x 844 phone at pixel
// ratio 3 with touch, and tests dispatch real touch events and read the
// toy's answers (Module.slimetoy.query, app/slimetoy_web_main.cpp).
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inflateSync } from "node:zlib";

export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, mobile: true };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The page's server: web/serve.py on a free port of 127.0.0.1.
export async function serve(root, dir) {
  const child = spawn("python3", [join(root, "web/serve.py"), dir, "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const address = await new Promise((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (d) => {
      text += d;
      const m = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(text);
      if (m) resolve(m[1]);
    });
    child.on("exit", (code) => reject(new Error(`serve.py ended (${code})`)));
  });
  return { address, stop: () => child.kill() };
}

function chromiumPath() {
  for (const p of [process.env.SLIMETOY_CHROMIUM, "/usr/bin/chromium-headless-shell", "/usr/bin/chromium"])
    if (p && existsSync(p)) return p;
  throw new Error("no Chromium: install chromium-headless-shell (scripts/deps.sh test)");
}

// One browser with its own profile folder; the same folder again is the
// same profile (its IndexedDB included).
export class Browser {
  static async launch(profile) {
    const args = [
      "--headless", "--remote-debugging-port=0", `--user-data-dir=${profile}`, "--no-first-run",
      "--no-default-browser-check", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
      "--disable-background-timer-throttling", "--disable-renderer-backgrounding", "about:blank",
    ];
    // As root Chromium refuses to start with its sandbox.
    if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
    const child = spawn(chromiumPath(), args, { stdio: ["ignore", "ignore", "pipe"] });
    const port = await new Promise((resolve, reject) => {
      let text = "";
      const timer = setTimeout(() => reject(new Error("Chromium did not start: " + text)), 30000);
      child.stderr.on("data", (d) => {
        text += d;
        const m = /DevTools listening on ws:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
        if (m) {
          clearTimeout(timer);
          resolve(Number(m[1]));
        }
      });
      child.on("exit", (code) => reject(new Error(`Chromium ended (${code}): ${text}`)));
    });
    const b = new Browser(child, port);
    const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
    const page = targets.find((t) => t.type === "page");
    b.page = await Page.connect(page.webSocketDebuggerUrl);
    return b;
  }
  constructor(child, port) {
    this.child = child;
    this.port = port;
  }
  // Another tab of the same browser (the same profile, its IndexedDB shared).
  async newTab() {
    const t = await (await fetch(`http://127.0.0.1:${this.port}/json/new?about:blank`, { method: "PUT" })).json();
    return Page.connect(t.webSocketDebuggerUrl);
  }
  async close() {
    // The browser may go before it answers: the answer is not waited for.
    this.page.send("Browser.close").catch(() => {});
    await new Promise((r) => {
      if (this.child.exitCode !== null) return r();
      this.child.on("exit", r);
      setTimeout(() => { this.child.kill("SIGKILL"); r(); }, 5000);
    });
  }
}

export class Page {
  static async connect(url) {
    const ws = new WebSocket(url);
    await new Promise((resolve, reject) => {
      ws.onopen = resolve;
      ws.onerror = () => reject(new Error("cannot reach " + url));
    });
    return new Page(ws);
  }
  constructor(ws) {
    this.ws = ws;
    this.next = 1;
    this.waiting = new Map();
    this.console = [];
    // Calls still waiting when the browser goes fail at once.
    ws.onclose = () => {
      for (const { reject } of this.waiting.values()) reject(new Error("the browser closed"));
      this.waiting.clear();
    };
    ws.onmessage = (m) => {
      const msg = JSON.parse(m.data);
      if (msg.id && this.waiting.has(msg.id)) {
        const { resolve, reject } = this.waiting.get(msg.id);
        this.waiting.delete(msg.id);
        if (msg.error) reject(new Error(msg.error.message));
        else resolve(msg.result);
      } else if (msg.method === "Runtime.consoleAPICalled") {
        this.console.push(msg.params.args.map((a) => a.value).join(" "));
      } else if (msg.method === "Runtime.exceptionThrown") {
        this.console.push("exception: " + JSON.stringify(msg.params.exceptionDetails.exception?.description));
      }
    };
  }
  // A protocol call; a page that stops answering (a hung frame) fails it
  // after `ms` (30 s).
  send(method, params = {}, ms = 30000) {
    const id = this.next++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiting.delete(id);
        reject(new Error(`${method}: no answer in ${ms / 1000} s; console: ${this.console.slice(-10).join(" | ")}`));
      }, ms);
      this.waiting.set(id, {
        resolve: (v) => { clearTimeout(timer); resolve(v); },
        reject: (e) => { clearTimeout(timer); reject(e); },
      });
    });
  }
  async phone(metrics = PHONE) {
    await this.send("Runtime.enable");
    await this.send("Page.enable");
    await this.send("Emulation.setDeviceMetricsOverride", metrics);
    await this.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 10 });
  }
  async eval(expression, ms) {
    const r = await this.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true }, ms);
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description || r.exceptionDetails.text);
    return r.result.value;
  }
  // Navigates, and returns once the new document is there (not the old one's toy).
  async open(url) {
    await this.eval("window.slimetoyLeaving = true");
    await this.send("Page.navigate", { url });
    await this.until("the new page", async () => {
      try {
        // Asked of a document that is going away, it may never answer: ask again soon.
        return (await this.eval("window.slimetoyLeaving === undefined", 1000)) ? true : null;
      } catch (e) {
        return null;  // between documents
      }
    }, 30);
  }
  // The toy's answer to a question (null before the toy runs).
  async query(question = {}) {
    return this.eval(`(window.Module && Module.calledRun && Module.slimetoy) ?
      Module.slimetoy.query(${JSON.stringify(question)}) : null`);
  }
  async until(what, test, seconds = 60) {
    const end = Date.now() + seconds * 1000;
    let last;
    while (Date.now() < end) {
      last = await test();
      if (last) return last;
      await sleep(100);
    }
    throw new Error(`timed out waiting for ${what}; console: ${this.console.slice(-20).join(" | ")}`);
  }
  // Waits for the main scene.
  async started(seconds = 90) {
    return this.until("the main scene", async () => {
      const a = await this.query();
      return a && a.scene === "GameScene" ? a : null;
    }, seconds);
  }
  async expect(check, seconds = 10) {
    return this.until(JSON.stringify(check), async () => {
      const a = await this.query({ expect: check });
      return a && a.ok ? a : null;
    }, seconds);
  }
  async nodeAt(name, seconds = 10) {
    const a = await this.until(`node ${name}`, async () => {
      const q = await this.query({ node: name });
      return q && q.at ? q : null;
    }, seconds);
    return a.at;
  }
  // Touch points: [{x, y}] in CSS pixels; ids are their indices.
  async touch(type, points) {
    await this.send("Input.dispatchTouchEvent", {
      type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: p.id ?? i, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }
  // A tap on a node of the toy's interface.
  async tap(name) {
    const at = await this.nodeAt(name);
    await this.touch("touchStart", [at]);
    await sleep(80);
    await this.touch("touchEnd", []);
    await sleep(120);
    return at;
  }
  // Fingers moved together from `from` to `to` (arrays of points) in `steps` moves.
  async drag(from, to, steps = 12, ms = 40) {
    await this.touch("touchStart", from);
    for (let s = 1; s <= steps; s++) {
      const t = s / steps;
      await sleep(ms);
      await this.touch("touchMove", from.map((p, i) => ({ x: p.x + (to[i].x - p.x) * t, y: p.y + (to[i].y - p.y) * t })));
    }
  }
  // A key pressed and released (DOM key name and code, e.g. "m", "KeyM", 77).
  async key(key, code, keyCode) {
    for (const type of ["keyDown", "keyUp"])
      await this.send("Input.dispatchKeyEvent", {
        type, key, code, windowsVirtualKeyCode: keyCode, text: type === "keyDown" && key.length === 1 ? key : undefined });
  }
  async release() {
    await this.touch("touchEnd", []);
  }
  // A file of the user folder as the browser's storage holds it (the records
  // IDBFS keeps: "/data/..." keys), as text; null when none is stored.
  async stored(path) {
    return this.eval(`new Promise((resolve, reject) => {
      const open = indexedDB.open("/data");
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const get = db.transaction(["FILE_DATA"], "readonly").objectStore("FILE_DATA").get(${JSON.stringify(path)});
        get.onerror = () => { db.close(); reject(get.error); };
        get.onsuccess = () => {
          db.close();
          resolve(get.result && get.result.contents ? new TextDecoder().decode(get.result.contents) : null);
        };
      };
    })`);
  }
  async screenshot(path) {
    const r = await this.send("Page.captureScreenshot", { format: "png" });
    const bytes = Buffer.from(r.data, "base64");
    if (path) writeFileSync(path, bytes);
    return decodePng(bytes);
  }
}

// PNG (8-bit RGB or RGBA, not interlaced, as Chromium writes it) to RGBA pixels.
export function decodePng(bytes) {
  let at = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (at < bytes.length) {
    const len = bytes.readUInt32BE(at);
    const kind = bytes.toString("ascii", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + len);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || body[12] !== 0 || (type !== 2 && type !== 6)) throw new Error("unexpected PNG kind");
    } else if (kind === "IDAT") idat.push(body);
    at += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const bpp = type === 6 ? 4 : 3, stride = width * bpp;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? row[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = src[i];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = v & 255;
    }
    for (let x = 0; x < width; x++) {
      out[(y * width + x) * 4] = row[x * bpp];
      out[(y * width + x) * 4 + 1] = row[x * bpp + 1];
      out[(y * width + x) * 4 + 2] = row[x * bpp + 2];
      out[(y * width + x) * 4 + 3] = bpp === 4 ? row[x * bpp + 3] : 255;
    }
    [prev, row] = [row, prev];
  }
  return { width, height, pixels: out };
}

export function tempProfile(name) {
  return mkdtempSync(join(tmpdir(), `slimetoy-${name}-`));
}
export function removeProfile(dir) {
  rmSync(dir, { recursive: true, force: true });
}
export { sleep, readFileSync };
