// Shared pieces of the interface tests: the headless GL of the gfx tests plus
// one canvas renderer, the showcase scene loaded from the source tree, and
// scripted pointers that go through the event system as the platform feeds it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/NodeRef.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gfx/Gl.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "tests/gfx/GlTestSupport.h"
#include "tests/support/TempDir.h"

namespace uitest {

// The canvas renderer shares the gfx tests' context.
inline engine::ui::CanvasRenderer& Canvas() {
  static std::unique_ptr<engine::ui::CanvasRenderer> r = [] {
    gfxtest::Shared().context->MakeCurrent();
    return std::make_unique<engine::ui::CanvasRenderer>();
  }();
  return *r;
}

// Draws the scene's canvases over `background` into the screen and reads it back.
inline std::shared_ptr<engine::Texture2D> Draw(engine::Scene& scene, engine::Rgba background = {0, 0, 0, 1}) {
  auto& gl = gfxtest::Shared();
  gl.renderer->BindScreen();
  glClearColor(background.r, background.g, background.b, background.a);
  glClear(GL_COLOR_BUFFER_BIT);
  Canvas().Draw(scene);
  return gl.renderer->CaptureScreen();
}

inline engine::Rgba32 Px(const engine::Texture2D& t, int x, int y) {
  return t.GetPixels32()[static_cast<size_t>(x) + static_cast<size_t>(y) * t.Width()];
}

// Writes a PNG into $SLIMETOY_UI_SHOTS when that is set (for looking at by eye).
inline void MaybeSave(const engine::Texture2D& t, const std::string& name) {
  const char* dir = std::getenv("SLIMETOY_UI_SHOTS");
  if (!dir || !*dir) return;
  engine::files::CreateDirectories(dir);
  engine::files::WriteAtomic(std::string(dir) + "/" + name + ".png", engine::ImageCodec::EncodePng(t));
}

// The source tree's scene when SLIMETOY_SOURCE_DIR is set, else the built asset tree's.
inline std::string ShowcasePath() {
  if (std::getenv("SLIMETOY_SOURCE_DIR")) return testsupport::SourceDir() + "/assets/Scenes/Showcase.scene.json";
  return testsupport::AssetDir() + "/Scenes/Showcase.scene.json";
}

// One frame of the loop as the platform runs it: time, then the scene.
inline void Frame(engine::Scene& scene, float dt = 1.0f / 60) {
  engine::Time::BeginFrame(dt);
  scene.Frame();
}

// The first node named by the path's first part, then down the rest: "Stretch/Track/Fill".
inline engine::SceneNode& NodeNamed(engine::Scene& scene, const char* path) {
  const std::string p(path);
  const size_t slash = p.find('/');
  engine::SceneNode* n = scene.FindNode(p.substr(0, slash), true);
  if (n && slash != std::string::npos) n = engine::NodeRef::Resolve(*n, p.substr(slash + 1));
  if (!n) throw std::runtime_error("no node at " + p);
  return *n;
}

// Centre of a node's rectangle on screen.
inline engine::Vec2 CentreOf(engine::Scene& scene, const char* name) {
  return engine::ui::ScreenRectOf(NodeNamed(scene, name)).Center();
}

// Scripted pointers: fed to the event system, handled in the next frame.
struct Pointer {
  engine::Scene& scene;
  engine::ui::EventSystem& es;
  int id = 1;
  void Down(engine::Vec2 p) { es.PointerDown(id, p), Frame(scene); }
  void Move(engine::Vec2 p) { es.PointerMove(id, p), Frame(scene); }
  void Up(engine::Vec2 p) { es.PointerUp(id, p), Frame(scene); }
  void Click(engine::Vec2 p) {
    Down(p);
    Up(p);
  }
  // A drag in `steps` moves of one frame each, then the release.
  void Drag(engine::Vec2 from, engine::Vec2 to, int steps = 8) {
    Down(from);
    for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / steps));
    Up(to);
  }
};

}  // namespace uitest
