// The toy in a phone's browser: Debian's headless Chromium emulating a
// 390 x 844 phone at pixel ratio 3 with touch, the page served from
// build-web/ (scripts/web.sh), real touch events through the DevTools
// protocol. Screenshots go to build-web/test-shots/ (look at them).
// Run: node --experimental-websocket --test web/tests/   (scripts/test.sh does)
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { Browser, PHONE, serve, sleep, tempProfile, removeProfile } from "./browser.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const site = process.env.SLIMETOY_WEB_DIR || join(root, "build-web");
const shots = join(site, "test-shots");
mkdirSync(shots, { recursive: true });

let server;
const profiles = [];
before(async () => { server = await serve(root, site); });
after(() => {
  server.stop();
  for (const p of profiles) removeProfile(p);
});

// A phone browser on `profile` (a fresh one when not given) showing `url`.
async function phone(profile, url = server.address, setUp) {
  if (!profile) {
    profile = tempProfile("phone");
    profiles.push(profile);
  }
  const browser = await Browser.launch(profile);
  await browser.page.phone();
  if (setUp) await setUp(browser.page);
  await browser.page.open(url);
  await browser.page.started();
  return { browser, page: browser.page, profile };
}

// The main camera's clear colour (GameScene), what shows where no slime is.
const kClear = [0.93, 0.9, 0.97].map((c) => Math.round(c * 255));

// Share of pixels in the picture's middle third that are far from the clear
// colour (the background), the same share in its top tenth (a tall phone's
// screen is filled, not banded), and how many distinct colours (coarsely) the
// middle has.
function looks(shot) {
  const { width, height, pixels } = shot;
  const at = (x, y) => pixels.subarray((y * width + x) * 4, (y * width + x) * 4 + 3);
  const share = (y0, y1, colours) => {
    let far = 0, n = 0;
    for (let y = Math.floor(y0); y < y1; y += 4)
      for (let x = 0; x < width; x += 4) {
        const p = at(x, y);
        const d = Math.abs(p[0] - kClear[0]) + Math.abs(p[1] - kClear[1]) + Math.abs(p[2] - kClear[2]);
        if (d > 24) far++;
        n++;
        if (colours) colours.add((p[0] >> 4) * 256 + (p[1] >> 4) * 16 + (p[2] >> 4));
      }
    return far / n;
  };
  const colours = new Set();
  const slimeShare = share(height / 3, (2 * height) / 3, colours);
  return { slimeShare, topShare: share(0, height / 10), colours: colours.size };
}

// Circles of one finger over the slime (the workshop stirs this way) until
// the toy shows `node` (a slow machine draws fewer frames: it stirs longer).
async function stirUntil(page, node, seconds = 180) {
  const ring = [];
  for (let i = 0; i < 8; i++) {
    const a = (i / 8) * 2 * Math.PI;
    ring.push((await page.query({ slimePoint: [2 * Math.cos(a), 2 * Math.sin(a)] })).point);
  }
  const end = Date.now() + seconds * 1000;
  await page.touch("touchStart", [ring[0]]);
  try {
    for (let i = 1; Date.now() < end; i++) {
      await page.touch("touchMove", [ring[i % 8]]);
      await sleep(35);
      if (i % 8 === 0 && (await page.query({ expect: { active: node } })).ok) return;
    }
  } finally {
    await page.release();
  }
  await page.expect({ active: node }, 1);
}

// A button of the play screen's menu, tapped once the menu takes touches
// again (0.3 s after the slime was let go, once faded in); then `shown`
// must hold, and the screen is kept as `shot`.
async function fromMenu(page, button, shown, shot) {
  await page.expect({ active: button }, 30);
  await sleep(1500);
  await page.tap(button);
  await page.expect(shown);
  await sleep(700);
  await page.screenshot(join(shots, shot));
}

