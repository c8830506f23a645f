/*
 * Draws a scene through OpenGL. For each camera it walks the scene's nodes for mesh renderers,
 * turns their materials into draw items, sorts those into an opaque and a transparent run, and
 * issues them singly or as instanced batches. GPU copies of meshes and render targets are made on
 * first use, found again by id, and dropped after a later render once their owner has gone. One
 * binding path serves both the window's framebuffer and, without a window, an off-screen target
 * that stands for the screen. Only the constructor and destructor make the context current here,
 * so the other calls rely on it still being so.
 */
#include "engine/gfx/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/RenderSettings.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Screen.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Gl.h"
#include "engine/gfx/GlObjects.h"
#include "engine/gfx/GlShaderLibrary.h"
#include "engine/gfx/GlTextureCache.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

namespace {

// Decides the sort rule and what may be layered: a queue of 2499 counts as opaque and is drawn
// front to back, 2500 as transparent and is drawn back to front.
constexpr int kTransparentQueueStart = 2500;

// Vertex attribute slots (match the layout locations of the mesh programs).
enum AttribSlot : GLuint { kPos = 0, kNormal = 1, kUV = 2, kColor = 3, kTangent = 4, kSlotCount = 5 };

// GL copy of one mesh. The vertex array object remembers the attribute pointers and the index
// buffer, so a mesh that hasn't changed needs only a bind before it is drawn.
struct MeshGpu {
  // Weak, so the cache doesn't keep a mesh alive; Purge drops the entry once this expires.
  std::weak_ptr<Mesh> owner;
  gl::VertexArray vao;
  gl::Buffer vbo[kSlotCount];
  gl::Buffer ebo;
  // Indexed by MeshAttribute, which includes the triangles, not by AttribSlot like the arrays
  // around it.
  uint64_t versions[kMeshAttributeCount];
  size_t capacity[kSlotCount] = {};
  size_t indexCapacity = 0;
  // False means the slot's array is disabled and the shader reads a constant that MeshFor sets.
  bool present[kSlotCount] = {};
  GLsizei indexCount = 0;
  // All ones stands for "never uploaded", so the first comparison with the mesh's own versions
  // differs and everything is sent.
  MeshGpu() { std::fill(std::begin(versions), std::end(versions), ~uint64_t{0}); }
};

// GL objects behind one render texture. Size and depth format are read once, when Target builds
// the entry; depth stays empty for a texture without depth bits.
struct TargetGpu {
  std::weak_ptr<RenderTexture> owner;
  gl::Framebuffer fbo;
  gl::Texture color;
  gl::Renderbuffer depth;
};

// One draw of one mesh with one material, or with two folded together. It points into the scene
// and the per-camera scratch, so it is good only within the DrawCamera call that made it.
struct DrawItem {
  const std::shared_ptr<Mesh>* mesh;  // the filter's pointer (shared owner for the cache)
  Material* material;
  Material* layer;  // an alpha-tested material drawn over `material` in the same pass, or null
  // The kind of `material` alone: with a layer it stays Standard, though DrawCamera then picks the
  // StandardLayered program.
  gl::ShaderKind kind;
  int queue;
  int sortingOrder;
  float distance;   // along the camera's forward
  size_t order;     // discovery order: ties keep it
  // An index, since the matrix vector may move its storage while items are still being added.
  size_t matrix;    // index into the frame's model matrices
};

// The lights one camera pass uses: at most one directional and one point light. A light that isn't
// found leaves its flag false.
struct LightSetup {
  bool dirOn = false;
  Vec3 dirToLight;
  Rgba dirColor;
  bool pointOn = false;
  Vec3 pointPos;
  Rgba pointColor;
  float pointRange = 10;
};

// Upper-left 3x3 of the inverse transpose: transforms normals under scaling.
void NormalMatrix(const Mat4& model, float out[9]) {
  // With a scale of (2, 1, 1), the surface direction (1, -1, 0) becomes (2, -1, 0), while its
  // normal (1, 1, 0) becomes (0.5, 1, 0): their dot product is still 0. The result is not of unit
  // length.
  Mat4 inv = model.Inverse();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.m[r][c];
}

template <class Map>
void Purge(Map& map) {
  // erase hands back the next iterator, so the loop never steps from an erased entry. The GL
  // wrappers go with the entry, so the context must be current.
  for (auto it = map.begin(); it != map.end();)
    it = it->second.owner.expired() ? map.erase(it) : std::next(it);
}

}  // namespace

// Holds all GL state of the renderer. Its constructor already makes GL objects, so it may be built
// only once the context is current.
struct GlRenderer::Impl {
  gl::ShaderLibrary shaders;
  // Keyed by mesh id. An unordered_map keeps references to its values valid when it grows, so a
  // MeshGpu& from MeshFor survives later inserts.
  std::unordered_map<uint64_t, MeshGpu> meshes;
  gl::TextureCache textures;
  std::unordered_map<uint64_t, TargetGpu> targets;
  // Bound where a material has no texture, so that a sampler doesn't read what the previous draw
  // left on its unit.
  gl::Texture white, flatNormal, grey;
  // Blit draws without vertex data, but a core profile still wants a vertex array object bound.
  gl::VertexArray emptyVao;
  std::shared_ptr<RenderTexture> screenTarget;  // headless screen
  bool hasWindow = false;
  GlContext* context = nullptr;
  std::function<void()> overlay;
  std::unordered_set<std::string> warnedShaders;
  RenderStats stats;
  // Per-camera scratch, kept between frames so a steady frame allocates nothing.
  std::vector<DrawItem> items;
  std::vector<Mat4> matrices;
  std::vector<MeshRenderer*> found;
  std::vector<Camera*> cameras;
  std::vector<gl::InstanceData> instances;
  gl::Buffer instanceBuffer;

