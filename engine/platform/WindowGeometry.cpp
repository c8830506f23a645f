/*
 * Fits a window rectangle onto one display in two stages. The display is chosen first, by overlap
 * area and then, if nothing overlaps, by centre distance; after that the size is clamped and then
 * the position. Displays without a positive width and height are passed over in both searches.
 */
#include "engine/platform/WindowGeometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace engine {
namespace {

// Edges are summed in 64 bits so coordinates near the int limits cannot overflow. Rectangles that
// merely touch count as 0.
int64_t OverlapArea(const WindowRect& a, const WindowRect& b) {
  const int64_t w = std::min<int64_t>(int64_t{a.x} + a.width, int64_t{b.x} + b.width) - std::max(a.x, b.x);
  const int64_t h = std::min<int64_t>(int64_t{a.y} + a.height, int64_t{b.y} + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance between the centres, in doubled units (no rounding).
int64_t CentreDistance(const WindowRect& a, const WindowRect& b) {
  const int64_t dx = (2 * int64_t{a.x} + a.width) - (2 * int64_t{b.x} + b.width);
  const int64_t dy = (2 * int64_t{a.y} + a.height) - (2 * int64_t{b.y} + b.height);
  return dx * dx + dy * dy;
}

}  // namespace

WindowRect ClampToDisplays(const WindowRect& wanted, const std::vector<WindowRect>& displays, int minWidth,
                           int minHeight) {
  const WindowRect* best = nullptr;
  int64_t bestOverlap = 0;
  for (const WindowRect& d : displays) {
    if (d.width <= 0 || d.height <= 0) continue;
    const int64_t overlap = OverlapArea(wanted, d);
    // The strict comparison lets the earlier display win a tie.
    if (overlap > bestOverlap) best = &d, bestOverlap = overlap;
  }
  if (!best) {
    int64_t nearest = std::numeric_limits<int64_t>::max();
    for (const WindowRect& d : displays) {
      if (d.width <= 0 || d.height <= 0) continue;
      const int64_t dist = CentreDistance(wanted, d);
      if (dist < nearest) best = &d, nearest = dist;
    }
  }
  if (!best) return wanted;
  const WindowRect& d = *best;
  WindowRect r = wanted;
  // Capping the minimum at the display's size keeps std::clamp's bounds in order: a minimum of 90
  // on a display 80 wide gives 80.
  r.width = std::clamp(r.width, std::min(minWidth, d.width), d.width);
  r.height = std::clamp(r.height, std::min(minHeight, d.height), d.height);
  // Needs the clamped width, which keeps the upper bound at or above d.x. At x = 1500, a window
  // 800 wide on a 1920 display at 0 moves to 1120.
  r.x = std::clamp(r.x, d.x, d.x + d.width - r.width);
  r.y = std::clamp(r.y, d.y, d.y + d.height - r.height);
  return r;
}

}  // namespace engine
