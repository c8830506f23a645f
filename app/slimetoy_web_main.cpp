// slimetoy in the browser (the page's program, built by scripts/web.sh): the
// same toy as the desktop's App::Run, on the page's canvas. The page (web/page)
// mounts the user folder from IndexedDB at /data and the asset tree at
// /assets before main runs; main sets the toy up and hands the frames to the
// page, which calls them until it closes (there is no shut-down: what the toy
// keeps is written back as it goes).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "app/AppKeys.h"
#include "app/Desktop.h"
#include "app/GameManager.h"
#include "app/ImportPanel.h"
#include "app/InputScript.h"
#include "app/ScriptState.h"
#include "engine/ads/TestAdNetwork.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Screen.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GlRenderer.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/web/Page.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toast.h"

namespace slimetoy {
namespace {

constexpr const char* kUserDir = "/data";    // IndexedDB's, mounted by the page
constexpr const char* kAssetDir = "/assets";  // the packaged asset tree
constexpr const char* kLogPath = "/tmp/slimetoy.log";
constexpr const char* kMainScene = "GameScene";
// A share link's fragment: "#s=" and the share string.
constexpr const char* kShareKey = "s=";

struct Web {
  std::unique_ptr<engine::MainLoop> loop;
  std::unique_ptr<AppKeys> keys;
  std::string sharedString;  // from the page's address, waiting for the main scene
  int64_t mainFrames = 0;    // frames of the main scene so far
  bool storageSaid = false;
  int muted = -1;            // as the page's control last showed it
  std::optional<InputScript> logKept;  // every log line since start, for the queries' "log" checks
};
Web* gWeb = nullptr;

EM_JS(void, JsShowMuted, (int muted), { Module.slimetoy.showMuted(muted != 0); });
EM_JS(void, JsStarted, (), { Module.slimetoy.started(); });
EM_JS(void, JsFail, (const char* why), { Module.slimetoy.fail(UTF8ToString(why)); });

// The import dialog with a share link's string in its field; the field's
// change is checked like typing (ImportPanel). Once the main scene has
// settled: its first slime loaded, no change running.
void OpenSharedString(Web& web) {
  GameManager* gm = GameManager::Instance();
  if (web.sharedString.empty() || !gm || gm->isChangeInProgress || web.mainFrames < 3) return;
  engine::Scene& scene = engine::SceneManager::ActiveScene();
  engine::SceneNode* panelNode = scene.FindNode(ImportPanel::kNodeName, true);
  ImportPanel* panel = panelNode ? panelNode->GetComponent<ImportPanel>() : nullptr;
  const std::string text = std::move(web.sharedString);
  web.sharedString.clear();
  if (!panel) return;
  gm->OnImportClick();
  if (auto* fieldNode = scene.FindNode("ImportField", true))
    if (auto* field = fieldNode->GetComponent<engine::ui::InputField>()) field->SetText(text);
  engine::log::Info("Opened the import dialog with the string of a share link");
}

void AfterFrame() {
  Web& web = *gWeb;
  if (engine::SceneManager::ActiveScene().Name() == kMainScene) {
    if (web.mainFrames == 0) JsStarted();
    ++web.mainFrames;
    OpenSharedString(web);
  }
  // Preference changes are kept at once (a page has no shut-down): Save
  // writes only when something changed; then the changed files go back.
  try {
    engine::Prefs::Save();
  } catch (const engine::Error& e) {
    engine::log::Warning(std::string("Cannot save the preferences: ") + e.what());
  }
  engine::page::WriteBack();
  engine::page::YieldOverlays();
  if (!web.storageSaid) {
    if (std::optional<std::string> problem = engine::page::StorageProblem()) {
      web.storageSaid = true;
      engine::log::Warning("The browser's storage fails: " + *problem);
      engine::ui::Toast::Show("Slimes cannot be kept in this browser (" + *problem + "): the toy plays, but "
                              "what you make is gone when the page closes.",
                              8.0f);
    }
  }
  const int muted = web.keys->Muted() ? 1 : 0;
  if (muted != web.muted) {
    web.muted = muted;
    JsShowMuted(muted);
  }
}

// Screen pixels (bottom-left origin) to the page's CSS pixels (top-left).
nlohmann::json CssPoint(engine::Vec2 p) {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  const double sx = cssW / engine::Screen::Width(), sy = cssH / engine::Screen::Height();
  return {{"x", p.x * sx}, {"y", (engine::Screen::Height() - p.y) * sy}};
}

// The read-only questions the page's tests ask (web/tests): see slimetoy_query.
nlohmann::json Answer(const nlohmann::json& q) {
  engine::Scene& scene = engine::SceneManager::ActiveScene();
  nlohmann::json a = nlohmann::json::object();
  a["scene"] = scene.Name();
  if (q.contains("expect")) {
    // The input scripts' checks, the same words and the same verdicts.
    InputScript check = InputScript::Parse(nlohmann::json{{"steps", {{{"expect", q["expect"]}}}}}.dump(), "query");
    if (gWeb && gWeb->logKept) check.ShareLogOf(*gWeb->logKept);
    try {
      check.Finish(0);
      a["ok"] = true;
    } catch (const ScriptCheckFailed& e) {
      a["ok"] = false;
      a["why"] = e.what();
    }
  }
  if (q.contains("node")) {
    engine::SceneNode* node = scene.FindNode(q["node"].get<std::string>());
    if (node)
      if (auto* rect = node->GetComponent<engine::ui::RectTransform>()) a["at"] = CssPoint(rect->ScreenRect().Center());
  }
  if (q.value("surface", false)) {
    // A fingerprint of the slime's surface: the sum of its vertices.
    double sum = 0;
    if (engine::SceneNode* slime = scriptstate::SlimeNode())
      if (auto* filter = slime->GetComponent<engine::MeshFilter>(); filter && filter->mesh)
        for (const engine::Vec3& v : filter->mesh->Vertices()) sum += v.x * 1.0 + v.y * 3.0 + v.z * 7.0;
    a["surface"] = sum;
  }
  if (q.contains("slimePoint")) {
    // A point of the slime's own plane (the input scripts' "slime" positions).
    engine::SceneNode* slime = scriptstate::SlimeNode();
    engine::Camera* camera = engine::Camera::Main();
    if (slime && camera) {
      const auto& xy = q["slimePoint"];
      engine::Vec3 world = slime->TransformPoint({xy.at(0).get<float>(), xy.at(1).get<float>(), 0});
      engine::Vec3 p = camera->WorldToScreenPoint(world);
      a["point"] = CssPoint({p.x, p.y});
    }
  }
  if (q.contains("text")) {
    if (engine::SceneNode* node = scene.FindNode(q["text"].get<std::string>(), true)) {
      if (auto* field = node->GetComponent<engine::ui::InputField>()) a["text"] = field->text();
      else if (auto* text = node->GetComponent<engine::ui::Text>()) a["text"] = text->text;
    }
  }
  if (q.contains("frames") && gWeb && gWeb->loop) {
    // The work of the last N frames (without the wait for the next), as
    // --stats reports it on the desktop: median and slowest, milliseconds.
    const std::vector<float>& all = gWeb->loop->FrameWorkSeconds();
    const size_t n = std::min<size_t>(all.size(), q["frames"].get<size_t>());
    std::vector<float> last(all.end() - static_cast<std::ptrdiff_t>(n), all.end());
    std::sort(last.begin(), last.end());
    if (!last.empty())
      a["frameWork"] = {{"frames", n}, {"medianMs", last[n / 2] * 1000.0}, {"slowestMs", last.back() * 1000.0}};
    a["framesRun"] = gWeb->loop->FramesRun();
  }
  if (q.contains("render") && gWeb && gWeb->loop) {
    // Benchmarks: the frame drawn again N times, each read back (one pixel)
    // so that the GPU's work is done within the time: median milliseconds.
    engine::GlRenderer& renderer = gWeb->loop->Renderer();
    engine::Texture2D pixel(1, 1, false);
    std::vector<double> ms;
    for (int i = 0, n = q["render"].get<int>(); i < n; ++i) {
      const auto start = std::chrono::steady_clock::now();
      renderer.RenderFrame(scene);
      renderer.ReadPixels(pixel, 0, 0, 1, 1, 0, 0);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) a["renderMs"] = ms[ms.size() / 2];
  }
  if (q.contains("dir")) {
    nlohmann::json names = nlohmann::json::array();
    for (const std::string& n : engine::files::ListFiles(engine::files::Join(kUserDir, q["dir"].get<std::string>())))
      names.push_back(n);
    a["files"] = names;
  }
  a["screen"] = {{"width", engine::Screen::Width()}, {"height", engine::Screen::Height()}};
  const engine::Rect safe = engine::Screen::SafeArea();
  a["safeArea"] = {safe.x, safe.y, safe.width, safe.height};
  return a;
}

// The page address's options, as the desktop's command line gives them:
// ?ads-countdown=S (test adverts count down S seconds, 1 to 3600).
AppOptions OptionsOfAddress() {
  AppOptions o;
  if (std::optional<std::string> s = engine::page::QueryValue("ads-countdown")) {
    char* end = nullptr;
    const long seconds = std::strtol(s->c_str(), &end, 10);
    if (end != s->c_str() && *end == '\0' && seconds >= 1 && seconds <= 3600)
      o.ads.countdownSeconds = static_cast<float>(seconds);
    else
      engine::log::Warning("ads-countdown in the page's address: expected whole seconds from 1 to 3600");
  }
  return o;
}

}  // namespace
}  // namespace slimetoy

