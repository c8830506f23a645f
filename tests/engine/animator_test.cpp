// [Animator] Keyframed clips on a node and the nodes below it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;
using engine::ui::AnimCurve;
using engine::ui::AnimTrack;
using engine::ui::Animator;

namespace {

// Takes the keys by value and moves them in, so a test can build several tracks from one key list
// and its own copy stays intact.
AnimTrack Track(AnimCurve curve, std::vector<ui::AnimKey> keys) {
  AnimTrack t;
  t.curve = curve;
  t.keys = std::move(keys);
  return t;
}

// The first and last keys share a value, so the same list is valid both looped and unlooped. Each
// curve may choose its own path between keys but has to pass through them.
TEST(AnimatorTest, CurvesMeetEveryKeyAndDifferBetweenThem) {
  const std::vector<ui::AnimKey> keys = {{0, {0, 0, 0}}, {1, {10, 0, 0}}, {2, {10, 10, 0}}, {3, {0, 0, 0}}};
  for (AnimCurve curve : {AnimCurve::Linear, AnimCurve::Smooth, AnimCurve::Spline}) {
    AnimTrack t = Track(curve, keys);
    // Compared exactly, not within a tolerance: at a key's own time the curve must give back the
    // stored value without rounding, even for the last key of a looped track.
    for (const ui::AnimKey& k : keys) EXPECT_EQ(t.Evaluate(k.time, true), k.value);
    // Unlooped times outside the keys clamp: -1 gives the first value and 9 the last, with no
    // extrapolation.
    EXPECT_EQ(t.Evaluate(-1, false), keys.front().value);
    EXPECT_EQ(t.Evaluate(9, false), keys.back().value);
  }
  EXPECT_FLOAT_EQ(Track(AnimCurve::Linear, keys).Evaluate(0.25f, false).x, 2.5f);
  // Eased: slow near the keys, so a quarter of the time covers far less than a quarter of the way.
  EXPECT_NEAR(Track(AnimCurve::Smooth, keys).Evaluate(0.25f, false).x, 1.5625f, 1e-5f);
  // Both eased values fit t * t * (3 - 2t): at 0.25 that is 0.0625 * 2.5 = 0.15625 of the 10
  // units, and at 0.5 exactly half.
  EXPECT_FLOAT_EQ(Track(AnimCurve::Smooth, keys).Evaluate(0.5f, false).x, 5.0f);
  // The spline bends: between the second and third key it bulges beyond the straight line.
  EXPECT_GT(Track(AnimCurve::Spline, keys).Evaluate(1.5f, true).x, 10.0f);
}

TEST(AnimatorTest, ALoopedSplineClosesIntoARoundPath) {
  // Eight keys on a circle of radius 100, the last repeating the first.
  std::vector<ui::AnimKey> keys;
  // The bound is inclusive: i = 8 puts a closing key at 1.6 s on top of the first one, which gives
  // the loop its full period.
  for (int i = 0; i <= 8; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 8;
    keys.push_back({0.2f * static_cast<float>(i), {100 * std::cos(a), 100 * std::sin(a), 0}});
  }
  AnimTrack t = Track(AnimCurve::Spline, keys);
  // Steps of 0.05 s also sample between keys that are 0.2 s apart. Straight segments would dip to
  // about 100 * cos(22.5 degrees) = 92.4 midway, so the tolerance of 2 fails unless the path
  // really is curved, including across the seam.
  for (float time = 0; time < 1.6f; time += 0.05f) {
    const Vec3 p = t.Evaluate(time, true);
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 100.0f, 2.0f) << time;
  }
}

// Runs an Animator on "Hand" inside a live scene, with two children that tracks can address by
// name. Nothing advances until a test calls Frames, so each pose follows from a known number of
// 0.1 s steps.
class AnimatorRun : public ::testing::Test {
 protected:
  // Time is shared by the whole process, so each test starts by clearing what an earlier one left.
  void SetUp() override { Time::Reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // The clock moves before the scene runs, so components see this frame's step and not the
      // last one's.
      Time::BeginFrame(0.1f);
      scene.Frame();
    }
  }
  // The clips are in place before the first frame runs, so a test can still set playOnStart
  // afterwards and have it take effect.
  Animator& Make(const char* clipsJson) {
    Animator& a = root.AddComponent<Animator>();
    a.clips = Animator::ClipsFromJson(nlohmann::json::parse(clipsJson));
    return a;
  }
  // Must stay the first member: the node references below are initialised from it in declaration
  // order.
  Scene scene;
  SceneNode& root = scene.CreateNode("Hand");
  SceneNode& image = root.CreateChild("Image");
  SceneNode& world = root.CreateChild("Shadow");
};

