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
  let syncing = false, again = false;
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

  function writeBack() {
    if (storageProblem) return false;
    if (syncing) {
      again = true;
      return true;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) say(err);
      if (again) {
        again = false;
        writeBack();
      }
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
      textField.blur();
      const canvas = Module.canvas;
      if (canvas) canvas.focus({preventScroll: true});
    }
    textWanted = wanted;
  }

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
  function copy(text) {
    clipboardText = text;
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).catch(function (e) {
        if (!copyByCommand(text)) report(null, String(e && e.message ? e.message : e), true);
      });
      return true;
    }
    return copyByCommand(text);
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
