#include "engine/platform/web/Page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/PrefsFile.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

namespace engine::page {
namespace {

// The page script's side (web/page/pre.js): Module.slimetoy.
EM_JS(double, JsMaxPixelRatio, (), { return Module.slimetoy.maxPixelRatio(); });
EM_JS(void, JsSafeArea, (double* out), {
  const insets = Module.slimetoy.safeArea();
  HEAPF64[(out >> 3) + 0] = insets.top;
  HEAPF64[(out >> 3) + 1] = insets.right;
  HEAPF64[(out >> 3) + 2] = insets.bottom;
  HEAPF64[(out >> 3) + 3] = insets.left;
});
EM_JS(void, JsFollowText, (int wanted, const char* text), {
  Module.slimetoy.followText(wanted != 0, text ? UTF8ToString(text) : "");
});
EM_JS(int, JsWriteBack, (const char* paths, const char* prefsPath), {
  return Module.slimetoy.writeBack(JSON.parse(UTF8ToString(paths)), UTF8ToString(prefsPath)) ? 1 : 0;
});
EM_JS(char*, JsStorageProblem, (), {
  const p = Module.slimetoy.storageProblem();
  return p ? allocateUTF8(p) : 0;
});
EM_JS(char*, JsAddress, (), { return allocateUTF8(location.href.split('#')[0]); });
EM_JS(char*, JsFragment, (), {
  const h = location.hash.replace(/^#/, "");
  let text = h;
  try {
    text = decodeURIComponent(h);
  } catch (e) {
  }
  return allocateUTF8(text);
});
EM_JS(char*, JsQueryValue, (const char* name), {
  const v = new URLSearchParams(location.search).get(UTF8ToString(name));
  return v === null ? 0 : allocateUTF8(v);
});
EM_JS(void, JsClearFragment, (), {
  if (location.hash) history.replaceState(null, "", location.href.split('#')[0]);
});

// The page's controls over the canvas: their rectangles (CSS pixels: x, y,
// width, height each), and one of them hidden (1) or shown (0).
EM_JS(int, JsOverlays, (double* out, int most), {
  const rects = Module.slimetoy.overlayRects();
  const n = Math.min(rects.length, most);
  for (let i = 0; i < n; i++)
    for (let k = 0; k < 4; k++) HEAPF64[(out >> 3) + i * 4 + k] = rects[i][k];
  return n;
});
EM_JS(void, JsYieldOverlay, (int index, int yield), { Module.slimetoy.yieldOverlay(index, yield != 0); });

std::string Take(char* text) {
  if (!text) return {};
  std::string s(text);
  std::free(text);
  return s;
}

using PrefValues = std::map<std::string, PrefValue>;

struct State {
  std::string userDir;
  std::string prefsPath;
  std::set<std::string> changed;  // files written or removed since the last write-back
  bool ownWrite = false;          // the merge's own rewrite of prefs.json: nothing to write back
  PrefValues prefsSeen;           // the stored preferences as this tab last read or wrote them
  std::optional<PrefValues> prefsMerged;  // what the write under way stores
  std::string mergedText;         // its text, for the page script to take
  double lastRatio = 0;
} gState;

// The preferences in a file of the user folder; none when it cannot be read
// (a missing file holds none).
std::optional<PrefValues> ReadPrefs(const std::string& path) {
  if (!files::Exists(path)) return PrefValues{};
  try {
    return ReadPrefsFile(files::ReadText(path)).values;
  } catch (const std::exception& e) {
    log::Warning("Cannot read " + path + " to merge it with the stored preferences: " + e.what());
    return std::nullopt;
  }
}

}  // namespace

double CappedPixelRatio(double cssWidth, double cssHeight, double deviceRatio, double maxRatio) {
  if (!(deviceRatio > 0)) deviceRatio = 1;
  double ratio = std::min(deviceRatio, maxRatio > 0 ? maxRatio : kMaxPixelRatio);
  const double area = cssWidth * cssHeight;
  if (area > 0 && area * ratio * ratio > kMaxPixels) ratio = std::sqrt(kMaxPixels / area);
  return std::max(ratio, std::min(1.0, deviceRatio));
}

bool FitCanvas() {
  double cssW = 0, cssH = 0;
  if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS || cssW < 1 || cssH < 1)
    return false;
  const double ratio = CappedPixelRatio(cssW, cssH, emscripten_get_device_pixel_ratio(), JsMaxPixelRatio());
  gState.lastRatio = ratio;
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  int cw = 0, ch = 0;
  emscripten_get_canvas_element_size("#canvas", &cw, &ch);
  if (cw == w && ch == h) return false;
  emscripten_set_canvas_element_size("#canvas", w, h);
  return true;
}

void ApplySafeArea() {
  double insets[4] = {0, 0, 0, 0};  // top, right, bottom, left in CSS pixels
  JsSafeArea(insets);
  const double ratio = gState.lastRatio > 0 ? gState.lastRatio : 1;
  const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  const float top = static_cast<float>(insets[0] * ratio), right = static_cast<float>(insets[1] * ratio);
  const float bottom = static_cast<float>(insets[2] * ratio), left = static_cast<float>(insets[3] * ratio);
  if (top <= 0 && right <= 0 && bottom <= 0 && left <= 0) {
    Screen::SetSafeArea(std::nullopt);
    return;
  }
  const float width = std::max(1.0f, w - left - right), height = std::max(1.0f, h - top - bottom);
  Screen::SetSafeArea(Rect{std::min(left, w - 1), std::min(bottom, h - 1), width, height});
}

namespace {

// A page point (CSS pixels, top left) in screen pixels (bottom left).
Vec2 ScreenPoint(double cssX, double cssY) {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  const double sx = cssW > 0 ? Screen::Width() / cssW : 1, sy = cssH > 0 ? Screen::Height() / cssH : 1;
  return {static_cast<float>(cssX * sx), static_cast<float>(Screen::Height() - cssY * sy)};
}

}  // namespace

GestureTarget GestureTargetAt(double cssX, double cssY) {
  GestureTarget t;
  ui::EventSystem* es = ui::EventSystem::current();
  Component* target = es ? es->PressTargetAt(ScreenPoint(cssX, cssY)) : nullptr;
  if (auto* field = dynamic_cast<ui::InputField*>(target); field && field->IsInteractable() && !field->readOnly) {
    t.fieldText = field->text();
  } else if (auto* button = dynamic_cast<ui::Button*>(target); button && button->IsInteractable() && button->copies) {
    if (std::string text = button->copies(); !text.empty()) t.copies = std::move(text);
  }
  return t;
}

void YieldOverlays() {
  constexpr int kMost = 4;
  static bool yielded[kMost] = {};
  double rects[kMost * 4];
  ui::EventSystem* es = ui::EventSystem::current();
  const int n = JsOverlays(rects, kMost);
  for (int i = 0; i < n; ++i) {
    const double x = rects[i * 4], y = rects[i * 4 + 1], w = rects[i * 4 + 2], h = rects[i * 4 + 3];
    bool beneath = false;
    // Its centre and a point near each corner.
    static constexpr double kAt[][2] = {{0.5, 0.5}, {0.15, 0.15}, {0.85, 0.15}, {0.15, 0.85}, {0.85, 0.85}};
    for (const auto& f : kAt)
      if (es && w > 0 && h > 0 && es->PressTargetAt(ScreenPoint(x + w * f[0], y + h * f[1]))) beneath = true;
    if (beneath != yielded[i]) {
      yielded[i] = beneath;
      JsYieldOverlay(i, beneath ? 1 : 0);
    }
  }
}

void FollowTextInput(bool wanted, const std::optional<std::string>& fieldText) {
  static bool shown = false;
  static std::string last;
  const std::string text = fieldText.value_or("");
  if (wanted == shown && (!wanted || text == last)) return;
  shown = wanted;
  last = text;
  JsFollowText(wanted ? 1 : 0, text.c_str());
}

void WatchUserFolder(const std::string& dir) {
  gState.userDir = dir;
  gState.prefsPath = files::Join(dir, "prefs.json");
  // The page loaded the stored folder before main: its preferences are what this tab has seen.
  gState.prefsSeen = ReadPrefs(gState.prefsPath).value_or(PrefValues{});
  files::SetChangeHook([](const std::string& path) {
    const std::string& d = gState.userDir;
    if (!gState.ownWrite && path.size() > d.size() && path.compare(0, d.size(), d) == 0 && path[d.size()] == '/')
      gState.changed.insert(path);
  });
}

void WriteBack() {
  if (gState.changed.empty()) return;
  nlohmann::json paths = nlohmann::json::array();
  for (const std::string& p : gState.changed) paths.push_back(p);
  gState.changed.clear();
  JsWriteBack(paths.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str(), gState.prefsPath.c_str());
}

std::optional<std::string> MergeSharedPrefs(const std::optional<std::string>& stored) {
  // What this tab changed and has not saved yet goes into this write too.
  gState.ownWrite = true;
  try {
    Prefs::Save();
  } catch (const std::exception& e) {
    log::Warning(std::string("Cannot save the preferences: ") + e.what());
  }
  gState.ownWrite = false;
  const std::optional<PrefValues> mine = ReadPrefs(gState.prefsPath);
  if (!mine) return std::nullopt;  // what this tab changed is unknown: the stored file stays
  const PrefsFileContents now = stored ? ReadPrefsFile(*stored) : PrefsFileContents{};
  PrefValues merged = now.values;
  MergePrefChanges(merged, gState.prefsSeen, *mine);
  gState.prefsMerged.reset();
  if (merged != *mine) {
    // This tab reads the merged values from now on (another tab's unlock
    // included), so that its next change is told from them.
    gState.ownWrite = true;
    try {
      files::WriteAtomic(gState.prefsPath, WritePrefsFile(merged));
      Prefs::Unload();
      gState.prefsMerged = merged;
    } catch (const std::exception& e) {
      log::Warning("Cannot take the merged preferences: " + std::string(e.what()));
    }
    gState.ownWrite = false;
  } else {
    gState.prefsMerged = merged;
  }
  if (stored && !now.Damaged() && merged == now.values) return std::nullopt;
  return WritePrefsFile(merged);
}

void SharedPrefsWritten(bool ok) {
  if (ok && gState.prefsMerged) gState.prefsSeen = std::move(*gState.prefsMerged);
  gState.prefsMerged.reset();
}

std::optional<std::string> StorageProblem() {
  std::string p = Take(JsStorageProblem());
  if (p.empty()) return std::nullopt;
  return p;
}

std::string Address() { return Take(JsAddress()); }
std::string Fragment() { return Take(JsFragment()); }
void ClearFragment() { JsClearFragment(); }

std::optional<std::string> QueryValue(const std::string& name) {
  char* v = JsQueryValue(name.c_str());
  if (!v) return std::nullopt;
  return Take(v);
}

}  // namespace engine::page