  Impl() {
    white = Solid(255, 255, 255, 255);
    // Unpacked as 2c - 1, 128 / 255 gives about 0.004 and 255 gives 1: a normal straight out of
    // the surface.
    flatNormal = Solid(128, 128, 255, 255);
    grey = Solid(128, 128, 128, 255);
    emptyVao = gl::VertexArray::Create();
  }

  static gl::Texture Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    gl::Texture t = gl::Texture::Create();
    const uint8_t px[4] = {r, g, b, a};
    glBindTexture(GL_TEXTURE_2D, t.Get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // GL's default minifying filter expects mipmaps; with a single level the texture would count
    // as incomplete and not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return t;
  }

  // --- screen and targets ---------------------------------------------------
  TargetGpu& Target(const std::shared_ptr<RenderTexture>& rt) {
    // A hit touches no GL binding, but a miss leaves the new framebuffer and colour texture bound.
    // Callers must therefore bind what they need after this call, not before.
    auto it = targets.find(rt->Id());
    if (it != targets.end()) return it->second;
    TargetGpu t;
    t.owner = rt;
    t.color = gl::Texture::Create();
    glBindTexture(GL_TEXTURE_2D, t.color.Get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt->Width(), rt->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    t.fbo = gl::Framebuffer::Create();
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo.Get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color.Get(), 0);
    // Without a depth attachment the depth test passes everywhere, so on such a target the draw
    // order alone decides what is seen.
    if (rt->DepthBits() > 0) {
      t.depth = gl::Renderbuffer::Create();
      glBindRenderbuffer(GL_RENDERBUFFER, t.depth.Get());
      // Exactly 16 gives a 16-bit buffer; any other positive value, 32 for example, gives 24 bits.
      glRenderbufferStorage(GL_RENDERBUFFER, rt->DepthBits() == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24,
                            rt->Width(), rt->Height());
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth.Get());
    }
    // Checked before the entry joins the map, so a failed target isn't cached and the next request
    // tries again.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
      throw Error("Render target " + std::to_string(rt->Width()) + " x " + std::to_string(rt->Height()) +
                  " is not usable (framebuffer status " + std::to_string(status) + ")");
    // A new target starts transparent black, not with whatever memory held.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | (rt->DepthBits() > 0 ? GL_DEPTH_BUFFER_BIT : 0));
    return targets.emplace(rt->Id(), std::move(t)).first->second;
  }

  // Framebuffer and size of the screen.
  GLuint Screen(int& w, int& h) {
    // The size is asked for at each call, so a resized window is followed without further work.
    if (hasWindow) {
      w = context->DrawableWidth();
      h = context->DrawableHeight();
      return 0;
    }
    // A new size means a new render texture with a new cache entry. The old entry goes at the next
    // purge, provided nothing else still holds that texture.
    if (!screenTarget || screenTarget->Width() != engine::Screen::Width() ||
        screenTarget->Height() != engine::Screen::Height()) {
      screenTarget = std::make_shared<RenderTexture>(engine::Screen::Width(), engine::Screen::Height(), 24);
      screenTarget->name = "Screen";
    }
    w = screenTarget->Width();
    h = screenTarget->Height();
    return Target(screenTarget).fbo.Get();
  }

  // Makes `rt`, or the screen when it is null, the target of drawing and reading, and spans the
  // viewport over all of it. The size comes back in `w` and `h`.
  GLuint Bind(const std::shared_ptr<RenderTexture>& rt, int& w, int& h) {
    GLuint fbo;
    if (rt) {
      fbo = Target(rt).fbo.Get();
      w = rt->Width();
      h = rt->Height();
    } else {
      fbo = Screen(w, h);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    return fbo;
  }

  // --- uploads --------------------------------------------------------------
  template <class T>
  static void UploadAttribute(MeshGpu& g, AttribSlot slot, const std::vector<T>& data, GLint components,
                              GLenum usage) {
    // Works on the vertex array object bound at the moment, which has to be the mesh's own. An
    // attribute that has become empty is switched off but keeps its buffer and capacity for a
    // later upload.
    if (data.empty()) {
      glDisableVertexAttribArray(slot);
      g.present[slot] = false;
      return;
    }
    if (!g.vbo[slot]) g.vbo[slot] = gl::Buffer::Create();
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo[slot].Get());
    gl::Upload(GL_ARRAY_BUFFER, data.data(), data.size() * sizeof(T), g.capacity[slot], usage, gl::Store::Exact);
    // GL ties the slot to the buffer bound to GL_ARRAY_BUFFER at this very call, so the bind above
    // must come first. The null pointer means offset 0 in that buffer.
    glVertexAttribPointer(slot, components, GL_FLOAT, GL_FALSE, sizeof(T), nullptr);
    glEnableVertexAttribArray(slot);
    g.present[slot] = true;
  }

  // Brings the GL copy up to date and returns with its vertex array object bound, ready to draw.
  // Only attributes whose version moved are sent: if just the colours changed, one buffer is
  // uploaded.
  MeshGpu& MeshFor(const std::shared_ptr<Mesh>& mesh) {
    auto [it, fresh] = meshes.try_emplace(mesh->Id());
    MeshGpu& g = it->second;
    if (fresh) {
      g.owner = mesh;
      g.vao = gl::VertexArray::Create();
    }
    // Must precede the uploads: both the attribute pointers and the element buffer binding are
    // stored in whichever vertex array object is bound.
    glBindVertexArray(g.vao.Get());
    const GLenum usage = mesh->IsDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    auto changed = [&](MeshAttribute a) {
      // Asking also records the new version, so a true answer must be followed by the upload or
      // that change is lost.
      uint64_t& v = g.versions[static_cast<int>(a)];
      if (v == mesh->Version(a)) return false;
      v = mesh->Version(a);
      return true;
    };
    // The uploads pass whole vectors as tightly packed floats, with sizeof(T) as the stride;
    // padding in these types would shift what the shader reads.
    static_assert(sizeof(Vec3) == 12 && sizeof(Vec2) == 8 && sizeof(Rgba) == 16 && sizeof(Vec4) == 16);
    if (changed(MeshAttribute::Vertices)) UploadAttribute(g, kPos, mesh->Vertices(), 3, usage);
    if (changed(MeshAttribute::Normals)) UploadAttribute(g, kNormal, mesh->Normals(), 3, usage);
    if (changed(MeshAttribute::UVs)) UploadAttribute(g, kUV, mesh->UVs(), 2, usage);
    if (changed(MeshAttribute::Colors)) UploadAttribute(g, kColor, mesh->Colors(), 4, usage);
    if (changed(MeshAttribute::Tangents)) UploadAttribute(g, kTangent, mesh->Tangents(), 4, usage);
    if (changed(MeshAttribute::Triangles)) {
      const auto& tris = mesh->Triangles();
      if (!g.ebo) g.ebo = gl::Buffer::Create();
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo.Get());
      gl::Upload(GL_ELEMENT_ARRAY_BUFFER, tris.data(), tris.size() * sizeof(int), g.indexCapacity, GL_STATIC_DRAW,
                 gl::Store::Exact);
      // A mesh whose triangles were removed gets 0 here, and both drawing methods then skip it.
      g.indexCount = static_cast<GLsizei>(tris.size());
    }
    // Missing attributes read these constants (not part of the VAO: set per draw).
    if (!g.present[kNormal]) glVertexAttrib3f(kNormal, 0, 0, -1);
    if (!g.present[kUV]) glVertexAttrib2f(kUV, 0, 0);
    if (!g.present[kColor]) glVertexAttrib4f(kColor, 1, 1, 1, 1);
    if (!g.present[kTangent]) glVertexAttrib4f(kTangent, 1, 0, 0, 1);
    return g;
  }

  // --- drawing --------------------------------------------------------------
  void Collect(SceneNode& node, uint32_t mask) {
    // An inactive node hides its whole subtree. A node on a masked-out layer hides only its own
    // renderers, and its children are still visited. Parents come before children, which sets the
    // discovery order used to break ties in sorting.
    if (!node.ActiveSelf()) return;
    // Layer 3 tests bit 3 of the mask. The & 31 keeps the shift within the 32 bits, so layer 33
    // tests bit 1.
    if ((mask >> (static_cast<uint32_t>(node.Layer()) & 31u)) & 1u)
      for (const auto& c : node.Components())
        if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && r->Enabled()) found.push_back(r);
    for (size_t i = 0; i < node.ChildCount(); ++i) Collect(*node.Child(i), mask);
  }

  gl::ShaderKind KindFor(const Material& m) {
    bool known = true;
    gl::ShaderKind k = gl::KindOfShader(m.shaderName, known);
    // insert reports true only for a name not seen before, so each unknown shader is warned about
    // once, not at every draw.
    if (!known && warnedShaders.insert(m.shaderName).second)
      log::Warning("Shader \"" + m.shaderName + "\" is not available; drawing with \"Standard\"");
    return k;
  }

  // The first enabled directional and the first enabled point light of this scene win, in
  // AllLights order; later ones of the same type are passed over.
  LightSetup Lights(const Scene& scene) {
    LightSetup s;
    for (const Light* l : Light::AllLights()) {
      if (&l->Node().GetScene() != &scene || !l->IsActiveAndEnabled()) continue;
      const Rgba c = l->color * l->intensity;
      if (l->type == LightType::Directional && !s.dirOn) {
        s.dirOn = true;
        // The light shines along its forward, so the direction from a surface towards it is the
        // opposite.
        s.dirToLight = -l->Node().Forward();
        s.dirColor = c;
      } else if (l->type == LightType::Point && !s.pointOn) {
        s.pointOn = true;
        s.pointPos = l->Node().Position();
        s.pointColor = c;
        s.pointRange = l->range;
      }
    }
    return s;
  }

  // Renders one camera into its target, or the screen if it has none. It sets the GL state it
  // depends on first, because an overlay, a Blit or an earlier camera may have left other values.
  void DrawCamera(Camera& cam) {
    Scene& scene = cam.Node().GetScene();
    int w = 0, h = 0;
    Bind(cam.targetTexture, w, h);
    // A scissor box left on would also confine the clear below.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);  // the slime sheet and decoration quads are seen from both sides
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // glClear obeys the write masks, so depth writes must be on again before clearing; blended
    // draws turn them off.
    glDepthMask(GL_TRUE);
    switch (cam.clearFlags) {
      // A skybox camera is cleared to its background colour just like a solid one.
      case CameraClearFlags::Skybox:
      case CameraClearFlags::SolidColor: {
        const Rgba b = cam.backgroundColor;
        glClearColor(b.r, b.g, b.b, b.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      }
      // Keeps the colours already in the target, so this camera draws on top of an earlier one
      // without being hidden by its depth.
      case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
      case CameraClearFlags::Nothing: break;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);  // extra materials redraw the same surface

    const Mat4 view = cam.WorldToCameraMatrix();
    const Mat4 proj = cam.ProjectionMatrix();
    const Vec3 camPos = cam.Node().Position();
    const Vec3 forward = cam.Node().Forward();

    found.clear();
    items.clear();
    matrices.clear();
    // Only activity and layer filter here; a renderer outside the camera's view still yields
    // items.
    for (SceneNode* root : scene.Roots()) Collect(*root, cam.cullingMask);
    for (MeshRenderer* r : found) {
      auto* filter = r->Node().GetComponent<MeshFilter>();
      if (!filter || !filter->mesh || filter->mesh->Triangles().empty()) continue;
      const Mesh* mesh = filter->mesh.get();
      // Pushed once per renderer and only after the checks above, so all items of this renderer
      // share the last index.
      matrices.push_back(r->Node().LocalToWorld());
      const Vec3 centre = matrices.back().MultiplyPoint3x4(mesh->GetBounds().center);
      // Depth along the view direction, not straight-line distance: from the origin looking along
      // (0, 0, 1), a centre at (3, 0, 4) gives 4, not 5. Behind the camera it is negative.
      const float dist = Vec3::Dot(centre - camPos, forward);
      // Exactly two materials that can share a pass become one item, sorted by the first one's
      // queue.
      if (r->materials.size() == 2 && r->materials[0] && r->materials[1] && Layers(*r->materials[0], *r->materials[1])) {
        Material& m = *r->materials[0];
        items.push_back({&filter->mesh, &m, r->materials[1].get(), KindFor(m), m.RenderQueue(), r->sortingOrder, dist,
                         items.size(), matrices.size() - 1});
        continue;
      }
      for (const auto& m : r->materials) {
        // An empty material slot draws nothing; the other slots still do.
        if (!m) continue;
        items.push_back({&filter->mesh, m.get(), nullptr, KindFor(*m), m->RenderQueue(), r->sortingOrder, dist,
                         items.size(), matrices.size() - 1});
      }
    }
    // Opaque items come first, then lower queues. Opaque items in queue 2000 at distances 9 and 4
    // are drawn as 4, 9, while transparent ones in queue 3000 at 2 and 7 are drawn as 7, 2. The
    // discovery order is unique, so no two items compare equal and the result is the same each
    // time.
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
      const bool ao = a.queue < kTransparentQueueStart, bo = b.queue < kTransparentQueueStart;
      if (ao != bo) return ao;
      if (a.queue != b.queue) return a.queue < b.queue;
      // The sorting order counts for transparent items only, where it outranks distance.
      if (ao) {
        if (a.distance != b.distance) return a.distance < b.distance;  // front to back
      } else {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.distance != b.distance) return a.distance > b.distance;  // back to front
      }
      return a.order < b.order;
    });

    const LightSetup lights = Lights(scene);
    const Rgba ambient = RenderSettings::ambientLight;
    const gl::ProgramInfo* current = nullptr;
    // Each branch moves `i` itself: by one for a single item, by the whole run for an instanced
    // one.
    for (size_t i = 0; i < items.size();) {
      const DrawItem& it = items[i];
      const gl::ProgramInfo& p = shaders.Get(it.layer ? gl::ShaderKind::StandardLayered : it.kind);
      // Camera and light uniforms stay with a program, so they are sent only when the program
      // changes. `current` starts null for each camera, which makes sure its own matrices are
      // sent. Programs are compared by address, so shaders.Get must return the same object for the
      // same kind.
      if (&p != current) {
        current = &p;
        glUseProgram(p.program.Get());
        glUniformMatrix4fv(p.view, 1, GL_FALSE, view.Data());
        glUniformMatrix4fv(p.proj, 1, GL_FALSE, proj.Data());
        glUniform3f(p.cameraPos, camPos.x, camPos.y, camPos.z);
        glUniform3f(p.ambient, ambient.r, ambient.g, ambient.b);
        glUniform1i(p.dirOn, lights.dirOn);
        glUniform3f(p.dirToLight, lights.dirToLight.x, lights.dirToLight.y, lights.dirToLight.z);
        glUniform3f(p.dirColor, lights.dirColor.r, lights.dirColor.g, lights.dirColor.b);
        glUniform1i(p.pointOn, lights.pointOn);
        glUniform3f(p.pointPos, lights.pointPos.x, lights.pointPos.y, lights.pointPos.z);
        glUniform3f(p.pointColor, lights.pointColor.r, lights.pointColor.g, lights.pointColor.b);
        glUniform1f(p.pointRange, lights.pointRange);
      }
      // Only neighbours are joined, which leaves the sorted order intact: items with meshes A, A,
      // B, A make three draws, not two.
      if (gl::IsInstanced(it.kind)) {
        size_t end = i + 1;
        while (end < items.size() && SameBatch(it, items[end])) ++end;
        DrawInstanced(p, i, end);
        i = end;
      } else {
        DrawItemWith(p, it);
        ++i;
      }
    }
    // Unbound so that a later element buffer bind elsewhere can't change the last mesh's vertex
    // array object.
    glBindVertexArray(0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    stats.cameras++;
  }

  static bool AlphaTested(gl::ShaderKind kind, const Material& m) {
    // A Cutout shader tests alpha by its kind; Standard does so only with the keyword on.
    return kind == gl::ShaderKind::Cutout || (kind == gl::ShaderKind::Standard && m.IsKeywordEnabled("_ALPHATEST_ON"));
  }

  // Whether `over`, the second material of a renderer whose first is `under`,
  // can be shaded in the first one's pass: an opaque lit surface under an
  // alpha-tested lit one with nothing but a main texture and a colour. A
  // second draw of the same surface would only redraw what the first drew
  // (its depth test passes exactly where the first one's fragments won), so
  // the one pass gives the same picture at half the fragments.
  bool Layers(const Material& under, const Material& over) {
    const gl::ShaderKind ku = KindFor(under), ko = KindFor(over);
    // The first material must cover the whole surface. Were it alpha-tested or transparent,
    // something behind it could show through and the two draws could not be folded.
    if (ku != gl::ShaderKind::Standard || AlphaTested(ku, under) || under.RenderQueue() >= kTransparentQueueStart)
      return false;
    // An overlay with a lower queue would have been drawn first. Equal queues are fine, since the
    // discovery order already puts the first material ahead.
    if ((ko != gl::ShaderKind::Standard && ko != gl::ShaderKind::Cutout) || !AlphaTested(ko, over) ||
        over.RenderQueue() >= kTransparentQueueStart || over.RenderQueue() < under.RenderQueue())
      return false;
    // The layered draw passes on only the overlay's main texture, colour, cutoff, edge softness,
    // metallic and glossiness. An overlay that uses more needs its own draw.
    for (const char* map : {"_BumpMap", "_DetailAlbedoMap", "_MetallicGlossMap"})
      if (over.GetTexture(map)) return false;
    for (const char* keyword : {"_NORMALMAP", "_DETAIL_MULX2", "_METALLICGLOSSMAP", "_EMISSION"})
      if (over.IsKeywordEnabled(keyword)) return false;
    return true;
  }

  // The alpha test's soft band (0: a hard test); soft edges blend.
  static float SoftEdge(gl::ShaderKind kind, const Material& m) {
    // Zero, negative, infinite and NaN widths all end as 0. A positive result also makes
    // DrawItemWith blend and stop writing depth.
    if (!AlphaTested(kind, m) || !m.HasProperty("_EdgeSoftness")) return 0;
    const float w = m.GetFloat("_EdgeSoftness");
    return std::isfinite(w) && w > 0 ? w : 0;
  }

  // Draws one item. The program must already be in use with its camera and light uniforms set, as
  // DrawCamera does; this adds what differs from item to item.
  void DrawItemWith(const gl::ProgramInfo& p, const DrawItem& it) {
    const Material& m = *it.material;
    const Mat4& model = matrices[it.matrix];
    float nm[9];
    NormalMatrix(model, nm);
    glUniformMatrix4fv(p.model, 1, GL_FALSE, model.Data());
    glUniformMatrix3fv(p.normalMat, 1, GL_FALSE, nm);

    // Reports whether the material had a texture of its own, which the normal map switch below
    // needs; the fallback doesn't count.
    auto bind = [&](GLint unit, const char* prop, const gl::Texture& fallback) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      auto tex = m.GetTexture(prop);
      if (tex)
        textures.Bind(tex);
      else
        glBindTexture(GL_TEXTURE_2D, fallback.Get());
      return tex != nullptr;
    };
    bind(gl::kUnitMain, "_MainTex", white);
    const Rgba color = m.GetColor("_Color");
    glUniform4f(p.color, color.r, color.g, color.b, color.a);
    const Vec2 ms = m.GetTextureScale("_MainTex"), mo = m.GetTextureOffset("_MainTex");
    // Scale goes in the first two components, offset in the last two.
    glUniform4f(p.mainST, ms.x, ms.y, mo.x, mo.y);

    const bool lit = it.kind == gl::ShaderKind::Standard || it.kind == gl::ShaderKind::Cutout;
    if (lit) {
      // A normal map draws when the keyword is on or a map is assigned.
      const bool bump = bind(gl::kUnitBump, "_BumpMap", flatNormal);
      // With the keyword on but no map, the shader samples the flat normal bound as a fallback.
      glUniform1i(p.normalMapOn, bump || m.IsKeywordEnabled("_NORMALMAP"));
      bind(gl::kUnitDetail, "_DetailAlbedoMap", grey);
      glUniform1i(p.detailOn, m.IsKeywordEnabled("_DETAIL_MULX2"));
      const Vec2 ds = m.GetTextureScale("_DetailAlbedoMap"), dof = m.GetTextureOffset("_DetailAlbedoMap");
      glUniform4f(p.detailST, ds.x, ds.y, dof.x, dof.y);
      bind(gl::kUnitMetalGloss, "_MetallicGlossMap", white);
      glUniform1i(p.metalMapOn, m.IsKeywordEnabled("_METALLICGLOSSMAP"));
      glUniform1f(p.metallic, m.GetFloat("_Metallic"));
      glUniform1f(p.glossiness, m.GetFloat("_Glossiness"));
      // A material without the property gets a factor of 1 here, not whatever GetFloat gives for a
      // missing name.
      glUniform1f(p.glossMapScale, m.HasProperty("_GlossMapScale") ? m.GetFloat("_GlossMapScale") : 1.0f);
      glUniform1f(p.bumpScale, m.HasProperty("_BumpScale") ? m.GetFloat("_BumpScale") : 1.0f);
      const Rgba e = m.GetColor("_EmissionColor");
      glUniform3f(p.emission, e.r, e.g, e.b);
      glUniform1i(p.emissionOn, m.IsKeywordEnabled("_EMISSION"));
      glUniform1i(p.alphaTestOn, it.kind == gl::ShaderKind::Cutout || m.IsKeywordEnabled("_ALPHATEST_ON"));
      glUniform1f(p.cutoff, m.GetFloat("_Cutoff"));
      glUniform1f(p.edgeSoftness, SoftEdge(it.kind, m));
      // Layered items are always of kind Standard, so this block is reached for each of them, with
      // the StandardLayered program in use.
      if (it.layer) {
        const Material& l = *it.layer;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(gl::kUnitLayer));
        if (auto tex = l.MainTexture())
          textures.Bind(tex);
        else
          glBindTexture(GL_TEXTURE_2D, white.Get());
        const Vec2 ls = l.MainTextureScale(), lo = l.MainTextureOffset();
        glUniform4f(p.layerST, ls.x, ls.y, lo.x, lo.y);
        const Rgba lc = l.GetColor("_Color");
        glUniform4f(p.layerColor, lc.r, lc.g, lc.b, lc.a);
        glUniform1f(p.layerCutoff, l.GetFloat("_Cutoff"));
        // The overlay may be a Cutout while the item's kind is Standard, so its own kind has to be
        // looked up.
        glUniform1f(p.layerEdgeSoftness, SoftEdge(KindFor(l), l));
        glUniform1f(p.layerMetallic, l.GetFloat("_Metallic"));
        glUniform1f(p.layerGlossiness, l.GetFloat("_Glossiness"));
      }
    }

    // Only the item's own material is asked. A layer's soft edge doesn't turn blending on, because
    // the surface under it is opaque.
    if (gl::IsBlended(it.kind) || SoftEdge(it.kind, m) > 0) {
      // For alpha 0.5 over a target alpha of 1, the separate factors give 0.5 + 1 * 0.5 = 1; using
      // the colour factors for alpha as well would give 0.5 * 0.5 + 1 * 0.5 = 0.75.
      glEnable(GL_BLEND);
      // Colour blends over; coverage accumulates so an opaque background stays opaque.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      // A see-through surface must not hide by depth what is drawn after it.
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_BLEND);
      // Depth is written unless the material has the property and sets it to 0.
      glDepthMask(m.HasProperty("_ZWrite") && m.GetInt("_ZWrite") == 0 ? GL_FALSE : GL_TRUE);
    }

    // Comes right before the draw, since it binds the vertex array object and sets the constants
    // for missing attributes, which another mesh's draw may have changed.
    MeshGpu& g = MeshFor(*it.mesh);
    if (g.indexCount > 0 && g.present[kPos]) {
      glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
      stats.drawCalls++;
    }
  }

  // Neighbours in the drawing order that one instanced draw can take: the
  // same mesh and main texture, only placement and colours differ.
  static bool SameBatch(const DrawItem& a, const DrawItem& b) {
    // Compares the meshes themselves, since two filters may share one.
    if (b.kind != a.kind || b.mesh->get() != a.mesh->get() || b.layer || a.layer) return false;
    const Material &ma = *a.material, &mb = *b.material;
    if (&ma == &mb) return true;
    const Vec2 sa = ma.MainTextureScale(), sb = mb.MainTextureScale();
    const Vec2 oa = ma.MainTextureOffset(), ob = mb.MainTextureOffset();
    // Other properties aren't compared because DrawInstanced reads none: it takes texture, scale
    // and offset from the first item and the two colours from each.
    return ma.MainTexture() == mb.MainTexture() && sa.x == sb.x && sa.y == sb.y && oa.x == ob.x && oa.y == ob.y;
  }

  // Items [first, end) of the drawing order (a run of SameBatch) in one draw,
  // instance by instance in that order, so blending sees what separate
  // draws would have given.
  void DrawInstanced(const gl::ProgramInfo& p, size_t first, size_t end) {
    const DrawItem& head = items[first];
    // Leaves the mesh's vertex array object bound, so the instance attributes set up below are
    // recorded in it.
    MeshGpu& g = MeshFor(*head.mesh);
    if (g.indexCount == 0 || !g.present[kPos]) return;
    instances.clear();
    for (size_t k = first; k < end; ++k) {
      const DrawItem& it = items[k];
      gl::InstanceData& d = instances.emplace_back();
      const Mat4& model = matrices[it.matrix];
      std::memcpy(d.model, model.Data(), sizeof d.model);
      NormalMatrix(model, d.normal);
      const Rgba c = it.material->GetColor("_Color"), e = it.material->GetColor("_EmisColor");
      const float color[4] = {c.r, c.g, c.b, c.a}, emission[4] = {e.r, e.g, e.b, e.a};
      std::memcpy(d.color, color, sizeof d.color);
      std::memcpy(d.emission, emission, sizeof d.emission);
    }

    const Material& m = *head.material;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(gl::kUnitMain));
    if (auto tex = m.MainTexture())
      textures.Bind(tex);
    else
      glBindTexture(GL_TEXTURE_2D, white.Get());
    const Vec2 ms = m.MainTextureScale(), mo = m.MainTextureOffset();
    glUniform4f(p.mainST, ms.x, ms.y, mo.x, mo.y);
    // Instanced kinds are always blended and never write depth, whatever the material says.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);

    // A fresh store each run: a draw still reading the last one never holds this up.
    if (!instanceBuffer) instanceBuffer = gl::Buffer::Create();
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer.Get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(gl::InstanceData)),
                 instances.data(), GL_STREAM_DRAW);
    const GLsizei stride = sizeof(gl::InstanceData);
    auto attribute = [&](GLuint slot, GLint components, size_t offset) {
      glVertexAttribPointer(slot, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
      // A divisor of 1 moves the attribute on once per instance; with 0 it would move on with each
      // vertex.
      glVertexAttribDivisor(slot, 1);
      glEnableVertexAttribArray(slot);
    };
    // A 4 x 4 matrix fills four slots in a row, one column each: column 2 starts 2 * 4 * 4 = 32
    // bytes into the model matrix.
    for (GLuint c = 0; c < 4; ++c)
      attribute(gl::kInstanceModel + c, 4, offsetof(gl::InstanceData, model) + c * 4 * sizeof(float));
    // Three slots of three packed floats: column 2 starts 2 * 3 * 4 = 24 bytes into the normal
    // matrix.
    for (GLuint c = 0; c < 3; ++c)
      attribute(gl::kInstanceNormal + c, 3, offsetof(gl::InstanceData, normal) + c * 3 * sizeof(float));
    attribute(gl::kInstanceColor, 4, offsetof(gl::InstanceData, color));
    attribute(gl::kInstanceEmission, 4, offsetof(gl::InstanceData, emission));
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(instances.size()));
    stats.drawCalls++;
    // The mesh may be drawn one at a time by another program later.
    for (GLuint slot = gl::kInstanceModel; slot <= gl::kInstanceEmission; ++slot) glDisableVertexAttribArray(slot);
  }

  // Runs after drawing, when no draw item refers to the caches any more. Targets made by Blit or
  // ReadPixels also wait for the next render to be checked.
  void PurgeDead() {
    Purge(meshes);
    textures.Purge();
    Purge(targets);
  }
};

