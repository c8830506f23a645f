// The headless GL every interface benchmark draws with: one EGL context on a
// 540 x 960 screen, the renderer and the canvas renderer, made on first use.
#pragma once

#include <memory>

#include "engine/core/Screen.h"
#include "engine/gfx/Gl.h"
#include "engine/gfx/GlRenderer.h"
#include "engine/platform/gl/EglContext.h"
#include "engine/ui/CanvasRenderer.h"

namespace benchgl {

struct Gl {
  std::unique_ptr<engine::EglContext> context;
  std::unique_ptr<engine::GlRenderer> renderer;
  std::unique_ptr<engine::ui::CanvasRenderer> canvas;
};

inline Gl& Shared() {
  static Gl gl = [] {
    Gl g;
    engine::Screen::SetSize(540, 960);
    g.context = std::make_unique<engine::EglContext>();
    g.renderer = std::make_unique<engine::GlRenderer>(*g.context);
    g.canvas = std::make_unique<engine::ui::CanvasRenderer>();
    return g;
  }();
  return gl;
}

}  // namespace benchgl
