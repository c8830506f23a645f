// Animator: keyframed clips played on its node and the nodes below it. A
// track moves one property of one node:
//   position  the local position; an interface node's anchored position (x, y)
//   scale     the local scale (an interface node's scale about its pivot)
//   rotation  the local rotation, Euler angles in degrees
//   alpha     the alpha of the node's graphic (Image, RawImage, Text), else
//             of its canvas group
// Keys are (time in seconds, value) and are met exactly; between them the
// value follows the track's curve: "linear", "smooth" (eased in and out at
// every key) or "spline" (a Catmull-Rom curve through the keys, for round
// paths; in a looping clip the last key should repeat the first). A clip
// loops or holds its last pose. One clip plays at a time, chosen by name;
// its time advances by the frame time, so headless runs repeat frame by frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine::ui {

enum class AnimProperty { Position, Scale, Rotation, Alpha };
enum class AnimCurve { Linear, Smooth, Spline };

struct AnimKey {
  float time = 0;  // seconds from the clip's start
  Vec3 value;      // alpha: x
};

struct AnimTrack {
  std::string node;  // path from the animator's node ("" itself, "Image", "Hand/Image")
  AnimProperty property = AnimProperty::Position;
  AnimCurve curve = AnimCurve::Linear;
  std::vector<AnimKey> keys;  // by increasing time, at least one

  // The value at clip time `t` (before the first key: its value; after the
  // last: the last's). `loop` closes a spline over the keys.
  Vec3 Evaluate(float t, bool loop) const;
};

struct AnimClip {
  std::string name;
  float length = 0;  // seconds; a looping clip starts again after it
  bool loop = true;
  std::vector<AnimTrack> tracks;
};

class Animator : public CloneableComponent<Animator> {
 public:
  std::vector<AnimClip> clips;
  std::string playOnStart;  // clip played from the first frame ("" none)
  float speed = 1;          // clip seconds per second of frame time

  // Plays `clip` from its start and poses its first frame at once. An
  // unknown name is a warning and stops the animator; "" just stops it.
  void Play(std::string_view clip);
  // Stops playing; the nodes stay as they are.
  void Stop();
  // The clip playing, or "".
  const std::string& CurrentClip() const { return current_; }
  // Seconds since the clip started (not wrapped).
  float ClipTime() const { return time_; }
  const AnimClip* FindClip(std::string_view name) const;

  // The clips of a scene file's "clips" list:
  //   [{"name": "Tap", "length": 1.2, "loop": true, "tracks": [
  //      {"node": "Image", "property": "scale", "curve": "smooth",
  //       "keys": [[0, 1], [0.3, 0.9], [1.2, 1]]}]}]
  // A key is [time, value...]: position [t, x, y] or [t, x, y, z]; scale
  // [t, s] (uniform), [t, x, y] or [t, x, y, z]; rotation [t, z] or
  // [t, x, y, z]; alpha [t, a]. "length" defaults to the last key's time.
  // FormatError naming the clip and track for a malformed list.
  static std::vector<AnimClip> ClipsFromJson(const nlohmann::json& list);

  void OnStart() override;
  void OnUpdate() override;

 private:
  void Pose();  // applies the current clip at time_
  std::string current_;
  float time_ = 0;
};

}  // namespace engine::ui
