/*
 * Checks how a MainData record is captured from a live slime and applied to it again. The tests
 * build a record from the simulation or by hand, change one side, call Apply, and then look at the
 * simulation's parameters, lights, renderer materials and decoration sets. The resource cache, the
 * asset folder and the exception switch are static and shared by the tests, so the fixture resets
 * them before and after each one. The switch decides whether a missing asset is logged as a
 * warning or ends Apply with an exception.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ChildElement.h"
#include "data/MainData.h"
#include "data/RecordMembers.h"
#include "data/MissingMaterialElementException.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/NodeTemplate.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "sim/SlimeScene.h"
#include "sim/SlimeSimulation.h"
#include "tests/support/TempDir.h"

using namespace engine;
using namespace slimetoy;

namespace {

// A real slime on the shipped assets, with the three lights the records use.
class MainDataApplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Resources::Clear();
    Paths::SetAssetDir(testsupport::AssetDir());
    MissingMaterialElementException::isEnabled = false;
    // A fixed seed makes random choices repeat from run to run.
    Random::Seed(3);
    s = BuildSlimeScene(scene);
    game = s.game;
    game->DirectionalLight = s.light;
    // LightsTakeTheDirectionalSetUp expects exactly this position, rotation, intensity and colour
    // in the captured record, so change both together.
    s.light->Node().SetLocalPosition({-2, 3, -6});
    s.light->Node().SetLocalRotation(Quat::Euler(40, -20, 0));
    s.light->intensity = 1.2f;
    s.light->color = {1, 0.95f, 0.9f, 1};
    game->PointLight = &AddLight("PointLight", LightType::Point, {0, 0, -3}, 0.8f);
    game->childLight = &AddLight("ChildLight", LightType::Directional, {1, 1, -1}, 0.6f);
    game->Init();
  }
  void TearDown() override {
    MissingMaterialElementException::isEnabled = false;
    Resources::Clear();
    Paths::SetAssetDir("");
  }
  // The scene's node holds the light; the returned reference is usable only as long as the
  // fixture's scene exists.
  Light& AddLight(const char* name, LightType type, Vec3 pos, float intensity) {
    SceneNode& n = scene.CreateNode(name);
    n.SetLocalPosition(pos);
    Light& l = n.AddComponent<Light>();
    l.type = type;
    l.intensity = intensity;
    return l;
  }
  // A decoration set as a file would hold it. Only the count varies, which lets a test recognise a
  // set by its number.
  static ChildElementData StoredSet(int count) {
    ChildElementData d;
    d.decoName = "Stars";
    d.childObject = "Star (Clone)";
    d.childCount = count;
    d.childScale = 0.5f;
    d.childHeight = 0.3f;
    d.allowChildStretch = true;
    // The list is optional and has to exist before anything can be appended to it.
    d.childMaterials.emplace();
    d.childMaterials->emplace_back(MaterialData(Resources::Load<Material>("Materials/ChildStarPink").get()));
    d.childMaterials->emplace_back(MaterialData(Resources::Load<Material>("Materials/ChildStarMint").get()));
    return d;
  }
  MeshRenderer& Renderer() { return *game->Node().GetComponent<MeshRenderer>(); }

  Scene scene;
  SlimeScene s;
  SlimeSimulation* game = nullptr;
  // Created with the fixture, so it also holds what SetUp logs.
  LogCapture log;
};

TEST_F(MainDataApplyTest, CaptureThenApplyKeepsEveryParameter) {
  // The two rows differ in every column, and each flag is seen both on and off.
  struct Params {
    float velocityDecay, stretchFactor, physicsSpeed, decay;
    FlipProtectionLevel flip;
    bool swipe, sticky;
  } table[] = {
      {0.02f, 0.3f, 0.8f, 0.5f, FlipProtectionLevel::Med, false, true},
      {0.05f, 0.6f, 1.4f, 0.9f, FlipProtectionLevel::High, true, false},
  };
  // The slime wears a shipped material, so its capture names an asset.
  Renderer().SetSharedMaterial(std::make_shared<Material>(*Resources::Load<Material>("Materials/Slime1")));
  for (const Params& p : table) {
    game->parameters.velocityDecay = p.velocityDecay;
    game->parameters.stretchFactor = p.stretchFactor;
    game->parameters.physicsSpeed = p.physicsSpeed;
    game->parameters.tightnessFactor = 1.1f;
    game->parameters.materialStickiness = 0.3f;
    game->parameters.pokeEffect = 0.4f;
    game->parameters.relativeMovementConstraint = 0.25f;
    game->parameters.fingerPressStrength = 0.6f;
    game->parameters.fingerRadius = 1.3f;
    game->parameters.fingerStrength = 2.0f;
    game->parameters.isFixedDuringSwipe = p.swipe;
    game->parameters.isStickyBubble = p.sticky;
    game->parameters.bubbleFrequency = 0.1f;
    game->parameters.movementSoundDecayDuration = p.decay;
    game->parameters.refractionLevel = 0.2f;
    game->parameters.flipProtectionLevel = p.flip;
    game->parameters.specialEffect = SpecialEffect::LightRotate;
    game->parameters.ambientLightColor = {0.3f, 0.2f, 0.1f, 1};
    game->parameters.overrideTextureHue = true;
    game->parameters.textureOverrideColor = {0.5f, 0.1f, 0.9f, 1};
    game->parameters.applyInitialForces = true;

    MainData captured(*game);
    EXPECT_EQ(captured.textureHue, 0.0f);
    // The flag stays false in a capture even though lightData is filled, so it does not tell
    // whether a light was stored.
    EXPECT_FALSE(captured.hasLightData);
    captured.Apply(*game);
    // Capturing once more must give an equal record, which covers the members not checked one by
    // one below.
    EXPECT_EQ(MainData(*game), captured);
    EXPECT_EQ(game->parameters.velocityDecay, p.velocityDecay);
    EXPECT_EQ(game->parameters.movementSoundDecayDuration, p.decay);
    EXPECT_EQ(game->parameters.flipProtectionLevel, p.flip);
    EXPECT_TRUE(game->parameters.applyInitialForces);
    EXPECT_EQ(game->parameters.textureOverrideColor, Rgba(0.5f, 0.1f, 0.9f, 1));
  }
}

// A value of each parameter type other than the start value (the i-th parameter).
float Other(float start, int i) { return start + 0.25f + 0.01f * static_cast<float>(i); }
// The overload is chosen by the parameter's type, so a parameter of a further type needs its own
// here.
bool Other(bool start, int) { return !start; }
// The index goes into the red channel, 0.03 for the fourth parameter, so two colours that were
// swapped on the way would be noticed.
Rgba Other(Rgba, int i) { return {0.01f * static_cast<float>(i), 0.5f, 0.25f, 1}; }
// This and the next overload ignore the start value, so they help only while the defaults are
// something else.
FlipProtectionLevel Other(FlipProtectionLevel, int) { return FlipProtectionLevel::High; }
SpecialEffect Other(SpecialEffect, int) { return SpecialEffect::LightRotate; }

TEST_F(MainDataApplyTest, EveryParameterOfTheTableTravelsThroughTheRecord) {
  int i = 0;
  slimetoy::ForEachParameter([&](std::string_view, auto member) {
    // The index counts through the table and is compared with the table's size at the end.
    game->parameters.*member = Other(slimetoy::SlimeParameters{}.*member, i++);
  });
  const slimetoy::SlimeParameters set = game->parameters;
  const MainData captured(*game);
  // Back to the defaults, so each parameter that Apply fails to restore differs from the copy in
  // set.
  game->parameters = {};
  captured.Apply(*game);
  slimetoy::ForEachParameter([&](std::string_view name, auto member) {
    // Compared one at a time first, so a failure names the parameter; the comparison of the whole
    // structs follows.
    EXPECT_TRUE(game->parameters.*member == set.*member) << name;
  });
  EXPECT_EQ(game->parameters, set);
  // The number of parameters in the table, to be raised along with it.
  EXPECT_EQ(i, 21);
}

// Every record member carries the parameter of its name or is one of the
// record's own; a member spelt otherwise than its parameter is named.
TEST_F(MainDataApplyTest, ARecordMemberThatNamesNoParameterIsNamed) {
  std::vector<std::string_view> members;
  const MainData record;
  slimetoy::ForEachMember(record, [&](const char* name, const auto&) { members.emplace_back(name); });
  // A guard on the size of the record: adding or removing a member has to change this number too.
  EXPECT_EQ(members.size(), 39u);
  EXPECT_EQ(MainData::MembersNamingNoParameter(members), std::vector<std::string>{});

  // A lost letter, a wrong capital and a dropped prefix: names are matched exactly and with regard
  // to case.
  for (std::string_view misspelt : {"fingerPresStrength", "PhysicsSpeed", "stickyBubble"}) {
    std::vector<std::string_view> withTypo = members;
    withTypo.push_back(misspelt);
    EXPECT_EQ(MainData::MembersNamingNoParameter(withTypo), std::vector<std::string>{std::string(misspelt)});
  }
}

// A file that lacks this member decodes to 0, as the interop tests show, and Apply puts 0.8 in its
// place.
TEST_F(MainDataApplyTest, ZeroDecayBecomesTheUsualRate) {
  MainData d(*game);
  d.movementSoundDecayDuration = 0;
  d.Apply(*game);
  EXPECT_FLOAT_EQ(game->parameters.movementSoundDecayDuration, 0.8f);
}

TEST_F(MainDataApplyTest, LightsTakeTheDirectionalSetUp) {
  MainData d(*game);
  ASSERT_TRUE(d.lightData.has_value());
  EXPECT_EQ(d.lightData->lightType, LightKind::Directional);
  s.light->intensity = 0.1f;  // changed after the capture
  d.Apply(*game);
  EXPECT_FLOAT_EQ(s.light->intensity, 1.2f);
  EXPECT_EQ(s.light->Node().LocalPosition(), Vec3(-2, 3, -6));
  EXPECT_EQ(s.light->Node().LocalRotation(), Quat::Euler(40, -20, 0));
  // The point light takes colour, position, rotation; its intensity adapted:
  // max(0.5, 1.2 * min(|(-2, 3, -6)|, 0.1) * 0.25) = 0.5.
  Light& point = *game->PointLight;
  EXPECT_EQ(point.color, Rgba(1, 0.95f, 0.9f, 1));
  EXPECT_EQ(point.Node().LocalPosition(), Vec3(-2, 3, -6));
  // The position's length is 7, cut to 0.1, so the product is 0.03 and the lower bound of 0.5
  // takes over.
  EXPECT_FLOAT_EQ(point.intensity, 0.5f);
  // The child light started at 0.6 and takes the directional intensity unadapted.
  EXPECT_FLOAT_EQ(game->childLight->intensity, 1.2f);

  // Without a light record all three stay as they are.
  MainData none(*game);
  none.lightData.reset();
  // Values that differ from the directional light's, so a write by Apply would show.
  point.intensity = 0.77f;
  point.Node().SetLocalPosition({5, 5, 5});
  none.Apply(*game);
  EXPECT_FLOAT_EQ(point.intensity, 0.77f);
  EXPECT_EQ(point.Node().LocalPosition(), Vec3(5, 5, 5));
}

TEST_F(MainDataApplyTest, MaterialListFollowsTheRecord) {
  MainData d(*game);
  MaterialData slime;
  slime.name = "Slime1";
  slime.color = {1, 1, 1, 1};
  slime.mainTx = "Slime1";
  slime.normalTx = "Slime1_Normal";
  d.slimeMat1 = slime;
  d.slimeMat2.reset();
  d.Apply(*game);
  // Without a second material the list has one entry, not two with an empty one.
  ASSERT_EQ(Renderer().materials.size(), 1u);
  ASSERT_NE(Renderer().materials[0], nullptr);
  EXPECT_EQ(Renderer().materials[0]->MainTexture()->name, "Slime1");
  // The name alone would not show that the picture was loaded; its width does.
  EXPECT_EQ(Renderer().materials[0]->MainTexture()->Width(), 256);

  MaterialData second;
  second.name = "ChildStarMint";
  d.slimeMat2 = second;
  d.Apply(*game);
  ASSERT_EQ(Renderer().materials.size(), 2u);
  EXPECT_EQ(Renderer().materials[0]->name, "Slime1");
  EXPECT_EQ(Renderer().materials[1]->name, "ChildStarMint");
  // The capture of the live slime sees both, the first as the renderer's instance.
  MainData back(*game);
  EXPECT_EQ(back.slimeMat1->name, "Slime1");
  ASSERT_TRUE(back.slimeMat2.has_value());
  EXPECT_EQ(back.slimeMat2->name, "ChildStarMint");
}

TEST_F(MainDataApplyTest, DecorationSetsRoundTripAndRebuild) {
  MainData d(*game);
  ASSERT_TRUE(d.decoData.has_value());
  EXPECT_TRUE(d.decoData->empty());
  d.decoData->emplace_back(StoredSet(12));
  // An empty object name stands for a set without a template, which Apply turns into a null
  // childObject.
  ChildElementData none;
  none.childObject = "";
  d.decoData->emplace_back(none);
  // 12 comes from the stored set and 1000 from the other one, whose childCount is left at its
  // start value. A set counts even if it names no object.
  EXPECT_EQ(d.ChildCount(), 1012);
  d.Apply(*game);

  ASSERT_EQ(game->childData->size(), 2u);
  const ChildElement& set = (*game->childData)[0];
  ASSERT_NE(set.childObject, nullptr);
  EXPECT_EQ(set.childObject->Name(), "ChildObject");  // every set uses the one template
  EXPECT_EQ(set.childScale, 0.5f);
  EXPECT_EQ(set.decoName, "Stars");
  EXPECT_EQ((*game->childData)[1].childObject, nullptr);
  // Init built the sets; the one without a template ends before making a list.
  ASSERT_EQ(game->children->size(), 1u);
  EXPECT_EQ((*game->children)[0].size(), 12u);

  MainData back(*game);
  ASSERT_EQ(back.decoData->size(), 2u);
  const ChildElementData& stored = *(*back.decoData)[0];
  // The name is now that of the template in use; the stored "Star (Clone)" does not come back.
  EXPECT_EQ(stored.childObject, "ChildObject");
  EXPECT_EQ(stored.childCount, 12);
  EXPECT_EQ(stored.childHeight, 0.3f);
  EXPECT_TRUE(stored.allowChildStretch);
  ASSERT_TRUE(stored.childMaterials.has_value());
  ASSERT_EQ(stored.childMaterials->size(), 2u);
  EXPECT_EQ((*stored.childMaterials)[0]->name, "ChildStarPink");  // instance names cleaned
  EXPECT_EQ((*back.decoData)[1]->childObject, "");
  EXPECT_FALSE((*back.decoData)[1]->childMaterials.has_value());

  // A record without decoration sets clears them.
  game->currentDecoIndex = 1;
  MainData bare(*game);
  bare.decoData.reset();
  bare.Apply(*game);
  EXPECT_TRUE(game->childData->empty());
  EXPECT_EQ(game->currentDecoIndex, 0);
  EXPECT_TRUE(game->children->empty());
}

TEST_F(MainDataApplyTest, ApplyChildrenTempReplacesOrAppends) {
  MainData three;
  three.decoData.emplace();
  // The counts 1, 2 and 3 tell the sets apart later on.
  for (int i = 0; i < 3; ++i) three.decoData->emplace_back(StoredSet(i + 1));
  MainData temp;
  temp.decoData.emplace();
  temp.decoData->emplace_back(StoredSet(42));

  // True replaces the slime's current sets with those of the record.
  three.ApplyChildren(*game, true);
  game->currentDecoIndex = 2;
  temp.ApplyChildrenTemp(*game);
  // Index 2 lies within the three sets, so the temporary set takes that place and the number stays
  // at 3.
  ASSERT_EQ(game->childData->size(), 3u);
  EXPECT_EQ((*game->childData)[2].childCount, 42);
  EXPECT_EQ((*game->childData)[1].childCount, 2);

  // Two sets are left, which puts index 2 just past the end: the temporary set is appended and
  // there are three again.
  three.decoData->pop_back();
  three.ApplyChildren(*game, true);
  game->currentDecoIndex = 2;
  temp.ApplyChildrenTemp(*game);
  ASSERT_EQ(game->childData->size(), 3u);
  EXPECT_EQ((*game->childData)[2].childCount, 42);

  // Without reset the sets are appended to the current ones.
  three.ApplyChildren(*game, false);
  // The three present sets plus the two of the record.
  EXPECT_EQ(game->childData->size(), 5u);
}

TEST_F(MainDataApplyTest, MissingAssetsWarnFromFilesAndRaiseForShareStrings) {
  testsupport::TempDir empty;
  // Materials loaded in SetUp could otherwise still be found in the cache, although the new asset
  // folder is empty.
  Resources::Clear();
  Paths::SetAssetDir(empty.Path());
  MainData d(*game);
  MaterialData gone;
  gone.name = "Gone";
  d.slimeMat1 = gone;
  ChildElementData set;
  set.childObject = "Sparkle";
  d.decoData->clear();
  d.decoData->emplace_back(set);
  d.velocityDecay = 0.033f;

  d.Apply(*game);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Missing Material: Gone"));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Unable to load material: Materials/Gone"));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Missing Child Object: Sparkle"));
  ASSERT_EQ(Renderer().materials.size(), 1u);
  // The missing material keeps its place in the list as a null entry.
  EXPECT_EQ(Renderer().materials[0], nullptr);
  EXPECT_EQ((*game->childData)[0].childObject, nullptr);
  EXPECT_EQ(game->parameters.velocityDecay, 0.033f);

  MissingMaterialElementException::isEnabled = true;
  d.velocityDecay = 0.044f;
  EXPECT_THROW(d.Apply(*game), MissingMaterialElementException);
  EXPECT_EQ(game->parameters.velocityDecay, 0.044f);  // what came before the failing step stays applied
  // Materials are applied before decoration sets, so the bad material has to go before Apply can
  // reach the missing child object.
  d.slimeMat1.reset();
  try {
    d.Apply(*game);
    FAIL() << "no exception";
  } catch (const MissingMaterialElementException& e) {
    EXPECT_STREQ(e.what(), "Missing Child Object: Sparkle");
  }
}

}  // namespace
