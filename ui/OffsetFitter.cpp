#include "ui/OffsetFitter.h"

#include <charconv>
#include <cmath>

#include "engine/core/SceneNode.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace slimetoy {

using engine::ui::RectTransform;

void OffsetFitter::OnStart() {
  RectTransform* rt = Node().GetComponent<RectTransform>();
  if (!rt) return;
  origOffsetMin = rt->offsetMin();
  origOffsetMax = rt->offsetMax();
  ready = true;
  Fix(*rt);
}

void OffsetFitter::OnEnable() {
  if (!ready) return;
  if (RectTransform* rt = Node().GetComponent<RectTransform>()) Fix(*rt);
}

void OffsetFitter::Restore(RectTransform& rt) const {
  rt.SetOffsetMin(origOffsetMin);
  rt.SetOffsetMax(origOffsetMax);
}

float OffsetFitter::UnitsPerPixel(const RectTransform& rt) {
  // The canvas scales with the screen width; a canvas without a usable
  // reference width draws one unit per pixel.
  const engine::ui::Canvas* canvas = rt.GetCanvas();
  if (!canvas || !(canvas->referenceWidth > 0) || !std::isfinite(canvas->referenceWidth)) return 1.0f;
  return canvas->referenceWidth / static_cast<float>(engine::Screen::Width());
}

std::string OffsetFitter::NumberText(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace slimetoy
