/*
 * Drives a demo scene whose widgets call it through named handlers. OnCreate fills two images with
 * generated textures and registers the handlers; each of them writes its result to text nodes
 * found by name, mostly through Status. The handlers capture this component, so OnDestroy has to
 * unregister them all.
 */
#include "engine/ui/ShowcaseDemo.h"

#include <cmath>
#include <vector>

#include "engine/core/NodeRef.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine::ui {
namespace {

// Must match the names registered in OnCreate: a name missing here would stay registered with a
// pointer to a destroyed component.
constexpr const char* kHandlers[] = {
    "Showcase.Poke",         "Showcase.Squish",      "Showcase.SoundChanged", "Showcase.GlowChanged",
    "Showcase.SizeChanged",  "Showcase.StretchChanged", "Showcase.NameChanged", "Showcase.NameDone",
    "Showcase.RowClicked",   "Showcase.ChipClicked", "Showcase.FadeChanged",  "Showcase.FadedClicked",
};

std::string LabelOf(const Component* sender) {
  if (!sender) return {};
  const SceneNode& n = sender->Node();
  // The visible label is preferred, with the node name as fallback; a null sender gives an empty
  // string.
  if (const Text* t = n.GetComponentInChildren<Text>()) return t->text;
  return n.Name();
}

}  // namespace

std::shared_ptr<Texture2D> ShowcaseDemo::MakeIconTexture(int size) {
  auto t = std::make_shared<Texture2D>(size, size, true);
  t->name = "ShowcaseIcon";
  t->wrapMode = TextureWrapMode::Clamp;
  std::vector<Rgba> px(static_cast<size_t>(size) * size);
  const Rgba pink{1.0f, 0.62f, 0.80f, 1}, lilac{0.70f, 0.62f, 1.0f, 1}, mint{0.62f, 0.92f, 0.82f, 1};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Half a pixel is added to sample at pixel centres, so u and v stay strictly between 0 and
      // 1.
      const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      // A diagonal pastel blend with a glossy highlight near the top left.
      Rgba c = Rgba::Lerp(Rgba::Lerp(mint, pink, v), lilac, u * (1 - v) * 1.4f);
      const float dx = u - 0.32f, dy = v - 0.72f;
      // The highlight fades with squared distance from (0.32, 0.72): full strength at the centre,
      // about 0.22 at a distance of 0.2.
      const float gloss = std::exp(-(dx * dx + dy * dy) * 38.0f);
      c = Rgba::Lerp(c, Rgba::White(), gloss * 0.85f);
      c.a = 1;
      px[static_cast<size_t>(y) * size + x] = c;
    }
  t->SetPixels(px);
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> ShowcaseDemo::MakeBadgeTexture(int width, int height) {
  auto t = std::make_shared<Texture2D>(width, height, true);
  t->name = "ShowcaseBadge";
  t->wrapMode = TextureWrapMode::Clamp;
  const Rgba stripes[] = {{1.0f, 0.78f, 0.87f, 1}, {0.99f, 0.90f, 0.72f, 1}, {0.74f, 0.93f, 0.84f, 1},
                          {0.75f, 0.85f, 1.0f, 1}, {0.84f, 0.78f, 1.0f, 1}};
  std::vector<Rgba> px(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // x + y is constant along a diagonal, which slants the stripes. At width 128 each is 12
      // pixels wide and the five colours repeat every 60; below width 10 the division gives 0, so
      // 1 is used instead.
      const int band = ((x + y) / (width / 10 > 0 ? width / 10 : 1)) % 5;
      px[static_cast<size_t>(y) * width + x] = stripes[band];
    }
  t->SetPixels(px);
  t->Apply();
  return t;
}

void ShowcaseDemo::SetText(const char* node, const std::string& text) {
  // A missing node or Text component is passed over silently, so the handlers also work in a scene
  // without some of the labels.
  if (SceneNode* n = GetScene().FindNode(node, true))
    if (Text* t = n->GetComponent<Text>()) t->text = text;
}

void ShowcaseDemo::Status(const std::string& text) {
  // Recorded first, so lastStatus is updated even when there is no Status node.
  lastStatus = text;
  SetText("Status", text);
}

