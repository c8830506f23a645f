/*
 * Each late update projects the slime onto the screen, turns its centre and half width into canvas
 * units, and sizes the bowl's ring images and the pour stream from them. Since everything is
 * derived afresh from the slime's position, only the pour's start time, the last depth and the
 * texture offset carry over between frames. The slime's depth alone drives both the opening and
 * the stream, so whoever moves the slime controls the animation without calling anything here.
 */
#include "create/BowlView.h"

#include <algorithm>
#include <cmath>

#include "app/GameManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace slimetoy {
namespace {

namespace mathf = engine::mathf;

// The child's rectangle as a square of radius `outer` centred at `centre`
// (canvas units from the bowl's lower-left corner), drawn as a ring down to
// `inner` (0: a disc).
void PlaceRing(engine::SceneNode& bowl, const char* name, engine::Vec2 centre, float outer, float inner) {
  engine::SceneNode* node = bowl.Find(name);
  auto* rt = node ? node->GetComponent<engine::ui::RectTransform>() : nullptr;
  auto* image = node ? node->GetComponent<engine::ui::Image>() : nullptr;
  if (!rt || !image) return;
  // A radius below zero would give a negative size and make the clamp's upper bound smaller than
  // its lower one.
  outer = std::max(0.0f, outer);
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = centre;
  rt->sizeDelta = {2 * outer, 2 * outer};
  image->cornerRadius = outer;
  // An inner radius below zero clamps to a full disc: the edge ring at opening 5 asks for 6 down
  // to -7 and gets a border of 6.
  image->borderWidth = std::clamp(outer - inner, 0.0f, outer);
  node->SetActive(outer > 0.5f);
}

}  // namespace

float BowlView::OpeningAt(float depth) const {
  // Guards the division below; with no closing depth the opening is simply shut behind the bowl
  // and full otherwise.
  if (closedDepth <= 0) return depth <= 0 ? 1.0f : 0.0f;
  const float u = mathf::Clamp01(1 - depth / closedDepth);
  // This is u to the power 1.5. With closedDepth 6.5, a depth of 1.625 gives u = 0.75 and an
  // opening of about 0.65.
  return u * std::sqrt(u);
}

void BowlView::OnLateUpdate() {
  GameManager* gm = GameManager::Instance();
  engine::Camera* camera = gm && gm->MainCamera ? gm->MainCamera : engine::Camera::Main();
  auto* own = Node().GetComponent<engine::ui::RectTransform>();
  if (!gm || !camera || !own) return;

  // The slime on the screen, in canvas units from the bowl's lower-left corner.
  const engine::SceneNode& slime = gm->Node();
  const float scale = engine::ui::ScaleFactorOf(Node());
  const engine::Rect screen = own->ScreenRect();
  const engine::Vec3 c = camera->WorldToScreenPoint(slime.Position());
  // Projecting a point on the sheet's side edge picks up the node's scale and the camera's
  // perspective, so the bowl fits whatever the window shows.
  const engine::Vec3 e = camera->WorldToScreenPoint(slime.TransformPoint({gm->Simulation().SheetSize().x * 0.5f, 0, 0}));
  if (!(scale > 0)) return;
  const engine::Vec2 centre{(c.x - screen.x) / scale, (c.y - screen.y) / scale};
  const float halfWidth = std::abs(e.x - c.x) / scale;
  const float r = halfWidth * insideScale;
  const engine::Rect area = engine::ui::CanvasRectOf(Node());
  // The canvas diagonal reaches any corner from a centre inside the canvas, so the outer ring
  // leaves no uncovered border.
  const float cover = std::sqrt(area.width * area.width + area.height * area.height) + r;

  const float depth = slime.Position().z;
  const float opening = r * OpeningAt(depth);
  // Neighbouring rings overlap to leave no gaps: at r = 200 and rimWidth 18 the rim spans 199 to
  // 218, the inside reaches 202 and the outside starts at 209.
  PlaceRing(Node(), "BowlOutside", centre, r + rimWidth + cover, r + rimWidth * 0.5f);
  PlaceRing(Node(), "BowlInside", centre, r + 2, opening);
  PlaceRing(Node(), "BowlEdge", centre, opening + 1, opening - 12);
  PlaceRing(Node(), "BowlRim", centre, r + rimWidth, r - 1);
  PlaceRing(Node(), "BowlShine", centre, r + rimWidth - 3, r + rimWidth - 7);

  // The stream: from the top of the screen into the middle of the bowl while a base pours in.
  const float now = engine::Time::Now();
  const bool pouring = depth > pourEndDepth && depth <= closedDepth + 1e-3f;
  // Only a slime arriving from beyond closedDepth starts the clock; the huge initial lastDepth_
  // makes a first frame inside the range count as an arrival too.
  if (pouring && !(lastDepth_ <= closedDepth + 1e-3f)) pourStart_ = now;
  if (!pouring) pourStart_ = -1;
  lastDepth_ = depth;
  engine::SceneNode* stream = Node().Find("PourStream");
  auto* streamRect = stream ? stream->GetComponent<engine::ui::RectTransform>() : nullptr;
  auto* streamImage = stream ? stream->GetComponent<engine::ui::RawImage>() : nullptr;
  if (!streamRect || !streamImage) return;
  // The stream thins over the last 1.2 units: at depth 2.3 it is half of streamWidth, 29 units.
  const float width = streamWidth * mathf::Clamp01((depth - pourEndDepth) / 1.2f);
  stream->SetActive(pouring && width > 1);
  if (!stream->ActiveSelf()) return;
  // It reaches down from the top in the first quarter of a second.
  const float reach = mathf::Clamp01((now - pourStart_) / 0.25f);
  const float top = area.height + 4;
  const float bottom = mathf::Lerp(top, centre.y, reach);
  streamRect->anchorMin = streamRect->anchorMax = {0, 0};
  // The pivot is the lower end, so the position below sets where the stream has reached and the
  // height extends up from there.
  streamRect->pivot = {0.5f, 0};
  streamRect->anchoredPosition = {centre.x, bottom};
  streamRect->sizeDelta = {width, std::max(0.0f, top - bottom)};
  streamImage->cornerRadius = width * 0.5f;
  if (auto* renderer = slime.GetComponent<engine::MeshRenderer>())
    if (auto material = renderer->sharedMaterial()) streamImage->texture = material->MainTexture();
  flow_ += engine::Time::Delta() * 1.4f;
  // Keeps the offset in 0 to 1, so it does not lose precision as it grows.
  flow_ -= std::floor(flow_);
  // Dividing by a fixed 500 units keeps the texture's scale constant while the stream lengthens or
  // thins.
  streamImage->uvRect = {0.45f, flow_, width / 500.0f, (top - bottom) / 500.0f};
}

}  // namespace slimetoy
