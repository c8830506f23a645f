// CommonUtils: small helpers shared by the whole toy: extra easing curves,
// scene-tree search by name, node lifetime marks, text clean-up, packed
// dates, vector components, colours, layer masks, shuffling. Main thread
// only; the one piece of state is the canvas reference.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/Math.h"
#include "engine/core/NodeRef.h"
#include "engine/core/Random.h"
#include "engine/core/SceneNode.h"
#include "util/Base64.h"
#include "util/ReadFromFile.h"

namespace engine {
class Camera;
class Texture2D;
}  // namespace engine

namespace slimetoy {

class CommonUtils {
 public:
  // The interface root, set by FindInCanvasInit; reads as null once the canvas is gone.
  static inline engine::NodeRef canvas;
  // Padding character of Base64 text.
  static constexpr std::array<char, 1> base64Padding{'='};
  // Appended to the name of a node that is being destroyed.
  static constexpr std::string_view kDestroyedSuffix = "!Old";

  // --- Curves ---------------------------------------------------------------
  // Logistic curve of steepness s centred at c, rescaled to 0 at t = 0 and 1
  // at t = 1; t outside 0..1 extrapolates. A flat logistic (s = 0) gives t.
  static float EaseSigmoid(float t, float s, float c = 0.5f);
  // t^p / (t^p + (1 - t)^p): 0, 0.5 and 1 at t = 0, 0.5, 1 for p > 0.
  static float EasePower(float t, float p);
  // Fraction to move towards a target this frame so that at `refFPS` frames
  // per second the value moves by `changeRate` per frame: 1 - (1 - changeRate)^(deltaTime * refFPS).
  // deltaTime -1 uses the last frame's duration. refFPS is used as given, so
  // the default -1 gives a negative factor for 0 < changeRate < 1.
  static float LerpTimeFactor(float changeRate, float refFPS = -1, float deltaTime = -1);

  // --- Scene-tree search (exact, case-sensitive names and tags) ---------------
  // First node named `name` depth-first (the node itself, then each child's
  // subtree in sibling order); null for an empty name or a null start.
  // Activates or deactivates the node; nothing for a null node (a node a
  // scene may lack).
  static void SetActive(engine::SceneNode* node, bool on);
  static engine::SceneNode* FindDeepChild(engine::SceneNode* node, std::string_view name);
  static engine::SceneNode* FindDeepChild(engine::SceneNode& node, std::string_view name) {
    return FindDeepChild(&node, name);
  }
  static engine::SceneNode* DeepChild(engine::SceneNode* node, std::string_view name) {
    return FindDeepChild(node, name);
  }
  static engine::SceneNode* DeepChild(engine::SceneNode& node, std::string_view name) {
    return FindDeepChild(&node, name);
  }
  // Component T of the node FindDeepChild finds; null when none is found.
  template <class T>
  static T* DeepChild(engine::SceneNode* node, std::string_view name) {
    engine::SceneNode* found = FindDeepChild(node, name);
    return found ? found->GetComponent<T>() : nullptr;
  }
  template <class T>
  static T* DeepChild(engine::SceneNode& node, std::string_view name) {
    return DeepChild<T>(&node, name);
  }
  // Every node named `name`, in depth-first order (the start node included);
  // empty for an empty name.
  static std::vector<engine::SceneNode*> FindDeepChildren(engine::SceneNode* node, std::string_view name);
  static std::vector<engine::SceneNode*> FindDeepChildren(engine::SceneNode& node, std::string_view name) {
    return FindDeepChildren(&node, name);
  }
  // Every node with tag `tag` ("*" matches all), in the same order.
  static std::vector<engine::SceneNode*> FindDeepChildrenWithTag(engine::SceneNode* node, std::string_view tag);
  static std::vector<engine::SceneNode*> FindDeepChildrenWithTag(engine::SceneNode& node, std::string_view tag) {
    return FindDeepChildrenWithTag(&node, tag);
  }
  // Component T of every node that has one, in depth-first order.
  template <class T>
  static std::vector<T*> FindDeepChildren(engine::SceneNode* node) {
    std::vector<T*> out;
    if (node) CollectComponents(*node, out);
    return out;
  }
  template <class T>
  static std::vector<T*> FindDeepChildren(engine::SceneNode& node) {
    return FindDeepChildren<T>(&node);
  }

  // --- Canvas --------------------------------------------------------------
  // Sets `canvas` to the first active node named "Canvas" in the active scene
  // (null when there is none). Run once on creation, before any FindInCanvas.
  static void FindInCanvasInit();
  // FindDeepChild(canvas, name). InvalidOperationError when no live canvas is set.
  static engine::SceneNode* FindInCanvas(std::string_view name);
  static engine::SceneNode* FindInCanvasGO(std::string_view name) { return FindInCanvas(name); }

  // --- Node lifetime -------------------------------------------------------
  // Appends "!Old" to the name and destroys the node at the end of the frame.
  // Null or already freed nodes are ignored. Both take a NodeRef (a live
  // pointer converts to one): keep the NodeRef, not the pointer, to ask later.
  static void SafeDestroy(const engine::NodeRef& node);
  // True for null, freed, or "!Old"-named nodes; a node freed while a newer
  // one took its address still reads as freed.
  static bool IsDestroyed(const engine::NodeRef& node);

  // --- Text ----------------------------------------------------------------
  // The text before the first "(", trimmed: "Slime (Clone)" -> "Slime".
  static std::string CleanObjName(std::string_view name);
  // The lines of a text separated by CR LF or LF, empty ones dropped (a
  // line of blanks stays).
  static std::vector<std::string> SplitLines(std::string_view text);
  // The text without the white space around it.
  static std::string Trim(std::string_view text);
  // Every line feed replaced by one blank.
  static std::string ClearNewlines(std::string_view s);

