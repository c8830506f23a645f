/*
 * Checks how scene files become live scenes, and what happens when a file or a name is bad. Each
 * test writes JSON into a temporary asset folder, then goes through SceneLoader, either by
 * registering names and letting SceneManager load them or by calling LoadFile on a scene of its
 * own. The asset folder, the scene list and the ambient light are global, so the fixture sets up
 * the first two before each test and puts the light back afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/RenderSettings.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"
#include "tests/support/TempDir.h"

namespace {

using engine::SceneLoader;

class SceneLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Paths::SetAssetDir(assets.Path());
    engine::SceneManager::Reset();
  }
  void TearDown() override {
    engine::SceneManager::Reset();
    engine::Paths::SetAssetDir("");
    engine::RenderSettings::ambientLight = savedAmbient;
  }
  void WriteScene(const std::string& name, const std::string& text) {
    // Writing the same name again replaces the file, which the bad-file test relies on for its
    // cases.
    engine::files::WriteAtomic(engine::files::Join(assets.Path(), "Scenes/" + name + ".scene.json"), text);
  }
  testsupport::TempDir assets;
  // Initialised when the fixture is constructed, before a scene file can change the global light.
  engine::Rgba savedAmbient = engine::RenderSettings::ambientLight;
};

constexpr const char* kTwoRoots = R"({
  "renderSettings": {"ambientLight": [0.1, 0.2, 0.3, 1]},
  "nodes": [
    {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 4}]},
    {"name": "Sun", "active": false, "children": [{"name": "Ray"}],
     "components": [{"type": "Light", "lightType": "Directional"}]}
  ]})";

TEST_F(SceneLoaderTest, ARegisteredSceneIsBuiltFromItsFileOnEveryLoad) {
  WriteScene("Lab", kTwoRoots);
  WriteScene("Other", R"({"nodes": []})");
  EXPECT_EQ(SceneLoader::Available(), (std::vector<std::string>{"Lab", "Other"}));
  const std::string first[] = {"Other"};
  // The names passed in come first and the remaining files follow. That order gives the build
  // indices: Other is 0 and Lab is 1.
  EXPECT_EQ(SceneLoader::RegisterAll(first), (std::vector<std::string>{"Other", "Lab"}));

  // The second round shows that a reload replaces the scene: two roots again, not four.
  for (int load = 0; load < 2; ++load) {
    engine::SceneManager::LoadScene("Lab");
    engine::SceneManager::Tick();
    engine::Scene& scene = engine::SceneManager::ActiveScene();
    EXPECT_EQ(scene.Name(), "Lab");
    EXPECT_EQ(scene.BuildIndex(), 1);
    ASSERT_EQ(scene.Roots().size(), 2u) << "load " << load;
    engine::Camera* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 4);
    // Sun is inactive in the file, so the lookup passes true to find it all the same.
    engine::SceneNode* sun = scene.FindNode("Sun", true);
    ASSERT_NE(sun, nullptr);
    EXPECT_FALSE(sun->ActiveSelf());
    EXPECT_NE(sun->Find("Ray"), nullptr);
    EXPECT_EQ(sun->GetComponent<engine::Light>()->type, engine::LightType::Directional);
  }
  EXPECT_FLOAT_EQ(engine::RenderSettings::ambientLight.g, 0.2f);
}

TEST_F(SceneLoaderTest, ABadFileNamesTheProblemAndLeavesNothingBehind) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"{\"nodes\": [", "Bad.scene.json"},
      {R"({"nodes": {}})", "\"nodes\" must be a list"},
      {R"({"nodes": [], "lights": 3})", "unknown key \"lights\""},
      {R"({"nodes": [{"name": "A"}, {"name": "B", "components": [{"type": "NoSuchThing"}]}]})",
       "unknown type \"NoSuchThing\""},
      {R"({"nodes": [{"name": "A"}], "renderSettings": {"ambientLight": "grey"}})", "ambientLight"},
  };
  // Where node A is valid and a later part is not, the empty root list shows that nodes already
  // read are not left in the scene.
  for (const Case& c : cases) {
    WriteScene("Bad", c.text);
    engine::Scene scene("Bad");
    try {
      SceneLoader::LoadFile(scene, SceneLoader::PathOf("Bad"));
      // Reached only if LoadFile returns without throwing.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const engine::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Bad.scene.json"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(scene.Roots().empty()) << c.text;
  }
}

TEST_F(SceneLoaderTest, SceneNamesStayInsideTheSceneFolder) {
  // Covers the empty name, both kinds of path separator and the parent folder. PathOf throws
  // before a path is returned.
  for (const char* name : {"", "../Secrets", "a/b", "a\\b", ".."})
    EXPECT_THROW(SceneLoader::PathOf(name), engine::ArgumentError) << name;
  // Register needs the file to exist, and a failed call must not leave an entry in the build list.
  EXPECT_THROW(SceneLoader::Register("Missing"), engine::FileNotFoundError);
  EXPECT_EQ(engine::SceneManager::BuildIndexOf("Missing"), -1);
}

}  // namespace
