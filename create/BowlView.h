// BowlView: the workshop's bowl, drawn on the canvas over the slime and
// fitted to where the slime is on the screen, whatever the window's shape:
// a round rim seen from above, everything outside it covered, and inside it
// an opening through which the slime shows. The opening follows the slime's
// depth: the workshop keeps the slime far behind the bowl while the user
// picks a base (the bowl is empty), pours the base in from 6.5 units deep to
// 1.625 and settles it to 0 while it is stirred, so the slime spreads in the
// bowl as it comes forward. While a base pours in, a stream of it (the
// slime's own texture, flowing) falls into the bowl.
//
// On the workshop's "Bowl" node (stretched over the canvas), with the
// children "BowlOutside", "BowlInside", "BowlEdge", "BowlRim", "BowlShine"
// (images drawn as rings) and "PourStream" (a raw image). Nothing here takes
// a touch.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class SceneNode;
}

namespace slimetoy {

class BowlView : public engine::CloneableComponent<BowlView> {
 public:
  float rimWidth = 18;        // canvas units
  float insideScale = 0.96f;  // the opening's full radius, as a share of the slime's half width
  float closedDepth = 6.5f;   // slime depth at which the opening is shut (and beyond)
  float pourEndDepth = 1.7f;  // the stream runs while the slime is deeper than this
  float streamWidth = 58;     // canvas units

  // The opening's share of its full radius for a slime at `depth`: 0 at
  // closedDepth and beyond, 1 at 0 and in front.
  float OpeningAt(float depth) const;

  void OnLateUpdate() override;

 private:
  float lastDepth_ = 1e9f;
  float pourStart_ = -1;  // engine time the current pour began, or -1
  float flow_ = 0;        // the stream's texture offset
};

}  // namespace slimetoy