GlRenderer::GlRenderer(GlContext& context) : context_(context) {
  // Has to come before Impl is made, since that creates textures and a vertex array object at
  // once.
  context_.MakeCurrent();
  impl_ = std::make_unique<Impl>();
  impl_->context = &context;
  impl_->hasWindow = context.HasDefaultFramebuffer();
  // The first renderer becomes the current one; later ones don't replace it.
  if (!Renderer::Current()) Renderer::SetCurrent(this);
  // The interface draws through this cache too, so a texture is uploaded
  // once and a drawn-only one may give up its CPU copy after that upload.
  if (!gl::TextureCache::Shared()) {
    impl_->textures.releasePixels = true;
    gl::TextureCache::SetShared(&impl_->textures);
  }
}

GlRenderer::~GlRenderer() {
  try {
    // The GL objects are deleted in this context, so it must be current. A failure is only logged,
    // because an exception leaving a destructor would end the program.
    context_.MakeCurrent();
  } catch (const std::exception& e) {
    log::Error(std::string("GL context lost before its renderer: ") + e.what());
  }
  // Withdrawn before the cache is destroyed, and only if it is this renderer's own, so no dangling
  // pointer stays shared.
  if (gl::TextureCache::Shared() == &impl_->textures) gl::TextureCache::SetShared(nullptr);
  impl_.reset();
}