FrameTask ShowcaseDemo::Squish(SceneNode* node) {
  const float start = Time::UnscaledNow();
  const NodeRef ref(node);
  for (;;) {
    // The node may be destroyed while the task waits for a frame, so the reference is tested after
    // each resume, before the raw pointer is used.
    if (!ref.Get()) co_return;
    const float t = (Time::UnscaledNow() - start) / 0.35f;
    if (t >= 1) break;
    // A damped wobble: wide and flat first, then settling back.
    const float w = std::sin(t * 9.4f) * (1 - t) * 0.16f;
    node->SetLocalScale({1 + w, 1 - w, 1});
    co_await NextFrame{};
  }
  // Ends on exactly 1, since the last frame drawn may have stopped mid-wobble. A node that had
  // another scale before doesn't get it back.
  node->SetLocalScale({1, 1, 1});
}

void ShowcaseDemo::OnCreate() {
  // The texture is generated only once both the node and its image component have been found.
  if (SceneNode* n = GetScene().FindNode("Icon", true))
    if (RawImage* r = n->GetComponent<RawImage>()) r->texture = MakeIconTexture(128);
  if (SceneNode* n = GetScene().FindNode("Badge", true))
    if (Image* i = n->GetComponent<Image>()) i->SetTexture(MakeBadgeTexture(128, 64));

  RegisterHandler("Showcase.Poke", [this](const HandlerCall&) {
    ++clicks;
    SetText("ClickCount", "Clicks: " + std::to_string(clicks));
    Status("Poked!");
  });
  RegisterHandler("Showcase.Squish", [this](const HandlerCall& c) {
    // A call without a sender has no node to animate, but still updates the status.
    if (c.sender) StartTask(Squish(&c.sender->Node()), "squish");
    Status("Squish!");
  });
  RegisterHandler("Showcase.SoundChanged", [this](const HandlerCall& c) { Status(c.on ? "Sound on" : "Sound off"); });
  RegisterHandler("Showcase.GlowChanged", [this](const HandlerCall& c) { Status(c.on ? "Glow on" : "Glow off"); });
  RegisterHandler("Showcase.SizeChanged", [this](const HandlerCall& c) {
    // Calls with on false are ignored, so an option being switched off doesn't replace the status.
    if (c.on) Status("Size: " + LabelOf(c.sender));
  });
  RegisterHandler("Showcase.StretchChanged", [this](const HandlerCall& c) {
    // The value is taken as a percentage already and rounded to the nearest whole number: 49.6
    // shows as 50%.
    SetText("StretchValue", std::to_string(static_cast<int>(std::lround(c.value))) + "%");
  });
  RegisterHandler("Showcase.NameChanged", [this](const HandlerCall& c) {
    // An empty name clears the greeting instead of leaving the last one.
    SetText("NameEcho", c.text.empty() ? "" : "Hello, " + c.text + "!");
  });
  RegisterHandler("Showcase.NameDone", [this](const HandlerCall& c) {
    Status(c.text.empty() ? "No name yet" : "Named \"" + c.text + "\"");
  });
  RegisterHandler("Showcase.RowClicked", [this](const HandlerCall& c) { Status("Opened " + LabelOf(c.sender)); });
  RegisterHandler("Showcase.ChipClicked", [this](const HandlerCall& c) { Status("Texture: " + LabelOf(c.sender)); });
  RegisterHandler("Showcase.FadeChanged", [this](const HandlerCall& c) {
    if (SceneNode* n = GetScene().FindNode("FadePanel", true))
      if (CanvasGroup* g = n->GetComponent<CanvasGroup>()) {
        // Alpha and interactable change together, so the panel looks faded exactly while it
        // refuses input.
        g->alpha = c.on ? 0.35f : 1.0f;
        g->interactable = !c.on;
      }
    Status(c.on ? "Faded: the button ignores taps" : "Unfaded: the button works");
  });
  RegisterHandler("Showcase.FadedClicked", [this](const HandlerCall&) { Status("The faded button was pressed"); });
}

void ShowcaseDemo::OnDestroy() {
  for (const char* h : kHandlers) UnregisterHandler(h);
}

}  // namespace engine::ui
