// The step against a second, plain reading of its rules (the C reference the
// simulation benchmark times it against): fast and slow fingers, several at
// once, lifting with kicks, each fold protection level, refraction on,
// standing bubbles popped; positions, velocities, pins, normals and texture
// coordinates equal bit for bit after every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstring>

#include "bench/reference/SlimeStepReference.h"
#include "engine/gfx/Mesh.h"
#include "tests/sim/SimTestScene.h"

namespace {

using simtest::SimScene;
using slimetoy::FlipProtectionLevel;

// What differs first between the step and the reference, or "".
// (Texture coordinates only while refraction is on: off, the mesh keeps its grid.)
std::string Difference(const slimetoy::SlimeSimulation& g, const RefSlime& r, bool refraction) {
  const size_t n = g.vecData.size();
  auto same = [](const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; };
  if (!same(g.newPos.data(), r.newPos, n * sizeof(RefVec3))) return "newPos";
  if (!same(g.prevPos.data(), r.prevPos, n * sizeof(RefVec3))) return "prevPos";
  for (size_t k = 0; k < n; ++k) {
    const slimetoy::VectorData& v = g.vecData[k];
    if (!same(&v.velocity, &r.velocity[k], sizeof(RefVec3))) return "velocity of " + std::to_string(k);
    if (v.isCurrentlyFixed != (r.isCurrentlyFixed[k] != 0)) return "isCurrentlyFixed of " + std::to_string(k);
    if (v.isLastFixed != (r.isLastFixed[k] != 0)) return "isLastFixed of " + std::to_string(k);
    if (v.isBubble != (r.isBubble[k] != 0)) return "isBubble of " + std::to_string(k);
  }
  if (!same(g.mesh->Normals().data(), r.normals, n * sizeof(RefVec3))) return "normals";
  if (refraction && !same(g.mesh->UVs().data(), r.uvs, n * 2 * sizeof(float))) return "uvs";
  return "";
}

struct Scenario {
  const char* what;
  FlipProtectionLevel level;
  float refraction;
  int fingers;  // moving together, spread over the sheet
  float speed;  // local units per frame at the widest swing
  bool bubbles;
};

TEST(ReferenceStep, StepEqualsThePlainRulesBitForBit) {
  const std::vector<Scenario> scenarios = {
      {"fast finger, Med, refraction", FlipProtectionLevel::Med, 0.5f, 1, 2.0f, false},
      {"fast finger, None", FlipProtectionLevel::None, 0, 1, 2.0f, false},
      {"fast finger, Low", FlipProtectionLevel::Low, 0, 1, 1.7f, false},
      {"fast finger, High, refraction", FlipProtectionLevel::High, -0.4f, 1, 2.0f, false},
      {"slow finger, Med", FlipProtectionLevel::Med, 0.5f, 1, 0.3f, false},
      {"eight fingers, Med, refraction", FlipProtectionLevel::Med, 0.5f, 8, 2.0f, false},
      {"three fingers over standing bubbles", FlipProtectionLevel::Med, 0.5f, 3, 1.2f, true},
  };
  for (const Scenario& sc : scenarios) {
    SCOPED_TRACE(sc.what);
    SimScene t;
    slimetoy::SlimeSimulation& g = t.sim();
    g.parameters.flipProtectionLevel = sc.level;
    g.parameters.refractionLevel = sc.refraction;
    g.parameters.materialStickiness = 0.4f;  // lifting kicks
    g.parameters.pokeEffect = 0.3f;
    if (sc.bubbles) {
      g.parameters.bubbleFrequency = 1;
      g.parameters.isStickyBubble = true;
    }
    g.Init();
    int standingBefore = 0;
    if (sc.bubbles) {
      t.Frames(200);  // bubbles rise and stand; the reference makes none
      g.parameters.bubbleFrequency = 0;
      for (const auto& v : g.vecData) standingBefore += v.childBubbles.has_value();
      ASSERT_GT(standingBefore, 0);
    }
    // The fingers start on a ring around the centre and swing side to side;
    // every 7th frame they lift and go down again.
    auto at = [&](int f, int frame) {
      const float a = 6.2831853f * static_cast<float>(f) / static_cast<float>(sc.fingers);
      const float r = sc.fingers == 1 ? 0.0f : 2.5f;
      const float swing = 0.5f * sc.speed * std::sin(static_cast<float>(frame) * 1.3f);
      return std::pair{r * std::cos(a) + swing, r * std::sin(a) + 0.3f * swing};
    };
    slimeref::Reference ref(g);
    int checked = 0;
    for (int frame = 0; frame < 40; ++frame) {
      for (int f = 0; f < sc.fingers; ++f) {
        const auto [x, y] = at(f, frame);
        if (frame % 7 == 0) t.Down(f, x, y);
        else if (frame % 7 == 6) t.Up(f);
        else t.Move(f, x, y);
      }
      engine::Time::BeginFrame(1.0f / 30.0f);
      engine::FingerInput::Update();
      const std::vector<RefFinger> fingers = slimeref::Reference::Fingers(g);
      g.OnUpdate();
      ref.Step(fingers);
      const std::string diff = Difference(g, ref.State(), sc.refraction != 0);
      ASSERT_EQ(diff, "") << "frame " << frame;
      ++checked;
    }
    EXPECT_EQ(checked, 40);
    if (sc.bubbles) {
      int standing = 0;
      for (const auto& v : g.vecData) standing += v.childBubbles.has_value();
      EXPECT_LT(standing, standingBefore) << "the fingers popped bubbles";
    }
  }
}

}  // namespace

// A standing bubble that only a fast finger's last sub-step reaches: its
// centre pops then, and keeps the place the sub-steps before gave it.
TEST(ReferenceStep, BubblePoppedByTheLastSubStep) {
  SimScene t;
  slimetoy::SlimeSimulation& g = t.sim();
  g.parameters.fingerRadius = 0.5f;  // reach 0.7: a sub-step point reaches only its own neighbourhood
  g.Init();
  t.Frames(3);
  // A sticky bubble at column 24 (x = 1), row 20, as CreateBubbleEffect leaves one.
  const int c = g.vi(24, 20), w = g.xmax;
  const std::array<int, 8> ring{c + 1, c - 1, c + w, c - w, c + w + 1, c + w - 1, c - w + 1, c - w - 1};
  auto& centre = g.vecData[static_cast<size_t>(c)];
  centre.childBubbles = ring;
  centre.isBubble = centre.isCurrentlyFixed = true;
  for (int k : ring) g.vecData[static_cast<size_t>(k)].isBubble = g.vecData[static_cast<size_t>(k)].isCurrentlyFixed = true;
  g.newPos[static_cast<size_t>(c)].z = -3;
  t.Down(0, -3, 0);
  t.Frame();
  ASSERT_TRUE(centre.childBubbles.has_value());
  // Sub-step points at x = -3, -2, -1, 0, 1: only the last is on the bubble.
  t.Move(0, 2, 0);
  slimeref::Reference ref(g);
  engine::Time::BeginFrame(1.0f / 30.0f);
  engine::FingerInput::Update();
  const std::vector<RefFinger> fingers = slimeref::Reference::Fingers(g);
  ASSERT_EQ(fingers.size(), 1u);
  g.OnUpdate();
  ref.Step(fingers);
  EXPECT_FALSE(centre.childBubbles.has_value()) << "popped";
  EXPECT_EQ(Difference(g, ref.State(), false), "");
}
