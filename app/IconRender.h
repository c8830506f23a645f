// IconRender: the build step that gives every shipped slime its icon. In the
// running main scene it opens each slime the gallery knows (the list's and
// the hidden ones, such as the workshop's bases) that the asset folder ships,
// runs one frame of it (the mesh and the decorations take their places) and
// writes GameManager::SaveIcon's picture (256 x 256 JPEG, quality 75) to
// DIR/NAME.jpg: the very path the toy's own icons take, so shipped and user
// icons look alike.
#pragma once

#include <string>

namespace engine {
class MainLoop;
}

namespace slimetoy {

class IconRender {
 public:
  // Frames each slime runs before its picture is taken: the first step puts
  // the mesh and the decorations in place.
  static constexpr int kSettleFrames = 1;

  // Renders the icons; call with the main scene loaded and before its first
  // frame. Returns how many were written. Throws engine::Error when the scene
  // has no controller or gallery, and whatever a slime that cannot be opened
  // or a file that cannot be written raises.
  static int RenderShippedIcons(engine::MainLoop& loop, const std::string& dir);
};

}  // namespace slimetoy