// Draws the scene's enabled cameras, then the overlay, and purges last.
void GlRenderer::RenderFrame(Scene& scene) {
  impl_->stats = {};
  std::vector<Camera*>& cams = impl_->cameras;
  cams.clear();
  for (Camera* c : Camera::AllCameras())
    if (&c->Node().GetScene() == &scene && c->IsActiveAndEnabled()) cams.push_back(c);
  // Lower depth is drawn first, so higher ones land on top. The stable sort keeps AllCameras order
  // between equal depths.
  std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  for (Camera* c : cams) impl_->DrawCamera(*c);
  if (impl_->overlay) {
    // The last camera may have left its own target bound, and the overlay belongs on the screen.
    BindScreen();
    impl_->overlay();
  }
  impl_->PurgeDead();
}

// Draws the camera even if it is disabled, and without the overlay. The statistics start again, so
// they then describe this one camera.
void GlRenderer::RenderCamera(Camera& camera) {
  impl_->stats = {};
  impl_->DrawCamera(camera);
  impl_->PurgeDead();
}

void GlRenderer::BindScreen() {
  int w = 0, h = 0;
  impl_->Bind(nullptr, w, h);
}

// Draws the source over the whole target, scaled if the sizes differ.
void GlRenderer::Blit(const Texture2D& source, const std::shared_ptr<RenderTexture>& target) {
  if (!target) throw ArgumentError("Blit needs a target");
  // Target first: making its GL objects rebinds textures.
  int w = 0, h = 0;
  impl_->Bind(target, w, h);
  // A one-off upload of the pixels the texture holds (the source need not be
  // shared or cached); one that gave them up is drawn from its GL copy.
  gl::Texture tex;
  GLuint name = 0;
  if (source.HasPixelData()) {
    // `tex` owns a temporary copy that lasts until the return. In the other branch it stays empty,
    // which is how the code below recognises a borrowed cached texture.
    tex = gl::Texture::Create();
    name = tex.Get();
  } else {
    name = impl_->textures.Find(source.Id());
    if (!name)
      throw InvalidOperationError("Texture '" + source.name + "' holds no pixels: neither on the CPU nor uploaded");
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, name);
  if (source.HasPixelData()) {
    // RGBA rows are 4 bytes per pixel, so they meet this alignment at any width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source.Width(), source.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 source.PixelData().data());
  }
  // At equal sizes each pixel falls on one texel and nearest sampling copies it exactly; otherwise
  // linear sampling smooths the scaling.
  const bool same = source.Width() == target->Width() && source.Height() == target->Height();
  GLint kept[4] = {};
  if (!tex.Get()) {  // the cached copy's sampling, put back after the draw
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &kept[0]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &kept[1]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &kept[2]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &kept[3]);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, same ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, same ? GL_NEAREST : GL_LINEAR);
  // Without clamping, linear sampling at a border could mix in texels from the opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const gl::ProgramInfo& p = impl_->shaders.Get(gl::ShaderKind::Blit);
  glUseProgram(p.program.Get());
  glUniform2f(p.targetSize, static_cast<float>(w), static_cast<float>(h));
  glBindVertexArray(impl_->emptyVao.Get());
  // Three vertices with no attributes enabled: the program itself has to place them.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glUseProgram(0);
  // The cached texture is still bound here, so these calls give its sampling back to the materials
  // that use it.
  if (!tex.Get()) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kept[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kept[1]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, kept[2]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, kept[3]);
  }
}

