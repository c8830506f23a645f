// The page's side of the toy (linked in front of slimetoy.js): the user
// folder in IndexedDB, the hidden text field that takes typing, the
// clipboard, sound starting on the first touch, and what the engine asks of
// the page (engine/platform/web/Page.h, engine/platform/Clipboard.cpp).
// index.html may set Module.slimetoyPage (its elements and notices) first.
Module.preRun = Module.preRun || [];
Module.slimetoy = (function () {
  const page = Module.slimetoyPage || {};
  const USER_DIR = "/data";
  let storageProblem = null;  // why IndexedDB does not keep the user folder
  let syncing = false;
  let clipboardText = null;   // what the toy copied or the page saw pasted last
  let textField = null, mirror = "", textWanted = false;

  function say(problem) {
    storageProblem = String(problem && problem.message ? problem.message : problem);
    if (page.storageFailed) page.storageFailed(storageProblem);
  }

  // The user folder: IndexedDB's files copied in before main runs.
  Module.preRun.push(function () {
    FS.mkdir(USER_DIR);
    let idb = null;
    try {
      idb = typeof indexedDB !== "undefined" ? indexedDB : null;
    } catch (e) {
      idb = null;
    }
    if (!idb) {
      say("this browser keeps no IndexedDB for the page");
      return;
    }
    FS.mount(IDBFS, {}, USER_DIR);
    addRunDependency("slimetoy-user-folder");
    let settled = false;
    const done = function (err) {
      if (settled) return;
      settled = true;
      if (err) say(err);
      removeRunDependency("slimetoy-user-folder");
    };
    // A storage that never answers must not keep the toy from starting.
    setTimeout(function () { done("IndexedDB does not answer"); }, 8000);
    try {
      FS.syncfs(true, done);
    } catch (e) {
      done(e);
    }
  });

  // Writing back: only the files this tab wrote or removed (another tab's
  // slimes stay as it left them), all in one IndexedDB transaction, in the
  // records IDBFS reads at the next start. The preferences are merged inside
  // it: the stored prefs.json is read there and handed to the toy, which
  // applies this tab's changes over it and gives the bytes to put back
  // (engine/platform/web/Page.h).
  const pending = new Set();
  let prefsPath = null;
  function mergePrefs(record) {
    const bytes = record && record.contents ? record.contents : null;
    let at = 0;
    if (bytes) {
      at = Module._malloc(Math.max(1, bytes.length));
      HEAPU8.set(bytes, at);
    }
    const size = Module._slimetoy_prefs_merge(at, bytes ? bytes.length : -1);
    if (at) Module._free(at);
    if (size < 0) return null;
    const from = Module._slimetoy_prefs_merged();
    return HEAPU8.slice(from, from + size);
  }
  function localEntry(path) {
    let stat;
    try {
      stat = FS.stat(path);
    } catch (e) {
      return null;  // removed
    }
    if (FS.isDir(stat.mode)) return {timestamp: stat.mtime, mode: stat.mode};
    return {timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path)};
  }
  function writeSome(db, paths, finish) {
    let tx;
    try {
      tx = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
    } catch (e) {
      return finish(e);
    }
    const store = tx.objectStore(IDBFS.DB_STORE_NAME);
    tx.oncomplete = function () { finish(null); };
    tx.onabort = function () { finish(tx.error || "the browser's storage refused the write"); };
    const folders = new Set();
    paths.forEach(function (path) {
      if (path === prefsPath) {
        store.get(path).onsuccess = function (e) {
          const bytes = mergePrefs(e.target.result);
          if (bytes) store.put({timestamp: new Date(), mode: 0o100644, contents: bytes}, path);
        };
        return;
      }
      const entry = localEntry(path);
      if (!entry) {
        store.delete(path);
        return;
      }
      // The folders above it, which IDBFS makes before their files at the next start.
      const parent = function (p) { return p.slice(0, p.lastIndexOf("/")); };
      for (let dir = parent(path); dir.length > USER_DIR.length && !folders.has(dir); dir = parent(dir)) {
        folders.add(dir);
        const folder = localEntry(dir);
        if (folder) store.put(folder, dir);
      }
      store.put(entry, path);
    });
  }
  function writeBack(paths, prefs) {
    if (prefs) prefsPath = prefs;
    (paths || []).forEach(function (p) { pending.add(p); });
    if (storageProblem) return false;
    if (syncing || !pending.size) return true;
    syncing = true;
    const these = Array.from(pending).sort();
    pending.clear();
    let settled = false;
    const finish = function (err) {
      if (settled) return;
      settled = true;
      Module._slimetoy_write_back_done(err ? 0 : 1);
      syncing = false;
      if (err) say(err);
      else if (pending.size) writeBack();
    };
    IDBFS.getDB(USER_DIR, function (err, db) {
      if (err) return finish(err);
      writeSome(db, these, finish);
    });
    return true;
  }

  // Sound: browsers keep audio suspended until a gesture (a touch's end, a
  // click, a key); every such gesture resumes it until it runs.
  function resumeAudio() {
    const sdl = Module.SDL2;
    const ctx = sdl && sdl.audioContext;
    if (ctx && ctx.state !== "running") ctx.resume();
  }
  ["touchend", "pointerup", "mouseup", "keydown", "click"].forEach(function (type) {
    document.addEventListener(type, resumeAudio, true);
  });

  // Typing: a hidden text field has the focus while an input field wants
  // text; its value mirrors the field's, and each change goes in as
  // backspaces and typed text (so phone keyboards, input methods and
  // pasting all work the same).
  function key(name) {
    Module.ccall("slimetoy_page_key", null, ["string"], [name]);
  }
  function typed() {
    const now = textField.value;
    if (now === mirror) return;
    const a = Array.from(mirror), b = Array.from(now);
    let same = 0;
    while (same < a.length && same < b.length && a[same] === b[same]) same++;
    for (let i = same; i < a.length; i++) key("Backspace");
    const added = b.slice(same).join("");
    if (added) Module.ccall("slimetoy_page_text", null, ["string"], [added]);
    mirror = now;
  }
  function setUpTextField() {
    textField = document.getElementById(page.textFieldId || "textin");
    if (!textField) return;
    textField.addEventListener("input", function (e) {
      if (!e.isComposing) typed();
    });
    textField.addEventListener("compositionend", typed);
    textField.addEventListener("paste", function (e) {
      const t = e.clipboardData && e.clipboardData.getData("text");
      if (t) clipboardText = t;
    });
    textField.addEventListener("keydown", function (e) {
      const keys = {Enter: "Return", Escape: "Escape", ArrowLeft: "Left", ArrowRight: "Right", Home: "Home", End: "End"};
      if (keys[e.key]) {
        e.preventDefault();
        key(keys[e.key]);
      } else if (e.key === "Backspace" && textField.value === "") {
        e.preventDefault();
        key("Backspace");  // nothing to delete in the mirror: the field may still hold text
      }
    });
  }
  function followText(wanted, text) {
    if (!textField) setUpTextField();
    if (!textField) return;
    if (wanted) {
      if (!textWanted || text !== mirror) {
        mirror = text;
        textField.value = text;
      }
      if (document.activeElement !== textField) textField.focus({preventScroll: true});
    } else if (textWanted) {
      blurText();
    }
    textWanted = wanted;
  }
  function blurText() {
    textField.blur();
    const canvas = Module.canvas;
    if (canvas) canvas.focus({preventScroll: true});
  }

  // What the browser allows only within the user's own gesture (a touch's
  // end, a click): a phone raises its keyboard only for a field focused
  // there, and Safari writes the clipboard only there. So the page asks the
  // toy what the gesture reaches (an editable field, a button that copies)
  // and does it now, before the toy's next frame handles the press.
  let gestureCopy = null;  // {text, at}: written within the gesture just now
  function gesture(x, y) {
    if (!Module.calledRun || !Module.canvas) return;
    const r = Module.canvas.getBoundingClientRect();
    const p = Module._slimetoy_gesture_at(x - r.left, y - r.top);
    const target = JSON.parse(UTF8ToString(p));
    Module._free(p);
    if (typeof target.field === "string") {
      if (!textField) setUpTextField();
      if (!textField || document.activeElement === textField) return;
      mirror = target.field;
      textField.value = target.field;
      textField.focus({preventScroll: true});
      // Should the toy not take the press after all (it went elsewhere), the keyboard goes again.
      setTimeout(function () {
        if (!textWanted && document.activeElement === textField) blurText();
      }, 600);
    } else if (typeof target.copies === "string") {
      gestureCopy = {text: target.copies, at: performance.now()};
      writeClipboard(target.copies);
    }
  }
  document.addEventListener("touchend", function (e) {
    const t = e.changedTouches && e.changedTouches[e.changedTouches.length - 1];
    if (t && e.target === Module.canvas) gesture(t.clientX, t.clientY);
  }, {capture: true, passive: true});
  document.addEventListener("click", function (e) {
    if (e.target === Module.canvas) gesture(e.clientX, e.clientY);
  }, true);

  // The clipboard: navigator.clipboard where the page may (a secure origin),
  // else the old copy command on a scratch field.
  function report(text, error, copy) {
    Module.ccall("slimetoy_clipboard_text", null, ["string", "string", "number"], [text, error, copy ? 1 : 0]);
  }
  function copyByCommand(text) {
    const scratch = document.createElement("textarea");
    scratch.value = text;
    scratch.setAttribute("readonly", "");
    scratch.style.position = "fixed";
    scratch.style.opacity = "0";
    document.body.appendChild(scratch);
    scratch.select();
    let ok = false;
    try {
      ok = document.execCommand("copy");
    } catch (e) {
      ok = false;
    }
    document.body.removeChild(scratch);
    return ok;
  }
  function writeClipboard(text) {
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).catch(function (e) {
        if (!copyByCommand(text)) report(null, String(e && e.message ? e.message : e), true);
      });
      return true;
    }
    return copyByCommand(text);
  }
  function copy(text) {
    clipboardText = text;
    // Written within the gesture that pressed the button: not again (a
    // write now, outside it, could be refused).
    const g = gestureCopy;
    gestureCopy = null;
    if (g && g.text === text && performance.now() - g.at < 3000) return true;
    return writeClipboard(text);
  }
  function readClipboard() {
    if (navigator.clipboard && navigator.clipboard.readText) {
      navigator.clipboard.readText().then(function (t) {
        clipboardText = t;
        report(t, null, false);
      }, function (e) {
        if (clipboardText !== null) report(clipboardText, null, false);
        else report(null, "the browser did not allow reading it", false);
      });
    } else if (clipboardText !== null) {
      report(clipboardText, null, false);
    } else {
      report(null, "this browser lets pages read it only by pasting", false);
    }
  }
  document.addEventListener("paste", function (e) {
    const t = e.clipboardData && e.clipboardData.getData("text");
    if (t) clipboardText = t;
  });

  // What goes when the page is hidden or closed: the preferences and the
  // user folder, written back now.
  function hidden() {
    if (Module.calledRun) Module.ccall("slimetoy_page_hidden", null, [], []);
  }
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") hidden();
  });
  window.addEventListener("pagehide", hidden);

  // The safe area: a probe element padded by the CSS insets.
  let probe = null;
  function safeArea() {
    if (!probe) {
      probe = document.createElement("div");
      probe.style.cssText = "position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;" +
        "padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)";
      document.body.appendChild(probe);
    }
    const s = getComputedStyle(probe);
    return {top: parseFloat(s.paddingTop) || 0, right: parseFloat(s.paddingRight) || 0,
            bottom: parseFloat(s.paddingBottom) || 0, left: parseFloat(s.paddingLeft) || 0};
  }

  // The page's controls over the canvas (index.html's overlays): where they
  // are (CSS pixels: x, y, width, height) and hidden while a control of the
  // toy lies beneath (engine::page::YieldOverlays).
  function overlayRects() {
    return (page.overlays || []).map(function (el) {
      const r = el.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    });
  }
  function yieldOverlay(i, hide) {
    const el = (page.overlays || [])[i];
    if (el) el.style.visibility = hide ? "hidden" : "";
  }

  // ?dpr=N in the address sets the pixel ratio cap (0: the engine's own).
  function maxPixelRatio() {
    const m = /[?&]dpr=([0-9.]+)/.exec(location.search);
    return m ? parseFloat(m[1]) || 0 : 0;
  }

  return {
    writeBack: writeBack,
    storageProblem: function () { return storageProblem; },
    followText: followText,
    copy: copy,
    clipboardText: function () { return clipboardText; },
    readClipboard: readClipboard,
    safeArea: safeArea,
    overlayRects: overlayRects,
    yieldOverlay: yieldOverlay,
    maxPixelRatio: maxPixelRatio,
    showMuted: function (muted) { if (page.showMuted) page.showMuted(muted); },
    started: function () { if (page.started) page.started(); },
    fail: function (why) { if (page.failed) page.failed(why); },
    // Tests: the toy's read-only answers (app/slimetoy_web_main.cpp).
    query: function (question) {
      const p = Module.ccall("slimetoy_query", "number", ["string"], [JSON.stringify(question)]);
      const text = UTF8ToString(p);
      Module._free(p);
      return JSON.parse(text);
    },
  };
})();