describe("the toy in a phone browser", () => {
  let phone1;
  after(async () => { if (phone1) await phone1.browser.close(); });

  test("a fresh profile starts empty and draws the slime on the first frames", async () => {
    phone1 = await phone();
    const { page } = phone1;
    const a = await page.query({ dir: "Slimes" });
    assert.deepEqual(a.files, [], "no user slimes in a fresh profile");
    await page.expect({ pref: "FirstLaunch", int: 1 });
    // Pixel ratio 3 capped at 2: 780 x 1688 pixels for 390 x 844 CSS pixels.
    assert.deepEqual(a.screen, { width: 780, height: 1688 });
    await sleep(1500);
    const look = looks(await page.screenshot(join(shots, "play.png")));
    assert.ok(look.slimeShare > 0.9, `the slime fills the middle of the screen (${look.slimeShare})`);
    assert.ok(look.topShare > 0.9, `the slime reaches the top of a tall phone's screen (${look.topShare})`);
    assert.ok(look.colours >= 10, `the slime is shaded, not flat (${look.colours} colours)`);
    // Every texture of the scene decoded (the browser has no worker threads:
    // on first use), none left out.
    for (const line of ["Unable to load asset", "Missing texture asset"])
      assert.equal((await page.query({ expect: { noLog: line } })).ok, true, line);
  });

  test("sound starts with a touch; the page's control and M mute it, remembered", async () => {
    const { page } = phone1;
    const state = () => page.eval("Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state");
    // A phone's browser keeps the sound suspended until a touch (headless
    // Chromium lets it start: suspended here as a phone would have it).
    await page.eval("Module.SDL2.audioContext.suspend()");
    assert.equal(await state(), "suspended");
    const p = (await page.query({ slimePoint: [0, -1] })).point;
    await page.touch("touchStart", [p]);
    await sleep(100);
    await page.release();
    await page.until("the sound to start", async () => (await state()) === "running", 5);
    const button = await page.eval(`(() => { const r = document.getElementById("sound").getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
    await page.touch("touchStart", [button]);
    await page.release();
    await page.expect({ pref: "desktop.muted", int: 1 }, 5);
    await page.until("the control to show it", async () =>
      (await page.eval("document.getElementById('sound').getAttribute('aria-pressed')")) === "true", 5);
    await page.key("m", "KeyM", 77);
    await page.expect({ pref: "desktop.muted", int: 0 }, 5);
    await page.key("m", "KeyM", 77);
    await page.expect({ pref: "desktop.muted", int: 1 }, 5);
    // Kept in the user folder as it changed (the reload below starts muted).
    await page.until("prefs.json written back", async () => (await page.query({ dir: "" })).files.includes("prefs.json"), 5);
  });

  test("a two-finger drag changes the surface", async () => {
    const { page } = phone1;
    const s0 = (await page.query({ surface: true })).surface;
    await sleep(300);
    const s1 = (await page.query({ surface: true })).surface;
    const from = [(await page.query({ slimePoint: [-1, 0] })).point, (await page.query({ slimePoint: [1, 0] })).point];
    const to = [(await page.query({ slimePoint: [-1.5, 1] })).point, (await page.query({ slimePoint: [1.5, -1] })).point];
    await page.drag(from, to, 15, 40);
    const s2 = (await page.query({ surface: true })).surface;
    await page.screenshot(join(shots, "drag.png"));
    await page.release();
    const idle = Math.abs(s1 - s0), moved = Math.abs(s2 - s1);
    assert.ok(moved > 0.05 && moved > 10 * idle, `the fingers move the surface (${moved} against ${idle} at rest)`);
  });

  test("a creation through the workshop's buttons is kept after a reload", async () => {
    const { page } = phone1;
    await fromMenu(page, "CreateButton", { active: "CreatePanel" }, "workshop.png");
    await page.expect({ inactive: "BusyPanel" });
    await page.tap("CreateProtoButton-Classic");
    await page.expect({ active: "TextProto" }, 10);
    await stirUntil(page, "CreateColorPanel");
    await sleep(300);
    await page.tap("CreateProtoColorButton-Color2");
    await page.expect({ active: "TextColor" }, 10);
    await stirUntil(page, "CreateChildrenPanel");
    await sleep(300);
    await page.tap("CreateDecoButton-Stars");
    await page.expect({ active: "CreateChildrenColorPanel" });
    await sleep(300);
    await page.tap("CreateDecoColorButton-Pastel");
    await sleep(600);
    await page.tap("CreateChildrenColorOkButton");
    await page.expect({ active: "TextChildren" }, 10);
    await stirUntil(page, "CreateLabelPanel");
    await sleep(300);
    await page.screenshot(join(shots, "workshop-label.png"));
    await page.tap("CreateLabelOkButton");
    await page.expect({ active: "CreateDonePanel" });
    await sleep(300);
    await page.tap("CreateDoneButton");
    await page.expect({ appState: "Play" }, 10);
    await page.expect({ log: "Saved slime to: " }, 10);
    const made = (await page.query({ dir: "Slimes" })).files.filter((f) => f.endsWith(".sdata"));
    assert.equal(made.length, 1, "one user slime saved");
    // Written back to IndexedDB as it was saved: the same profile, started
    // again, has it (a new browser process on the same profile folder).
    await sleep(500);
    await phone1.browser.close();
    phone1 = await phone(phone1.profile);
    const again = (await phone1.page.query({ dir: "Slimes" })).files;
    assert.ok(again.includes(made[0]), `the slime is still there after the reload (${again})`);
    await phone1.page.expect({ pref: "desktop.muted", int: 1 }, 5);
    await phone1.page.expect({ pref: "slimeName", string: made[0].replace(/\.sdata$/, "") }, 10);
  });

  test("the gallery opens and a slime changes", async () => {
    const { page } = phone1;
    await fromMenu(page, "GalleryButton", { appState: "Select" }, "gallery.png");
    await page.tap("AlbumRow Slime3");
    await page.expect({ pref: "slimeName", string: "Slime3" });
    await page.expect({ appState: "Play" });
  });

  test("a share link opens the import dialog, and Keep keeps the slime", async () => {
    const { page } = phone1;
    await fromMenu(page, "ShareButton", { active: "SharePanel" }, "share.png");
    const link = (await page.query({ text: "ShareLink" })).text;
    const string = (await page.query({ text: "ShareString" })).text;
    assert.ok(string.length > 100, "the share dialog shows the string");
    assert.equal(link, `${server.address}#s=${string}`, "and a link to the page with the string");
    // Copy writes the clipboard within the touch's own event (Safari allows
    // it only there), once; the read-only string raises no keyboard.
    await page.send("Browser.grantPermissions", { permissions: ["clipboardReadWrite", "clipboardSanitizedWrite"] });
    await page.eval(`(() => {
      window.clipboardWrites = [];
      let inTouch = false;
      window.addEventListener("touchend", () => { inTouch = true; }, {capture: true, passive: true});
      window.addEventListener("touchend", () => { inTouch = false; }, {passive: true});
      const write = navigator.clipboard.writeText.bind(navigator.clipboard);
      navigator.clipboard.writeText = (t) => { window.clipboardWrites.push({ length: t.length, inTouch }); return write(t); };
    })()`);
    await page.tap("ShareCopyButton");
    await page.expect({ log: "Share string of" }, 5);
    assert.deepEqual(await page.eval("window.clipboardWrites"), [{ length: string.length, inTouch: true }]);
    assert.equal(await page.eval("navigator.clipboard.readText()"), string, "the clipboard holds the string");
    await page.tap("ShareString");
    await sleep(300);
    assert.notEqual(await page.eval("document.activeElement && document.activeElement.id"), "textin",
      "no keyboard for the read-only string");

    const friend = await phone(undefined, link);
    try {
      await friend.page.expect({ active: "ImportPanel" }, 20);
      await friend.page.expect({ text: "ImportField", is: string });
      await friend.page.expect({ log: "Share string refused" }, 0.1).then(
        () => assert.fail("the link's string was refused"), () => {});
      await sleep(500);
      await friend.page.screenshot(join(shots, "import.png"));
      await friend.page.tap("ImportKeepButton");
      await friend.page.expect({ log: "Imported slime saved to: " }, 10);
      const kept = (await friend.page.query({ dir: "Slimes" })).files.filter((f) => f.endsWith(".sdata"));
      assert.equal(kept.length, 1, "the imported slime is a user slime of the friend's");
    } finally {
      await friend.browser.close();
    }
  });

  test("typing into the import field goes through the page's text field, as a phone keyboard types", async () => {
    const { page } = phone1;
    const string = (await page.query({ text: "ShareString" })).text;
    await page.tap("ShareCloseButton");
    await fromMenu(page, "ImportButton", { active: "ImportPanel" }, "import-empty.png");
    // Focused within the touch's own event, as a phone's browser raises its
    // keyboard only then: what has the focus when the touchend has been
    // handled (the window's listener runs last), before any frame of the toy.
    await page.eval(`window.addEventListener("touchend", () => {
      window.focusedInTouchEnd = document.activeElement && document.activeElement.id; }, {passive: true})`);
    await page.tap("ImportField");
    assert.equal(await page.eval("window.focusedInTouchEnd"), "textin", "the text field is focused within the touch's end");
    await page.until("the page's text field to take the typing", async () =>
      (await page.eval("document.activeElement && document.activeElement.id")) === "textin", 5);
    await page.send("Input.insertText", { text: "abc" });
    await page.expect({ text: "ImportField", is: "abc" });
    await page.expect({ log: "Share string refused" });
    for (let i = 0; i < 3; i++) await page.key("Backspace", "Backspace", 8);
    await page.expect({ text: "ImportField", is: "" });
    await page.send("Input.insertText", { text: string });  // a paste from the keyboard's clipboard
    await page.expect({ text: "ImportField", is: string });
    await page.expect({ text: "ImportMessage", is: "Here it is: give it a poke! Keep saves it as a new slime." });
    await page.tap("ImportCancelButton");
    await page.expect({ inactive: "ImportPanel" });
    await page.until("the canvas to have the keys again", async () =>
      (await page.eval("document.activeElement && document.activeElement.id")) === "canvas", 5);
  });
});

test("a browser whose storage fails says so on screen and the toy still plays", async () => {
  const { browser, page } = await phone(undefined, undefined, async (p) => {
    // As in a private window that refuses IndexedDB.
    await p.send("Page.addScriptToEvaluateOnNewDocument", {
      source: "Object.defineProperty(window, 'indexedDB', {get() { throw new Error('refused'); }});",
    });
  });
  try {
    const notice = await page.eval("getComputedStyle(document.getElementById('notice')).display");
    assert.equal(notice, "block", "the page's notice shows");
    await page.expect({ log: "The browser's storage fails" }, 10);
    const s0 = (await page.query({ surface: true })).surface;
    const p = (await page.query({ slimePoint: [0, 0] })).point;
    await page.drag([p], [{ x: p.x + 60, y: p.y + 80 }], 10, 40);
    const s1 = (await page.query({ surface: true })).surface;
    await page.release();
    assert.notEqual(s1, s0, "the slime still answers the finger");
    await page.screenshot(join(shots, "storage-failed.png"));
  } finally {
    await browser.close();
  }
});

test("a phone turned to landscape: the canvas fills it and the notch's safe area reaches the toy", async () => {
  const { browser, page } = await phone(undefined, undefined, async (p) => {
    await p.phone({ width: 844, height: 390, deviceScaleFactor: 3, mobile: true,
                    screenOrientation: { type: "landscapePrimary", angle: 90 } });
    await p.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: 0, left: 47, right: 47, bottom: 21 } });
  });
  try {
    const a = await page.query({});
    assert.deepEqual(a.screen, { width: 1688, height: 780 }, "844 x 390 CSS pixels at ratio 2");
    // Pixels from the bottom left: 47 CSS pixels left and right, 21 below.
    assert.deepEqual(a.safeArea, [94, 42, 1688 - 188, 780 - 42]);
    const shot = await page.screenshot(join(shots, "landscape.png"));
    assert.equal(shot.width, 2532, "the screenshot is the whole page at ratio 3");
  } finally {
    await browser.close();
  }
});