  // --- Dates ---------------------------------------------------------------
  // Decimal text of the date's 64-bit packed form.
  static std::string DateToStr(const engine::DateTime& date);
  // Inverse of DateToStr. FormatError "Unable to Parse date string: <text>"
  // when the text is not a decimal integer; OverflowError when it does not
  // fit 64 bits; ArgumentError when it is not a valid packed date.
  static engine::DateTime StrToDate(std::string_view text);

  // --- Vectors and positions -----------------------------------------------
  // v with each given component replaced.
  static engine::Vec3 SetV3xyz(engine::Vec3 v, std::optional<float> x = std::nullopt,
                               std::optional<float> y = std::nullopt, std::optional<float> z = std::nullopt);
  // Replaces the given components of the node's world position.
  static void SetWorldPosVals(engine::SceneNode& node, std::optional<float> x = std::nullopt,
                              std::optional<float> y = std::nullopt, std::optional<float> z = std::nullopt);

  // --- Screen tests (main camera; implemented with the renderer) --------------
  // The point projects inside the viewport, edges included (depth not tested).
  static bool IsWorldVectorInScreen(engine::Vec3 v);
  // The point's screen position hits an interface element.
  static bool IsWorldVectorOverGUI(engine::Vec3 v);

  // --- Colour --------------------------------------------------------------
  // "RRGGBB" (opaque) or "RRGGBBAA", "#" optional; other lengths are read as
  // the hexadecimal number they are. FormatError for a non-hex digit or empty
  // text, OverflowError for a number above 32 bits.
  static engine::Rgba HexToColor(std::string_view hex);
  // Hue, saturation, value in 0..1 (alpha ignored).
  static std::array<float, 3> GetColorHSV(engine::Rgba c);
  // Opaque RGB of (h, s, v); s and v outside 0..1 extrapolate, unclamped.
  static engine::Rgba HSVToRGB(float h, float s, float v);

  // --- Rendering -----------------------------------------------------------
  // OR of 1 << (layer & 31) over the names; an unknown name (layer -1) sets bit 31.
  static uint32_t GetCullingMask(std::span<const std::string> layerNames);
  // Renders `camera` once into a width x height RGBA texture (resTx, or a new
  // one), drawing only `layerNames` when given. InvalidOperationError
  // "resTx dimensions differ from specified width / height".
  static std::shared_ptr<engine::Texture2D> RenderToTexture(engine::Camera& camera, int width, int height,
                                                            const std::vector<std::string>* layerNames = nullptr,
                                                            std::shared_ptr<engine::Texture2D> resTx = nullptr);
  // A new texture with the same pixels and name whose pixels can be read:
  // copied from the pixels the engine holds, or read back from the GPU for a
  // texture that gave them up after its upload (releasePixelsOnUpload).
  static std::shared_ptr<engine::Texture2D> TextureToReadable(const engine::Texture2D& texture);

  // --- Random --------------------------------------------------------------
  // In-place shuffle with the shared generator: for i < n - 1 swap a[i] with
  // a[Random::Range(i, n)]. Results follow the generator's seed.
  template <class T>
  static void Shuffle(std::span<T> a) {
    const int n = static_cast<int>(a.size());
    for (int i = 0; i < n - 1; ++i) {
      int j = engine::Random::Range(i, n);
      using std::swap;
      swap(a[static_cast<size_t>(i)], a[static_cast<size_t>(j)]);
    }
  }
  template <class T>
  static void Shuffle(std::vector<T>& a) {
    Shuffle(std::span<T>(a));
  }

  // --- Development keys: only with editorKeys (the toy's --authoring) --------
  // Development shortcuts answer keys only when this is set; otherwise every
  // editor key reads false, as on a phone.
  static inline bool editorKeys = false;
  // The left shift key held (the workshop's stages then run ahead).
  static bool isEditorLeftShift();
  static bool isEditorLeftShiftDown() { return false; }
  static bool isEditorLeftControl() { return false; }
  static bool isEditorKey(int /*key*/) { return false; }
  static bool isEditorKeyDown(int /*key*/) { return false; }

  // --- Base64 and whole-file reads (util/Base64.h, util/ReadFromFile.h) --------
  static std::string Base64Encode(std::string_view text) { return commonutils_io::Base64Encode(text); }
  static std::string Base64Decode(std::string_view data) { return commonutils_io::Base64Decode(data); }
  static std::string Base64NoSlashEncode(std::string_view text) { return commonutils_io::Base64NoSlashEncode(text); }
  static std::string Base64NoSlashDecode(std::string_view data) { return commonutils_io::Base64NoSlashDecode(data); }
  static std::string Base64UriSafeEncode(std::span<const uint8_t> bytes) {
    return commonutils_io::Base64UriSafeEncode(bytes);
  }
  static std::vector<uint8_t> Base64UriSafeDecode(std::string_view text) {
    return commonutils_io::Base64UriSafeDecode(text);
  }
  static commonutils_io::ReadResult ReadFromFile(const std::string& fname) {
    return commonutils_io::ReadFromFile(fname);
  }

 private:
  template <class T>
  static void CollectComponents(engine::SceneNode& node, std::vector<T*>& out) {
    if (T* c = node.GetComponent<T>()) out.push_back(c);
    for (size_t i = 0; i < node.ChildCount(); ++i) CollectComponents(*node.Child(i), out);
  }
};

}  // namespace slimetoy