// Copies a block from the active render texture, or the screen if none is active, into `dst` at
// (dx, dy). Both checks come before any pixel is written, so a refused call leaves `dst` as it
// was.
void GlRenderer::ReadPixels(Texture2D& dst, int x, int y, int w, int h, int dx, int dy) {
  int sw = 0, sh = 0;
  std::shared_ptr<RenderTexture> active = RenderTexture::Active();
  GLuint fbo = impl_->Bind(active, sw, sh);
  // With a target 100 wide, x = 90 and w = 10 just fits; w = 11 throws.
  if (w < 1 || h < 1 || x < 0 || y < 0 || x + w > sw || y + h > sh)
    throw ArgumentError("ReadPixels: block (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                        std::to_string(w) + " x " + std::to_string(h) + ") is outside the " + std::to_string(sw) +
                        " x " + std::to_string(sh) + " target");
  if (dx < 0 || dy < 0 || dx + w > dst.Width() || dy + h > dst.Height())
    throw ArgumentError("ReadPixels: block of " + std::to_string(w) + " x " + std::to_string(h) + " at (" +
                        std::to_string(dx) + ", " + std::to_string(dy) + ") does not fit texture '" + dst.name +
                        "' of " + std::to_string(dst.Width()) + " x " + std::to_string(dst.Height()));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  // The default framebuffer names its buffers differently from a framebuffer object, so the read
  // source depends on which is bound.
  glReadBuffer(fbo == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  auto& px = dst.MutablePixels32();
  // Blocks as wide as the texture lie in one unbroken stretch of it, so GL can write them in
  // place.
  if (dx == 0 && w == dst.Width()) {
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data() + static_cast<size_t>(dy) * dst.Width());
  } else {
    // GL packs rows `w` pixels apart, so a narrower block goes through a buffer. A 2 x 2 block at
    // (1, 0) in a texture 4 wide lands at pixels 1 and 2, then 5 and 6.
    std::vector<Rgba32> block(static_cast<size_t>(w) * h);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
    for (int r = 0; r < h; ++r)
      std::memcpy(px.data() + static_cast<size_t>(dy + r) * dst.Width() + dx, block.data() + static_cast<size_t>(r) * w,
                  static_cast<size_t>(w) * sizeof(Rgba32));
  }
}

