/*
 * Runs the decoration side of SlimeSimulation in a complete slime scene. Tests replace childData
 * through UseSets, then have the game build decorations, either all at once or as a task spread
 * over frames, and look at the lists in children and the nodes under SlimeChildren. List i belongs
 * to set i, and currentDecoIndex selects the set being worked on. The isChildCreationRunning flag
 * admits a single creation at a time and must be false again once one has finished. The fixture
 * calls Init before any sets exist, so tests add their sets afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "data/ChildElement.h"
#include "data/ChildElementData.h"
#include "data/MaterialData.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/NodeTemplate.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/input/FingerInput.h"
#include "sim/SlimeScene.h"
#include "sim/SlimeSimulation.h"
#include "tests/support/TempDir.h"

using namespace engine;
using namespace slimetoy;

namespace {

// A real slime scene on the shipped assets, surface built, no decorations yet.
class DecorationSetsTest : public ::testing::Test {
 protected:
  // Order matters: cached resources go first, then the asset folder is set, because building the
  // scene loads from it, and Init needs the built scene. Time, touches and the random seed are
  // global and are reset so that no test depends on the one before.
  void SetUp() override {
    Resources::Clear();
    Paths::SetAssetDir(testsupport::AssetDir());
    Time::Reset();
    FingerInput::Reset();
    Random::Seed(11);
    s = BuildSlimeScene(scene);
    game = s.game;
    game->Init();
  }
  void TearDown() override {
    FingerInput::Reset();
    Resources::Clear();
    Paths::SetAssetDir("");
  }

  // A stored set naming the shipped template and `materials` shipped materials.
  static ChildElementData StoredSet(int count, float height, int materials = 2) {
    ChildElementData d;
    d.childObject = "Star";
    d.childCount = count;
    d.childHeight = height;
    d.allowChild3dRotation = true;
    d.allowChildStretch = true;
    // The list exists even when materials is 0, so that case is an empty list rather than an
    // absent one.
    d.childMaterials.emplace();
    const char* names[] = {"ChildStarPink", "ChildStarMint"};
    for (int i = 0; i < materials; ++i)
      d.childMaterials->emplace_back(MaterialData(Resources::Load<Material>(std::string("Materials/") + names[i % 2]).get()));
    return d;
  }
  void UseSets(std::vector<ChildElementData> sets) {
    // Emplacing discards the previous sets, which lets a loop call this again for each round.
    game->childData.emplace();
    for (const auto& d : sets) game->childData->emplace_back(d);
  }
  // Valid only after a creation has made list i, since the optional is dereferenced unchecked.
  std::vector<ChildData>& Set(size_t i) { return (*game->children)[i]; }
  // Time and touches advance before the scene, so its components see this frame's values.
  void Frame() {
    Time::BeginFrame(1.0f / 30);
    FingerInput::Update();
    scene.Frame();
  }

  Scene scene;
  SlimeScene s;
  SlimeSimulation* game = nullptr;
  // Captures from before SetUp, so messages from building the scene land here too; the tests
  // therefore filter by text.
  LogCapture log;
};

TEST_F(DecorationSetsTest, RenderQueuesOrderByHeightMaterialAndSet) {
  struct Case {
    float height;
    int set0Material0;
  } cases[] = {{0.0f, 2840}, {1.0f, 2920}, {0.25f, 2864}, {2.15f, 3008}};  // t truncates toward zero
  for (const Case& c : cases) {
    // Both sets share one height, leaving only set and material index to separate the queues. At
    // height 0 set 0 gets 2840 and 2838, set 1 gets 2839 and 2837: a step of two per material
    // leaves room for the other set, so no two are equal.
    UseSets({StoredSet(3, c.height), StoredSet(3, c.height)});
    game->CreateAllChildObjects();
    for (int set = 0; set < 2; ++set)
      for (int i = 0; i < 2; ++i)
        EXPECT_EQ((*game->childData)[static_cast<size_t>(set)].childMaterials[static_cast<size_t>(i)]->RenderQueue(),
                  c.set0Material0 - 2 * i - set)
            << "height " << c.height << " set " << set << " material " << i;
    // Every decoration draws with one of its set's fresh instances.
    for (const ChildData& cd : Set(1)) {
      auto m = cd.go->GetComponent<MeshRenderer>()->sharedMaterial();
      const auto& mats = (*game->childData)[1].childMaterials;
      EXPECT_TRUE(m == mats[0] || m == mats[1]);
    }
  }
}

TEST_F(DecorationSetsTest, CreationSpreadOverFramesComesInTheRightPortions) {
  UseSets({StoredSet(10, 0)});
  FrameTask task = game->CreateChildObjects(5);
  std::vector<size_t> perResume;
  size_t before = 0;
  // Resume returns false on the call that finishes the task, and that call still creates
  // decorations. The last portion is therefore recorded after the loop; without it the portions
  // would add up to 9, not 10.
  while (task.Resume()) {
    perResume.push_back(Set(0).size() - before);
    before = Set(0).size();
  }
  perResume.push_back(Set(0).size() - before);
  EXPECT_EQ(perResume, (std::vector<size_t>{3, 2, 2, 2, 1}));
  EXPECT_FALSE(game->isChildCreationRunning);
}

TEST_F(DecorationSetsTest, ScheduledCreationHonoursItsFrameWaits) {
  UseSets({StoredSet(4, 0)});
  // Fewer decorations than frames: some frames create nothing (p = 0.5).
  game->StartTask(game->CreateChildObjects(8));
  // StartTask already runs the task up to its first wait, so two decorations exist before any
  // frame. The count then stays at 4 once the set is full, even though frames remain.
  std::vector<size_t> counts{Set(0).size()};
  for (int f = 0; f < 8; ++f) {
    Frame();
    counts.push_back(Set(0).size());
  }
  EXPECT_EQ(counts, (std::vector<size_t>{2, 2, 3, 3, 4, 4, 4, 4, 4}));
}

TEST_F(DecorationSetsTest, SecondCreationWhileOneRunsIsRefused) {
  UseSets({StoredSet(10, 0), StoredSet(10, 0)});
  FrameTask first = game->CreateChildObjects(5);
  first.Resume();
  ASSERT_TRUE(game->isChildCreationRunning);
  // Points the second task at another set, showing that the refusal covers the whole game and not
  // just the set in progress.
  game->currentDecoIndex = 1;
  FrameTask second = game->CreateChildObjects(0);
  EXPECT_FALSE(second.Resume());
  EXPECT_EQ(log.Count(LogLevel::Warning, "Can't run multiple child creations"), 1);
  EXPECT_EQ(game->children->size(), 1u);  // the refused task made no list
  // The flag still belongs to the first, suspended task. Had the refused one cleared it, a third
  // could start in the middle of the first.
  EXPECT_TRUE(game->isChildCreationRunning);
}

TEST_F(DecorationSetsTest, AnchorsStayInTheVisibleColumnsAndRows) {
  // The 540 x 960 view shows x in [-2.8125, 2.8125] of the 10-wide sheet:
  // columns 6.75 .. 31.25 plus the margin of two, rows all (clamped to 1 .. 39).
  for (int n : {1, 2, 3, 7, 40, 100, 1000}) {
    UseSets({StoredSet(n, 0)});
    game->CreateAllChildObjects();
    ASSERT_EQ(Set(0).size(), static_cast<size_t>(n));
    std::set<int> distinct;
    for (const ChildData& cd : Set(0)) {
      // An anchor index is column + row * xmax; with 41 points a row, 840 is column 20, row 20.
      int col = cd.v % game->xmax, row = cd.v / game->xmax;
      // Columns are 0.25 apart, so the view edges fall at columns 8.75 and 31.25. Two columns of
      // margin give 6.75 and 33.25, hence 7 to 33 in whole columns.
      EXPECT_GE(col, 7) << n;
      EXPECT_LE(col, 33) << n;
      EXPECT_GE(row, 1) << n;
      EXPECT_LE(row, 39) << n;
      EXPECT_TRUE(cd.go->Position().IsFinite());
      distinct.insert(cd.v);
    }
    // One decoration per cell of an even grid: spread out, not piled up.
    if (n <= 100) {
      // Whole-number division: 40 decorations need at least 36 different anchors, 7 need 6. At
      // 1000 the range has barely more points than decorations, so no spread is demanded.
      EXPECT_GE(distinct.size(), static_cast<size_t>(n) * 9 / 10) << n;
    }
  }
}

TEST_F(DecorationSetsTest, FewDecorationsOnATallViewSitNearTheCentre) {
  // n = 1: the cells would be wider than the view; one cell over the whole
  // visible area, and the centre cell's decoration stays near the centre (20, 20).
  for (int run = 0; run < 30; ++run) {
    // The anchor is drawn at random, so the placement is repeated to cover many draws.
    UseSets({StoredSet(1, 0)});
    game->CreateAllChildObjects();
    ASSERT_EQ(Set(0).size(), 1u);
    int col = Set(0)[0].v % game->xmax, row = Set(0)[0].v / game->xmax;
    EXPECT_GE(col, 17);
    EXPECT_LE(col, 22);
    EXPECT_GE(row, 17);
    EXPECT_LE(row, 22);
  }
}

TEST_F(DecorationSetsTest, CountsOutsideTheUsualRangeAreHandled) {
  UseSets({StoredSet(0, 0), StoredSet(-5, 0), StoredSet(20000, 0)});
  game->CreateAllChildObjects();
  // Empty sets still get a list, so the third set stays at index 2.
  ASSERT_EQ(game->children->size(), 3u);
  EXPECT_TRUE(Set(0).empty());
  EXPECT_TRUE(Set(1).empty());
  EXPECT_EQ(Set(2).size(), static_cast<size_t>(SlimeSimulation::kMaxChildCount));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Too many decorations in one set: 20000"));
  EXPECT_FALSE(game->isChildCreationRunning);
}

TEST_F(DecorationSetsTest, MissingTemplateOrMaterialsCreateNothing) {
  ChildElementData noTemplate = StoredSet(5, 0);
  noTemplate.childObject = "";
  ChildElementData noMaterials = StoredSet(5, 0, 0);
  ChildElementData nullMaterial = StoredSet(5, 0);
  // The null entry sits between two usable materials: a single one is enough to refuse the whole
  // set.
  nullMaterial.childMaterials->insert(nullMaterial.childMaterials->begin() + 1, std::nullopt);
  UseSets({noTemplate, noMaterials, nullMaterial});
  game->CreateAllChildObjects();
  EXPECT_EQ((*game->childData)[0].childObject, nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Missing child material"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "null material is not allowed in child object"), 1);
  // Only the first set (index 0) appended nothing; the others made no list at all.
  EXPECT_TRUE(!game->children || game->children->empty());
  // No node may be left behind by a refused set.
  EXPECT_EQ(game->SlimeChildren.Get()->ChildCount(), 0u);
  EXPECT_FALSE(game->isChildCreationRunning);
  // The index must return to 0 even when nothing was created.
  EXPECT_EQ(game->currentDecoIndex, 0);
}

TEST_F(DecorationSetsTest, ASetAfterOneThatMadeNoListStillFillsItsOwnSlot) {
  ChildElementData noTemplate = StoredSet(5, 0);
  noTemplate.childObject = "";
  UseSets({noTemplate, StoredSet(5, 0)});
  game->CreateAllChildObjects();
  // The first set appended no list, so the list count lags behind the set index. That is logged
  // once, and the gap is filled with an empty list.
  EXPECT_EQ(log.Count(LogLevel::Error, "Not so nice:  (children.Count-1) != currentDecoIndex "), 1);
  // children[i] stays the list of set i, so CurChildren of set 1 holds its decorations.
  ASSERT_EQ(game->children->size(), 2u);
  EXPECT_TRUE(Set(0).empty());
  EXPECT_EQ(Set(1).size(), 5u);
  game->currentDecoIndex = 1;
  // Comparing addresses proves that CurChildren hands out the stored list itself, not an equal
  // copy.
  EXPECT_EQ(&game->CurChildren(), &Set(1));
}

TEST_F(DecorationSetsTest, ClonesShareOneMeshAndLiveUnderSlimeChildren) {
  UseSets({StoredSet(50, 0), StoredSet(30, 0.5f)});
  game->CreateAllChildObjects();
  auto tmpl = Resources::Load<NodeTemplate>("Meshes/ChildObject");
  auto templateMesh = tmpl->Root().GetComponent<MeshFilter>()->mesh;
  std::set<const Mesh*> meshes;
  for (size_t set = 0; set < 2; ++set) {
    // The set's first decoration supplies the mesh that the others in the set must share.
    auto setMesh = Set(set)[0].go->GetComponent<MeshFilter>()->mesh;
    EXPECT_NE(setMesh, templateMesh);  // the template's mesh is never touched
    for (const ChildData& cd : Set(set)) {
      EXPECT_EQ(cd.go->GetComponent<MeshFilter>()->mesh, setMesh);
      EXPECT_EQ(cd.go->Parent(), game->SlimeChildren.Get());
      EXPECT_EQ(cd.go->Name(), "ChildObject (Clone)");
    }
    meshes.insert(setMesh.get());
  }
  // Sharing stops at the set: two sets, two meshes.
  EXPECT_EQ(meshes.size(), 2u);
  EXPECT_EQ(game->SlimeChildren.Get()->ChildCount(), 80u);

  // The lists empty at once, but the nodes stay in the scene until pending destruction is flushed.
  game->ClearChildren();
  EXPECT_TRUE(game->children->empty());
  scene.FlushDestroyed();
  EXPECT_EQ(game->SlimeChildren.Get()->ChildCount(), 0u);
}

TEST_F(DecorationSetsTest, DecorationsFollowTheirAnchorTrianglesUnderAFinger) {
  // Init builds the slime's sets itself (its last step).
  UseSets({StoredSet(60, 0.2f)});
  // A second Init, now with sets in place; the one in SetUp had none to build.
  game->Init();
  ASSERT_EQ(game->children->size(), 1u);
  ASSERT_EQ(Set(0).size(), 60u);
  std::vector<Vec3> start;
  for (const ChildData& cd : Set(0)) start.push_back(cd.go->Position());

  // A finger presses at the centre of the sheet and drags to the right.
  Vec3 centre = s.camera->WorldToScreenPoint({0, 0, 0});
  FingerInput::FingerDown(0, {centre.x, centre.y});
  // Each frame runs before the next move, so the first sees the press at the centre and the
  // twelfth sees the finger 88 pixels to the right. The final move to 96 is not followed by a
  // frame.
  for (int f = 0; f < 12; ++f) {
    Frame();
    FingerInput::FingerMove(0, {centre.x + 8.0f * static_cast<float>(f + 1), centre.y});
  }

  float moved = 0;
  for (size_t k = 0; k < Set(0).size(); ++k) {
    const ChildData& cd = Set(0)[k];
    // These are the positions left by the last frame. Decorations updated from the previous
    // frame's points would trail the moving sheet and miss the tolerance.
    const auto& p = game->newPos;
    Vec3 p1 = p[static_cast<size_t>(cd.v)], p2 = p[static_cast<size_t>(cd.v + cd.p2IndexDelta)],
         p3 = p[static_cast<size_t>(cd.v + cd.p3IndexDelta)];
    Vec3 expected = p1 * cd.rPart1 + p2 * cd.rPart2 + p3 * cd.rPart3;
    expected.z += cd.zdelta - 0.2f;
    EXPECT_NEAR(cd.go->Position().x, expected.x, 1e-4f);
    EXPECT_NEAR(cd.go->Position().y, expected.y, 1e-4f);
    EXPECT_NEAR(cd.go->Position().z, expected.z, 1e-4f);
    moved = std::max(moved, Vec3::Distance(cd.go->Position(), start[k]));
  }
  // Without this bound the loop above would also pass on a sheet that never moved.
  EXPECT_GT(moved, 0.05f);  // the drag carried decorations with the sheet
}

}  // namespace