extern "C" {

// A JSON question about the toy, answered in JSON (the caller frees it):
//   {"expect": CHECK}   an input script's check (app/README.md): "ok", "why"
//   {"node": "Name"}    where the node's centre is, in CSS pixels: "at"
//   {"surface": true}   a number that changes when the slime's surface moves
//   {"slimePoint": [x, y]}  where that point of the slime's plane is on the
//                       page (CSS pixels; the input scripts' slime positions): "point"
//   {"text": "Name"}    the text of that Text or InputField node: "text"
//   {"dir": "Slimes"}   the files in that folder of the user folder
//   {"frames": N}       the work of the last N frames: "frameWork" (median and
//                       slowest ms, as the desktop's --stats), "framesRun"
//   {"render": N}       benchmarks: the frame drawn N times more, each waited
//                       for (a pixel read back): "renderMs", the median
// Every answer has "scene", "screen" (pixels) and "safeArea".
EMSCRIPTEN_KEEPALIVE char* slimetoy_query(const char* question) {
  nlohmann::json answer;
  try {
    answer = slimetoy::Answer(nlohmann::json::parse(question ? question : "{}"));
  } catch (const std::exception& e) {
    answer = {{"error", e.what()}};
  }
  const std::string text = answer.dump();
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// The page's sound control: all sound off and on, remembered as M does it.
EMSCRIPTEN_KEEPALIVE void slimetoy_toggle_mute() {
  if (slimetoy::gWeb && slimetoy::gWeb->keys) slimetoy::gWeb->keys->SetMuted(!slimetoy::gWeb->keys->Muted());
}

// The page goes out of sight (another tab, the phone locked, closing): keep everything now.
EMSCRIPTEN_KEEPALIVE void slimetoy_page_hidden() {
  try {
    engine::Prefs::Save();
  } catch (const engine::Error&) {
  }
  engine::page::WriteBack();
}

}  // extern "C"

int main() {
  using namespace slimetoy;
  static Web web;
  gWeb = &web;
  engine::Paths::SetUserDataDir(kUserDir);
  engine::Paths::SetAssetDir(kAssetDir);
  engine::page::WatchUserFolder(kUserDir);
  web.logKept = InputScript::Parse(R"({"steps": []})", "log");
  web.logKept->CaptureLog();
  try {
    engine::log::OpenFile(kLogPath);
  } catch (const engine::Error&) {
  }
  engine::files::RemoveInterruptedWrites(kUserDir);

  const std::string fragment = engine::page::Fragment();
  if (fragment.rfind(kShareKey, 0) == 0) {
    web.sharedString = fragment.substr(std::char_traits<char>::length(kShareKey));
    engine::page::ClearFragment();  // a reload then opens the toy, not the dialog again
  }

  engine::MainLoopSettings settings;
  settings.title = desktop::kWindowTitle;
  try {
    web.loop = std::make_unique<engine::MainLoop>(settings);
    web.keys = std::make_unique<AppKeys>(*web.loop);
    App::RegisterToy(OptionsOfAddress());
    engine::SceneManager::LoadScene("Loading");
    engine::SceneManager::Tick();
  } catch (const std::exception& e) {
    std::cerr << "slimetoy: " << e.what() << "\n";
    JsFail(e.what());
    return 1;
  }
  web.loop->RunInBrowser(AfterFrame);
  return 0;
}