std::shared_ptr<Texture2D> GlRenderer::CaptureScreen() {
  int w = 0, h = 0;
  // Asks for the screen itself, so an active render texture plays no part here, unlike in
  // ReadPixels.
  GLuint fbo = impl_->Screen(w, h);
  if (w < 1 || h < 1) throw InvalidOperationError("The screen has no pixels to capture");
  auto tex = std::make_shared<Texture2D>(w, h, false);
  tex->name = "Screenshot";
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glReadBuffer(fbo == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // GL delivers the bottom row first, and the rows are stored in that order.
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, tex->MutablePixels32().data());
  return tex;
}

// An empty function turns the overlay off.
void GlRenderer::SetOverlay(std::function<void()> overlay) { impl_->overlay = std::move(overlay); }
// The reference stays the same, but its values start over at the next RenderFrame or RenderCamera.
const RenderStats& GlRenderer::LastStats() const { return impl_->stats; }
gl::TextureCache& GlRenderer::Textures() { return impl_->textures; }

// Counts cache entries, not GL objects: a mesh with several buffers is one. The headless screen's
// target is included, the fallback textures are not.
size_t GlRenderer::CachedObjectCount() const {
  return impl_->meshes.size() + impl_->textures.Size() + impl_->targets.size();
}

}  // namespace engine
