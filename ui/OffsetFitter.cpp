#include "ui/OffsetFitter.h"

#include <charconv>
#include <cmath>

#include "engine/core/SceneNode.h"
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
  // The canvas's own scale: reference width / screen width while it scales
  // by the width (and in portrait, where the width is the shorter side),
  // reference width / screen height in a landscape window. One unit per
  // pixel without a canvas.
  const engine::ui::Canvas* canvas = rt.GetCanvas();
  if (!canvas) return 1.0f;
  return 1.0f / canvas->ScaleFactor();
}

std::string OffsetFitter::NumberText(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace slimetoy
