// Window placement on the desktop as plain values: where a window sits and
// how big it is, in the desktop's coordinates (pixels of SDL's window space,
// y down, the primary display's top-left at 0, 0; the position is the
// corner of the window's frame, the size that of its picture), and the rule
// that puts a remembered placement back on the displays there are now.
#pragma once

#include <optional>
#include <vector>

namespace engine {

struct WindowRect {
  int x = 0, y = 0;
  int width = 0, height = 0;
  bool operator==(const WindowRect&) const = default;
};

// A window's placement as a program remembers it between runs.
struct WindowPlacement {
  int width = 0, height = 0;
  std::optional<int> x, y;  // unset: centred on the primary display
  bool maximized = false;
};

// Where a window remembered at `wanted` goes on `displays` (their usable
// areas, primary first): onto the display it overlaps most (the nearest one
// when it overlaps none), no larger than that display and no smaller than
// minWidth x minHeight, moved just enough to lie wholly on it. Without
// displays `wanted` stays as it is.
WindowRect ClampToDisplays(const WindowRect& wanted, const std::vector<WindowRect>& displays, int minWidth,
                           int minHeight);

}  // namespace engine
