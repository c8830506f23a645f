#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/gfx/Camera.h"

using namespace engine;

namespace {

struct CameraTest : ::testing::Test {
  void SetUp() override { Screen::Reset(); }
  void TearDown() override { Screen::Reset(); }
  Scene scene;
  Camera& Make(bool ortho, Vec3 pos = {0, 0, -10}) {
    SceneNode& n = scene.CreateNode("Cam");
    n.SetLocalPosition(pos);
    auto& c = n.AddComponent<Camera>();
    c.orthographic = ortho;
    c.orthographicSize = 5;
    return c;
  }
};

TEST_F(CameraTest, CameraBehindTheOriginSeesXRightYUpAndDepthAhead) {
  for (bool ortho : {true, false}) {
    Camera& c = Make(ortho);
    Vec3 centre = c.WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 270.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 480.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-5f);
    Vec3 upRight = c.WorldToScreenPoint({1, 1, 0});
    EXPECT_GT(upRight.x, centre.x);
    EXPECT_GT(upRight.y, centre.y);
    // The top edge of an orthographic view is orthographicSize above the axis.
    if (ortho) {
      EXPECT_NEAR(c.WorldToViewportPoint({0, 5, 3}).y, 1.0f, 1e-6f);
    }
    scene.Destroy(&c.Node());
    scene.FlushDestroyed();
  }
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
  Screen::SetSize(300, 700);
  for (bool ortho : {true, false}) {
    Camera& c = Make(ortho, {1, -2, -8});
    c.Node().SetLocalEulerAngles({10, 20, 5});
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1.5f, -0.7f, 2}, Vec3{-3, 4, 10}}) {
      Vec3 s = c.WorldToScreenPoint(p);
      Vec3 back = c.ScreenToWorldPoint(s);
      EXPECT_NEAR(back.x, p.x, 1e-4f);
      EXPECT_NEAR(back.y, p.y, 1e-4f);
      EXPECT_NEAR(back.z, p.z, 1e-4f);
      // The projection matrices agree with the direct conversion.
      Vec3 ndc = (c.ProjectionMatrix() * c.WorldToCameraMatrix()).MultiplyPoint(p);
      EXPECT_NEAR((ndc.x + 1) * 0.5f * 300, s.x, 1e-2f);
      EXPECT_NEAR((ndc.y + 1) * 0.5f * 700, s.y, 1e-2f);
    }
    EXPECT_TRUE(c.WorldToViewportPoint(c.Node().Position()).IsFinite()) << "a point on the camera stays finite";
    scene.Destroy(&c.Node());
    scene.FlushDestroyed();
  }
}

TEST_F(CameraTest, AReferenceScreenKeepsTheViewAlongTheShorterSide) {
  Camera& c = Make(true);
  c.orthographicSize = 4.8f;
  c.referenceScreen = {540, 960};  // shows 2.7 units to either side of the centre across the width
  struct Case {
    int w, h;
    float halfHeight;
  } cases[] = {
      {540, 960, 4.8f}, {360, 640, 4.8f},  // the reference shape
      {1280, 720, 2.7f}, {2000, 400, 2.7f}, {3840, 2160, 2.7f},  // landscape: 2.7 across the height
      {400, 900, 6.075f},  // taller than the reference: still 2.7 across the width
      {800, 800, 2.7f},
  };
  for (const Case& k : cases) {
    Screen::SetSize(k.w, k.h);
    EXPECT_NEAR(c.OrthographicHalfHeight(), k.halfHeight, 1e-4f) << k.w << "x" << k.h;
    // The screen's edges along its shorter side are 2.7 units from the centre.
    const bool portrait = k.w <= k.h;
    const Vec3 edge = c.ScreenToWorldPoint({portrait ? 0.0f : k.w * 0.5f, portrait ? k.h * 0.5f : 0.0f, 10});
    EXPECT_NEAR(portrait ? edge.x : edge.y, -2.7f, 1e-3f) << k.w << "x" << k.h;
  }
  c.fillTaller = true;  // taller than the reference keeps its height (sides cropped), other shapes as before
  for (const Case& k : cases) {
    Screen::SetSize(k.w, k.h);
    const bool taller = static_cast<float>(k.w) / k.h < 540.0f / 960.0f;
    EXPECT_NEAR(c.OrthographicHalfHeight(), taller ? 4.8f : k.halfHeight, 1e-4f) << k.w << "x" << k.h;
  }
  c.fillTaller = false;
  c.referenceScreen = {0, 0};  // off: the size is the half-height on every shape
  Screen::SetSize(2000, 400);
  EXPECT_FLOAT_EQ(c.OrthographicHalfHeight(), 4.8f);
  c.referenceScreen = {540, 960};
  c.targetTexture = std::make_shared<RenderTexture>(256, 256);  // a render target has its own shape
  EXPECT_NEAR(c.OrthographicHalfHeight(), 2.7f, 1e-5f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera& untagged = Make(true);
  Camera& first = Make(true);
  first.Node().SetTag("MainCamera");
  Camera& second = Make(true);
  second.Node().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), &first);
  first.SetEnabled(false);
  EXPECT_EQ(Camera::Main(), &second);
  second.Node().SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  first.SetEnabled(true);
  EXPECT_EQ(Camera::Main(), &first);
  scene.Destroy(&first.Node());
  scene.FlushDestroyed();
  EXPECT_EQ(Camera::Main(), nullptr);
  (void)untagged;
}

}  // namespace