extern "C" {

// Called by the page script within a touch's end or a click (see
// GestureTargetAt): {"field": TEXT} or {"copies": TEXT} or {}, JSON the
// caller frees.
EMSCRIPTEN_KEEPALIVE char* slimetoy_gesture_at(double cssX, double cssY) {
  nlohmann::json a = nlohmann::json::object();
  try {
    const engine::page::GestureTarget t = engine::page::GestureTargetAt(cssX, cssY);
    if (t.fieldText) a["field"] = *t.fieldText;
    if (t.copies) a["copies"] = *t.copies;
  } catch (const std::exception& e) {
    engine::log::Warning(std::string("The page's gesture question: ") + e.what());
  }
  const std::string text = a.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// Called by the page script within its IndexedDB write.

// The stored prefs.json (`size` bytes; -1: none stored) merged with this
// tab's changes: the size of the text to store (slimetoy_prefs_merged), or
// -1 when the stored file stays as it is.
EMSCRIPTEN_KEEPALIVE int slimetoy_prefs_merge(const char* stored, int size) {
  std::optional<std::string> text;
  if (size >= 0) text = std::string(stored ? stored : "", stored ? static_cast<size_t>(size) : 0);
  std::optional<std::string> merged = engine::page::MergeSharedPrefs(text);
  if (!merged) return -1;
  engine::page::gState.mergedText = std::move(*merged);
  return static_cast<int>(engine::page::gState.mergedText.size());
}

EMSCRIPTEN_KEEPALIVE const char* slimetoy_prefs_merged() { return engine::page::gState.mergedText.data(); }

// The write ended: stored (1) or failed (0).
EMSCRIPTEN_KEEPALIVE void slimetoy_write_back_done(int ok) { engine::page::SharedPrefsWritten(ok != 0); }

}  // extern "C"