// Two children with different components show how the same property name is routed: "position" and
// "alpha" write to whichever component the target node has.
TEST_F(AnimatorRun, APlayedClipMovesEachTrackedPropertyOfItsNode) {
  auto& rect = image.AddComponent<ui::RectTransform>();
  auto& picture = image.AddComponent<ui::Image>();
  auto& group = world.AddComponent<ui::CanvasGroup>();
  Animator& a = Make(R"([{"name": "Tap", "length": 1, "loop": false, "tracks": [
    {"node": "Image", "property": "position", "keys": [[0, 0, 0], [1, 40, -20]]},
    {"node": "Image", "property": "scale", "keys": [[0, 1], [1, 0.5]]},
    {"node": "Image", "property": "alpha", "keys": [[0, 1], [1, 0]]},
    {"node": "Shadow", "property": "position", "keys": [[0, 1, 2, 3]]},
    {"node": "Shadow", "property": "rotation", "keys": [[0, 0], [1, 90]]},
    {"node": "Shadow", "property": "alpha", "keys": [[0, 0.25]]}]}])");
  a.Play("Tap");
  EXPECT_EQ(a.CurrentClip(), "Tap");
  EXPECT_EQ(rect.anchoredPosition, (Vec2{0, 0})) << "the first pose is taken at once";
  // Five frames reach 0.5 s, the middle of each two-key track: x is half of 40, scale halfway from
  // 1 to 0.5, and rotation half of 90. Tracks with one key keep its value throughout.
  Frames(5);
  EXPECT_NEAR(rect.anchoredPosition.x, 20.0f, 1e-4f) << "an interface node moves by its anchored position";
  EXPECT_NEAR(image.LocalScale().y, 0.75f, 1e-5f);
  EXPECT_NEAR(picture.color.a, 0.5f, 1e-5f);
  EXPECT_EQ(world.LocalPosition(), (Vec3{1, 2, 3})) << "a world node by its local position";
  EXPECT_NEAR(world.LocalEulerAngles().z, 45.0f, 1e-3f);
  EXPECT_FLOAT_EQ(group.alpha, 0.25f);
  Frames(10);  // past the end: it holds the last pose
  EXPECT_EQ(rect.anchoredPosition, (Vec2{40, -20}));
  EXPECT_NEAR(picture.color.a, 0.0f, 1e-6f);
}

// "Sway" leaves out "loop" and still wraps, so looping is the default. "Hold" leaves out "length"
// and has its single key at 0.
TEST_F(AnimatorRun, ClipsAreChosenByNameLoopAndRepeatFrameByFrame) {
  const char* clips = R"([{"name": "Sway", "length": 1, "tracks": [{"property": "position", "keys": [[0, 0, 0], [0.5, 10, 0], [1, 0, 0]]}]},
                          {"name": "Hold", "tracks": [{"property": "position", "keys": [[0, 7, 7]]}]}])";
  Animator& a = Make(clips);
  a.playOnStart = "Sway";
  Frames(13);  // 1.3 s into a one-second loop
  // 1.3 s wraps to 0.3 s, which is 0.3 / 0.5 of the way to the key at x = 10, hence 6.
  EXPECT_NEAR(root.LocalPosition().x, 6.0f, 1e-3f);
  // A second animator fed the same frames poses the same.
  Scene other;
  SceneNode& twin = other.CreateNode("Twin");
  Animator& b = twin.AddComponent<Animator>();
  b.clips = Animator::ClipsFromJson(nlohmann::json::parse(clips));
  b.playOnStart = "Sway";
  // Both scenes read the same clock, so it restarts here to feed the twin the same sequence the
  // first animator had.
  Time::Reset();
  for (int i = 0; i < 13; ++i) {
    Time::BeginFrame(0.1f);
    other.Frame();
  }
  EXPECT_EQ(twin.LocalPosition(), root.LocalPosition());

  // Switching clips applies the new pose inside the call, with no frame in between. A position key
  // with two numbers leaves z at 0.
  a.Play("Hold");
  EXPECT_EQ(root.LocalPosition(), (Vec3{7, 7, 0}));
  LogCapture log;
  // An unknown name does not throw. It warns and also stops the clip that was playing.
  a.Play("Nowhere");
  EXPECT_TRUE(log.Has(LogLevel::Warning, "no clip \"Nowhere\""));
  EXPECT_EQ(a.CurrentClip(), "");
  Frames(3);
  EXPECT_EQ(root.LocalPosition(), (Vec3{7, 7, 0})) << "stopped: the node stays where it was";
}

TEST(AnimatorClips, MistakesNameTheClipAndTrack) {
  // The message column holds fragments, so wording around them may change. Tracks are counted from
  // 1 in messages.
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"name": "A"})", "expected a list of clips"},
      {R"([{"tracks": []}])", "clip name"},
      {R"([{"name": "A"}])", "clip \"A\": \"tracks\" must be a list"},
      {R"([{"name": "A", "tracks": [{"property": "colour", "keys": [[0, 1]]}]}])", "track 1: \"property\" is one of"},
      {R"([{"name": "A", "tracks": [{"property": "alpha", "curve": "bouncy", "keys": [[0, 1]]}]}])", "\"curve\" is one of"},
      {R"([{"name": "A", "tracks": [{"property": "alpha", "keys": []}]}])", "\"keys\" must be a list"},
      {R"([{"name": "A", "tracks": [{"property": "alpha", "keys": [[0, 1, 2]]}]}])", "an alpha key is [time, alpha]"},
      {R"([{"name": "A", "tracks": [{"property": "position", "keys": [[0, 1]]}]}])", "a position key is"},
      {R"([{"name": "A", "tracks": [{"property": "scale", "keys": [[1, 1], [0.5, 2]]}]}])", "must start at 0 or later and increase"},
      {R"([{"name": "A", "length": -1, "tracks": []}])", "\"length\" must not be negative"},
  };
  for (const Case& c : cases) {
    try {
      Animator::ClipsFromJson(nlohmann::json::parse(c.json));
      // Reached only if the parser took the bad input without throwing.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.json << "\n -> " << e.what();
    }
  }
  auto clips = Animator::ClipsFromJson(nlohmann::json::parse(
      R"([{"name": "A", "tracks": [{"property": "scale", "keys": [[0, 2], [0.5, 1, 3]]}]}])"));
  EXPECT_FLOAT_EQ(clips[0].length, 0.5f) << "the last key's time by default";
  // One number scales all three axes, while two set x and y and leave z at 1.
  EXPECT_EQ(clips[0].tracks[0].keys[0].value, (Vec3{2, 2, 2}));
  EXPECT_EQ(clips[0].tracks[0].keys[1].value, (Vec3{1, 3, 1}));
}

}  // namespace
