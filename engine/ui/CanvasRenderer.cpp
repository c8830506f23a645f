#include "engine/ui/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/gfx/GlObjects.h"
#include "engine/gfx/GlRenderer.h"
#include "engine/gfx/GlShaderLibrary.h"
#include "engine/gfx/GlTextureCache.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiMesh.h"

namespace engine::ui {
namespace {

const char* kVertexShader = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in vec3 aShape;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vHalf;
out vec3 vShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vHalf = aHalf;
  vShape = aShape;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shapes: signed distance to a rounded rectangle, in pixels; coverage falls
// off over `soft` pixels (one pixel for a crisp edge, more for a shadow).
const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalf;
in vec3 vShape;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec4 c = vColor * texture(uTex, vUv);
  float soft = vShape.y;
  if (soft >= 0.0) {
    float r = vShape.x;
    vec2 q = abs(vLocal) - vHalf + vec2(r);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float w = max(soft, 1.0);
    float cov = 1.0 - smoothstep(-0.5 * w, 0.5 * w, d);
    if (vShape.z > 0.0) cov *= smoothstep(-0.5, 0.5, d + vShape.z);
    c.a *= cov;
  }
  if (c.a <= 0.0) discard;
  fragColor = c;
}
)";

struct AtlasGpu {
  gl::Texture tex;
  uint64_t version = 0;
  int width = 0, height = 0;
};

// A run of consecutive quads drawn with one texture and one scissor state. `firstQuad` and `quads`
// count quads, not vertices or indices.
struct Batch {
  GLuint tex;
  bool clipped;
  Rect clip;
  uint32_t firstQuad;
  uint32_t quads;
};

// One graphic's quads as collected, before they are put in drawing order.
struct Piece {
  size_t key;        // index of its texture and clip among the frame's keys
  Rect bounds;       // what its quads cover, screen pixels
  int depth;         // how many other-key pieces under it it must follow
  size_t firstVert;  // its vertices in the frame's piece buffer
  size_t verts;
};

// Whether two screen rectangles may share a pixel (touching counts, with a
// pixel to spare for rasterisation).
bool MayOverlap(const Rect& a, const Rect& b) {
  return a.xMin() <= b.xMax() + 1 && b.xMin() <= a.xMax() + 1 && a.yMin() <= b.yMax() + 1 && b.yMin() <= a.yMax() + 1;
}

}  // namespace

struct CanvasRenderer::Impl {
  gl::Program program;
  GLint uScreen = -1, uTex = -1;
  gl::VertexArray vao;
  gl::Buffer vbo, ibo;
  size_t vboBytes = 0, iboBytes = 0;  // sizes of the buffers' stores
  size_t iboQuads = 0;
  gl::TextureCache textures;
  std::unordered_map<uint64_t, AtlasGpu> atlases;
  Renderer* attached = nullptr;
  gl::TextureCache* attachedTextures = nullptr;  // the GL renderer's, when attached to one
  CanvasStats stats;
  // Frame scratch, kept so a steady frame allocates nothing.
  std::vector<UiVertex> verts;      // in drawing order, as uploaded
  std::vector<UiVertex> pieceVerts; // as collected
  std::vector<Piece> pieces;
  std::vector<size_t> order;        // pieces in drawing order
  struct Key {
    GLuint tex;
    bool clipped;
    Rect clip;
  };
  std::vector<Key> keys;
  std::vector<Batch> batches;
  UiMesh mesh;
  std::vector<const MeshEffect*> effects;
#ifdef SLIMETOY_GLES
  std::vector<uint8_t> atlasRgba;  // the glyph atlas as white with coverage alpha
#endif