test("after the first visit the toy starts with no network (the service worker's cache)", async () => {
  const own = await serve(root, site);  // a server of its own, stopped halfway
  let stopped = false;
  const { browser, page } = await phone(undefined, own.address);
  try {
    const files = await page.until("the service worker to keep the page", () => page.eval(`(async () => {
      if (!navigator.serviceWorker.controller) return null;
      const names = await caches.keys();
      const cache = names.length ? await caches.open(names[0]) : null;
      return cache ? (await cache.keys()).map((r) => new URL(r.url).pathname) : null;
    })()`), 30);
    for (const f of ["/", "/slimetoy.wasm", "/assets.data", "/manifest.webmanifest", "/icons/icon-256.png"])
      assert.ok(files.includes(f), `${f} is kept (${files})`);
    own.stop();
    stopped = true;
    await page.open(own.address);
    await page.started();
    const manifest = await page.eval(`fetch("manifest.webmanifest").then((r) => r.json())`);
    assert.ok(manifest.icons.some((i) => i.sizes === "256x256"), "the manifest names its icons");
    // A browser that says it is offline gets the toy's no-network answer
    // for an advert (online, the advert shows: the two-tab tests).
    await page.send("Network.enable");
    await page.send("Network.emulateNetworkConditions", { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    const p = (await page.query({ slimePoint: [0, 0] })).point;
    await page.drag([p], [{ x: p.x + 40, y: p.y + 60 }], 6, 40);
    await page.release();
    await fromMenu(page, "GalleryButton", { appState: "Select" }, "offline-gallery.png");
    await page.tap("AlbumRow Slime31");
    await page.expect({ active: "AlertPanel" }, 5);
    await page.expect({ text: "AlertMessage", is: "You must connect to \na Wi-Fi or cellular data \nnetwork to watch videos." });
  } finally {
    if (!stopped) own.stop();
    await browser.close();
  }
});

// Two tabs of one phone browser share its storage: one keeps an imported
// slime and unlocks a gallery slime through the test advert, the other
// mutes, in both orders; a later write of either tab undoes nothing of the
// other's, and a reload has all of it.
describe("two tabs of one profile", () => {
  const PREFS = "/data/prefs.json";
  const storedPrefs = async (page) => JSON.parse((await page.stored(PREFS)) || "{\"values\": {}}").values;

  // The first locked slime of the gallery, unlocked by watching its advert.
  async function unlockInGallery(page) {
    await page.send("Page.bringToFront");
    await fromMenu(page, "GalleryButton", { appState: "Select" }, "tabs-gallery.png");
    const locked = await page.until("a locked slime", async () => {
      // One shown on the screen, so that the tap lands on it.
      for (let i = 1; i <= 64; i++) {
        if (!(await page.query({ expect: { noPref: `SlimeUnlockedSlime${i}` } })).ok) continue;
        const at = (await page.query({ node: `AlbumRow Slime${i}` })).at;
        if (at && at.y > 150 && at.y < PHONE.height - 80) return `Slime${i}`;
      }
      return null;
    }, 10);
    await page.tap(`AlbumRow ${locked}`);
    await page.expect({ active: "AdvertClose" }, 10);
    await page.expect({ pref: `SlimeUnlocked${locked}`, int: 1 }, 30);
    // The page's sound control, over the advert's close button in the
    // corner, steps aside for it: the tap closes the advert.
    await page.until("the sound control to step aside", async () =>
      (await page.eval("document.getElementById('sound').style.visibility")) === "hidden", 5);
    await page.tap("AdvertClose");
    await page.expect({ log: "HandleRewardBasedVideoClosed" });
    await page.expect({ appState: "Select" });
    await page.until("the unlock stored", async () => (await storedPrefs(page))[`SlimeUnlocked${locked}`], 10);
    return locked;
  }
  async function mute(page) {
    await page.send("Page.bringToFront");
    await page.key("m", "KeyM", 77);
    await page.expect({ pref: "desktop.muted", int: 1 }, 5);
    await page.until("the mute stored", async () => (await storedPrefs(page))["desktop.muted"]?.int === 1, 10);
  }
  // A slime of the friend's share link kept in this tab (the page reloads on the link).
  async function keepShared(page, url) {
    await page.send("Page.bringToFront");
    await fromMenu(page, "ShareButton", { active: "SharePanel" }, "tabs-share.png");
    const string = (await page.query({ text: "ShareString" })).text;
    // (Another address than the tab's, so that the link loads a new page.)
    await page.open(`${url}&from=link#s=${string}`);
    await page.started();
    await page.expect({ active: "ImportPanel" }, 20);
    await sleep(500);
    await page.tap("ImportKeepButton");
    await page.expect({ log: "Imported slime saved to: " }, 10);
    const kept = (await page.query({ dir: "Slimes" })).files.filter((f) => f.endsWith(".sdata"));
    assert.equal(kept.length, 1);
    await page.until("the slime stored", async () => (await page.stored(`/data/Slimes/${kept[0]}`)) !== null, 10);
    return kept[0];
  }

  for (const unlockFirst of [true, false]) {
    test(unlockFirst ? "a slime kept and an unlock in one, then a mute in the other" :
      "a mute in one, then an unlock in the other", async () => {
      const profile = tempProfile("tabs");
      profiles.push(profile);
      const url = `${server.address}?ads-countdown=1`;
      const browser = await Browser.launch(profile);
      let unlocked, kept;
      try {
        const one = browser.page;
        await one.phone();
        await one.open(url);
        await one.started();
        await one.until("the first launch stored", async () => (await storedPrefs(one)).FirstLaunch, 10);
        // The first drag brings the menu.
        const p = (await one.query({ slimePoint: [0, 0] })).point;
        await one.drag([p], [{ x: p.x + 40, y: p.y + 60 }], 6, 40);
        await one.release();
        const two = await browser.newTab();
        await two.phone();
        await two.open(url);
        await two.started();
        if (unlockFirst) {
          kept = await keepShared(one, url);
          unlocked = await unlockInGallery(one);
          await mute(two);
        } else {
          await mute(two);
          unlocked = await unlockInGallery(one);
        }
        const stored = await storedPrefs(two);
        assert.equal(stored[`SlimeUnlocked${unlocked}`]?.int, 1, `the unlock is stored (${JSON.stringify(stored)})`);
        assert.equal(stored["desktop.muted"]?.int, 1, `the mute is stored (${JSON.stringify(stored)})`);
        if (kept) assert.notEqual(await two.stored(`/data/Slimes/${kept}`), null, "the kept slime is stored");
        await two.ws.close();
      } finally {
        await browser.close();
      }
      const again = await phone(profile, url);
      try {
        await again.page.expect({ pref: `SlimeUnlocked${unlocked}`, int: 1 }, 5);
        await again.page.expect({ pref: "desktop.muted", int: 1 }, 5);
        if (kept) assert.ok((await again.page.query({ dir: "Slimes" })).files.includes(kept), "the kept slime is there");
      } finally {
        await again.browser.close();
      }
    });
  }
});
