#include "engine/platform/web/Page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"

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
EM_JS(int, JsWriteBack, (), { return Module.slimetoy.writeBack() ? 1 : 0; });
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
EM_JS(void, JsClearFragment, (), {
  if (location.hash) history.replaceState(null, "", location.href.split('#')[0]);
});

std::string Take(char* text) {
  if (!text) return {};
  std::string s(text);
  std::free(text);
  return s;
}

struct State {
  std::string userDir;
  bool changed = false;
  double lastRatio = 0;
} gState;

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
  files::SetChangeHook([](const std::string& path) {
    const std::string& d = gState.userDir;
    if (path.size() > d.size() && path.compare(0, d.size(), d) == 0 && path[d.size()] == '/') gState.changed = true;
  });
}

void WriteBack() {
  if (!gState.changed) return;
  gState.changed = false;
  JsWriteBack();
}

std::optional<std::string> StorageProblem() {
  std::string p = Take(JsStorageProblem());
  if (p.empty()) return std::nullopt;
  return p;
}

std::string Address() { return Take(JsAddress()); }
std::string Fragment() { return Take(JsFragment()); }
void ClearFragment() { JsClearFragment(); }

}  // namespace engine::page