  Impl() {
    program = gl::LinkProgram(kVertexShader, kFragmentShader, "Interface");
    uScreen = glGetUniformLocation(program.Get(), "uScreen");
    uTex = glGetUniformLocation(program.Get(), "uTex");

    vao = gl::VertexArray::Create();
    vbo = gl::Buffer::Create();
    ibo = gl::Buffer::Create();
    glBindVertexArray(vao.Get());
    glBindBuffer(GL_ARRAY_BUFFER, vbo.Get());
    const GLsizei stride = sizeof(UiVertex);
    auto attrib = [&](GLuint slot, GLint n, GLenum type, bool norm, size_t offset) {
      glEnableVertexAttribArray(slot);
      glVertexAttribPointer(slot, n, type, norm ? GL_TRUE : GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    attrib(0, 2, GL_FLOAT, false, offsetof(UiVertex, pos));
    attrib(1, 2, GL_FLOAT, false, offsetof(UiVertex, uv));
    attrib(2, 4, GL_UNSIGNED_BYTE, true, offsetof(UiVertex, color));
    attrib(3, 2, GL_FLOAT, false, offsetof(UiVertex, local));
    attrib(4, 2, GL_FLOAT, false, offsetof(UiVertex, half));
    // Reads three floats starting at radius, which the shader takes as corner radius, softness and
    // ring width, so these fields must stay adjacent in UiVertex.
    attrib(5, 3, GL_FLOAT, false, offsetof(UiVertex, radius));
    // The element buffer binding is recorded in the vertex array, so it has to be made before the
    // array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo.Get());
    glBindVertexArray(0);
  }

  GLuint AtlasFor(const GlyphAtlas& a) {
    auto [it, fresh] = atlases.try_emplace(a.Id());
    AtlasGpu& g = it->second;
    if (fresh) g.tex = gl::Texture::Create();
    if (fresh || g.version != a.Version()) {
      glBindTexture(GL_TEXTURE_2D, g.tex.Get());
      // Rows top first, as stored: glyph uvs account for it. Outline glyphs are
      // white with coverage as alpha, so text takes the vertex colour; colour
      // glyphs (emoji) carry their own.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, a.Width(), a.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, a.Pixels().data());
      // Glyphs are drawn one texel per pixel; nearest keeps them exact.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      g.version = a.Version();
      g.width = a.Width();
      g.height = a.Height();
    }
    return g.tex.Get();
  }

  // Collects a graphic's quads. Graphics are drawn in canvas order, except
  // that one goes along with earlier ones of its texture and clip when it
  // shares no pixel with anything drawn since them: such reordering changes
  // no pixel and saves draw calls (rows of a list then draw their frames in
  // one call, their texts in another).
  void Append(const UiMesh& m, const WalkState& s) {
    if (m.verts.empty()) return;
    GLuint tex;
    const GlyphAtlas* solid = nullptr;  // plain shapes take the atlas's white block
    if (m.texture) {
      // The renderer's copies (a texture drawn by both is uploaded once):
      // the one attached to, else the one alive, else its own.
      gl::TextureCache* shared = attachedTextures ? attachedTextures : gl::TextureCache::Shared();
      tex = (shared ? *shared : textures).Bind(m.texture);
    } else {
      // Text and plain shapes share the glyph atlas, so they batch together.
      const GlyphAtlas& atlas = m.atlas ? *m.atlas : GlyphAtlas::Shared();
      tex = AtlasFor(atlas);
      if (!m.atlas) solid = &atlas;
    }
    size_t key = 0;
    while (key < keys.size() &&
           !(keys[key].tex == tex && keys[key].clipped == s.clipped && (!s.clipped || keys[key].clip == s.clip)))
      ++key;
    if (key == keys.size()) keys.push_back({tex, s.clipped, s.clip});
    float x0 = m.verts[0].pos.x, y0 = m.verts[0].pos.y, x1 = x0, y1 = y0;
    for (const UiVertex& v : m.verts) {
      x0 = std::min(x0, v.pos.x), y0 = std::min(y0, v.pos.y);
      x1 = std::max(x1, v.pos.x), y1 = std::max(y1, v.pos.y);
    }
    const Rect bounds{x0, y0, x1 - x0, y1 - y0};
    // Above every earlier piece it may touch: level with one of its own key
    // (the order among those stays), one higher than any other.
    int depth = 0;
    for (const Piece& p : pieces)
      if (MayOverlap(p.bounds, bounds)) depth = std::max(depth, p.depth + (p.key == key ? 0 : 1));
    pieces.push_back({key, bounds, depth, pieceVerts.size(), m.verts.size()});
    const size_t at = pieceVerts.size();
    pieceVerts.insert(pieceVerts.end(), m.verts.begin(), m.verts.end());
    if (solid)
      for (size_t i = at; i < pieceVerts.size(); ++i) pieceVerts[i].uv = {solid->SolidU(), solid->SolidV()};
  }

  // The pieces by depth, then key, else as collected; one batch per run of a key.
  void Order() {
    order.resize(pieces.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return pieces[a].depth != pieces[b].depth ? pieces[a].depth < pieces[b].depth : pieces[a].key < pieces[b].key;
    });
    for (size_t i : order) {
      const Piece& p = pieces[i];
      const uint32_t first = static_cast<uint32_t>(verts.size() / 4), count = static_cast<uint32_t>(p.verts / 4);
      verts.insert(verts.end(), pieceVerts.begin() + static_cast<std::ptrdiff_t>(p.firstVert),
                   pieceVerts.begin() + static_cast<std::ptrdiff_t>(p.firstVert + p.verts));
      const Key& k = keys[p.key];
      if (!batches.empty()) {
        Batch& b = batches.back();
        if (b.tex == k.tex && b.clipped == k.clipped && (!k.clipped || b.clip == k.clip) && b.firstQuad + b.quads == first) {
          b.quads += count;
          continue;
        }
      }
      batches.push_back({k.tex, k.clipped, k.clip, first, count});
    }
  }

  void Collect(Scene& scene) {
    verts.clear();
    pieceVerts.clear();
    pieces.clear();
    keys.clear();
    batches.clear();
    stats = {};
    const Rect screen{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    for (const Canvas* canvas : CanvasesBottomFirst(scene)) {
      ++stats.canvases;
      LayoutRebuilder::RebuildCanvas(*canvas);
      WalkCanvas(*canvas, [&](WalkState& s) {
        if (const Selectable* sel = s.node->GetComponent<Selectable>(); sel && sel->IsActiveAndEnabled())
          s.alpha *= sel->SubtreeAlpha(s.interactable);
        for (const auto& c : s.node->Components())
          if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->Enabled()) s.alpha *= std::clamp(g->fade, 0.0f, 1.0f);
        if (s.alpha <= 0) return false;  // nothing below can show
        if (const Button* b = s.node->GetComponent<Button>(); b && b->VisualScale() != 1) {
          // Around the button's centre as drawn so far: p -> c + (p - c) * k, inside what is above.
          const float k = b->VisualScale();
          const Vec2 c = s.screen.Center() * s.drawScale + s.drawOffset;
          s.drawOffset = s.drawOffset * k + c * (1 - k);
          s.drawScale *= k;
        }
        effects.clear();
        for (const auto& c : s.node->Components())
          if (auto* e = dynamic_cast<const MeshEffect*>(c.get()); e && e->Enabled()) effects.push_back(e);
        for (const auto& c : s.node->Components()) {
          auto* g = dynamic_cast<const Graphic*>(c.get());
          if (!g || !g->Enabled()) continue;
          const Rect visible = s.clipped ? Intersect(s.clip, screen) : screen;
          const Rect r = s.screen;
          const float pad = 64;  // room for shadows and outlines past the rectangle
          if (r.xMax() + pad < visible.xMin() || r.xMin() - pad > visible.xMax() || r.yMax() + pad < visible.yMin() ||
              r.yMin() - pad > visible.yMax())
            continue;
          mesh.Clear();
          const GraphicContext ctx{s.screen, s.xf, s.alpha, visible};
          g->Populate(mesh, ctx);
          if (mesh.verts.empty()) continue;
          for (const MeshEffect* e : effects) e->ModifyMesh(mesh, ctx);
          if (s.drawScale != 1 || s.drawOffset.x != 0 || s.drawOffset.y != 0)
            for (UiVertex& v : mesh.verts) {
              v.pos = v.pos * s.drawScale + s.drawOffset;
              v.local = v.local * s.drawScale;
              v.half = v.half * s.drawScale;
              v.radius *= s.drawScale;
              v.border *= s.drawScale;
            }
          ++stats.graphics;
          Append(mesh, s);
        }
        return true;
      });
    }
    Order();
    stats.quads = static_cast<int>(verts.size() / 4);
  }

  // Grows the index buffer by doubling, from at least 1024 quads: a first frame of 3000 quads goes
  // 1024, 2048, 4096. The indices depend only on the quad number, so later frames reuse them.
  void EnsureIndices(size_t quads) {
    if (quads <= iboQuads) return;
    size_t n = std::max<size_t>(1024, iboQuads * 2);
    while (n < quads) n *= 2;
    std::vector<uint32_t> idx(n * 6);
    for (size_t q = 0; q < n; ++q) {
      const uint32_t b = static_cast<uint32_t>(q * 4);
      const uint32_t pattern[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
      std::copy(pattern, pattern + 6, idx.begin() + static_cast<ptrdiff_t>(q * 6));
    }
    glBindVertexArray(vao.Get());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo.Get());
    gl::Upload(GL_ELEMENT_ARRAY_BUFFER, idx.data(), idx.size() * sizeof(uint32_t), iboBytes, GL_STATIC_DRAW,
               gl::Store::Exact);
    glBindVertexArray(0);
    iboQuads = n;
  }

  void Submit() {
    if (batches.empty()) return;
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    const float sw = static_cast<float>(Screen::Width()), sh = static_cast<float>(Screen::Height());
    // Viewport pixels per screen pixel. The shader normalises vertex positions, but glScissor
    // takes framebuffer pixels, so clip rectangles need this factor applied here.
    const float kx = vp[2] / sw, ky = vp[3] / sh;

    EnsureIndices(verts.size() / 4);
    glBindVertexArray(vao.Get());
    glBindBuffer(GL_ARRAY_BUFFER, vbo.Get());
    gl::Upload(GL_ARRAY_BUFFER, verts.data(), verts.size() * sizeof(UiVertex), vboBytes, GL_STREAM_DRAW,
               gl::Store::Growing);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // The source alpha is weighted by GL_ONE so that a translucent quad over an opaque target
    // leaves its alpha at 1: 0.5 + 1 * 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program.Get());
    glUniform2f(uScreen, sw, sh);
    glUniform1i(uTex, 0);
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : batches) {
      if (b.clipped) {
        // Rounded outward so that partly covered edge pixels stay visible: with kx = 2 and no
        // viewport offset, a clip from 10.3 to 50.2 becomes 20 to 101.
        const int x0 = static_cast<int>(std::floor(b.clip.xMin() * kx)) + vp[0];
        const int y0 = static_cast<int>(std::floor(b.clip.yMin() * ky)) + vp[1];
        const int x1 = static_cast<int>(std::ceil(b.clip.xMax() * kx)) + vp[0];
        const int y1 = static_cast<int>(std::ceil(b.clip.yMax() * ky)) + vp[1];
        if (x1 <= x0 || y1 <= y0) continue;
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, x1 - x0, y1 - y0);
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      glBindTexture(GL_TEXTURE_2D, b.tex);
      // The last argument is a byte offset: quad 10 starts at index 60, which is byte 240.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quads * 6), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<size_t>(b.firstQuad) * 6 * sizeof(uint32_t)));
      ++stats.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  void Purge() { textures.Purge(); }
};

CanvasRenderer::CanvasRenderer() : impl_(std::make_unique<Impl>()) {}

CanvasRenderer::~CanvasRenderer() { Detach(); }

void CanvasRenderer::Build(Scene& scene) { impl_->Collect(scene); }

void CanvasRenderer::Draw(Scene& scene) {
  impl_->Collect(scene);
  impl_->Submit();
  // Purging comes last, once the batches that refer to cached textures have been drawn.
  impl_->Purge();
}

void CanvasRenderer::AttachTo(Renderer& renderer, Scene* scene) {
  Detach();
  impl_->attached = &renderer;
  if (auto* gl = dynamic_cast<GlRenderer*>(&renderer)) impl_->attachedTextures = &gl->Textures();
  renderer.SetOverlay([this, scene] {
    try {
      Draw(scene ? *scene : SceneManager::ActiveScene());
    } catch (const std::exception& e) {
      log::Error(std::string("Interface drawing failed: ") + e.what());
    }
  });
}

void CanvasRenderer::Detach() {
  if (impl_ && impl_->attached) {
    impl_->attached->SetOverlay({});
    impl_->attached = nullptr;
    impl_->attachedTextures = nullptr;
  }
}

const CanvasStats& CanvasRenderer::LastStats() const { return impl_->stats; }

}  // namespace engine::ui
