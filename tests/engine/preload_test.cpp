// [Preload][SceneManager] Reading a scene's files ahead on a worker, and the
// loaders taking what it decoded.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Preload.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/TexturePreload.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// A scene file naming a material, which names a texture (and a broken one).
class PreloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneManager::Reset();
    Resources::Clear();
    // Paths handed out in earlier tests must not satisfy the checks on Taken().
    Preload::ForgetTaken();
    Time::Reset();
    Paths::SetAssetDir(dir.Path());
    RegisterTexturePreload();
    Texture2D t(8, 4, false);
    // One marked pixel in a lossless format lets a later test prove that the decoded image is this
    // one.
    t.SetPixel(1, 2, {1, 0, 0, 1});
    files::WriteAtomic(dir.File("Textures/Dots.png"), ImageCodec::EncodePng(t));
    // Begins like a PNG but cannot be decoded, so the worker has nothing to keep for it.
    files::WriteAtomic(dir.File("Textures/Broken.png"), std::string("\x89PNG not really"));
    files::WriteAtomic(dir.File("Materials/Dotted.mat.json"),
                       std::string(R"({"shader": "Standard", "textures": {"_MainTex": "Textures/Dots"}})"));
    files::WriteAtomic(dir.File("Materials/Bad.mat.json"),
                       std::string(R"({"shader": "Standard", "textures": {"_MainTex": "Textures/Broken"}})"));
    // Thing names both materials. The tag on Nothing only looks like an asset path, and no such
    // file exists. The last entry pulls in a node file and gives it a name of its own, "Shelf"
    // instead of the file's "Part".
    files::WriteAtomic(dir.File("Scenes/Lab.scene.json"), std::string(R"({"nodes": [
      {"name": "Thing", "components": [{"type": "MeshFilter"},
                                       {"type": "MeshRenderer", "materials": ["Materials/Dotted", "Materials/Bad"]}]},
      {"name": "Nothing", "tag": "Materials/Missing"},
      {"include": "Scenes/Parts/Shelf", "name": "Shelf"}]})"));
    files::WriteAtomic(dir.File("Scenes/Parts/Shelf.node.json"), std::string(R"({"name": "Part", "components": [
      {"type": "MeshFilter"}, {"type": "MeshRenderer", "materials": ["Materials/Dotted"]}]})"));
    SceneLoader::Register("Lab");
  }
  void TearDown() override {
    SceneManager::Reset();
    // The wait count is static, so the value 3 set by the headless test would otherwise carry over
    // into later tests.
    SceneManager::SetPreloadWaitTicks(-1);
    Resources::Clear();
    Paths::SetAssetDir("");
  }
  // One frame in the order the manager expects: the active scene runs first, then Tick advances
  // the load and may switch scenes.
  void Tick() {
    Time::BeginFrame(1.0f / 30);
    SceneManager::ActiveScene().Frame();
    SceneManager::Tick();
  }
  testsupport::TempDir dir;
};

TEST_F(PreloadTest, ABackgroundLoadReadsWhatTheSceneNamesAndTheLoadersTakeIt) {
  std::shared_ptr<SceneLoad> load = SceneManager::LoadSceneAsync("Lab");
  // Must be set before the first tick, or the load could run through to the switch inside the
  // loop.
  load->allowSceneActivation = false;
  std::vector<float> progress;
  LogCapture log;
  // Progress rests at 0.9 while activation is withheld. The bound of 2000 rounds, each sleeping at
  // least 1 ms, turns a stuck worker into a failure instead of a hang.
  for (int i = 0; i < 2000 && load->progress() < 0.9f; ++i) {
    Tick();
    progress.push_back(load->progress());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(load->progress(), 0.9f) << "the scene was never built";
  // Equal neighbours pass, so progress may stand still but not drop.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << "progress fell back";
  EXPECT_EQ(SceneManager::ActiveScene().Name(), "") << "held back until activation is allowed";

  // The scene file, the node file it includes, both materials and the good
  // texture came from the worker; the broken texture was not kept, so its
  // loader read it and said why.
  std::vector<std::string> taken = Preload::Taken();
  for (const char* file : {"Scenes/Lab.scene.json", "Scenes/Parts/Shelf.node.json", "Materials/Dotted.mat.json",
                           "Materials/Bad.mat.json", "Textures/Dots.png"})
    EXPECT_TRUE(Contains(taken, dir.File(file))) << file;
  EXPECT_FALSE(Contains(taken, dir.File("Textures/Broken.png")));
  EXPECT_TRUE(log.Has(LogLevel::Error, "Unable to load asset " + dir.File("Textures/Broken.png")));

  load->allowSceneActivation = true;
  // A single tick is enough, because the scene was already built and only waited for permission.
  Tick();
  ASSERT_TRUE(load->isDone());
  SceneNode* thing = SceneManager::ActiveScene().FindNode("Thing");
  ASSERT_NE(thing, nullptr);
  // Index 0 is Dotted, following the order in the scene file; index 1 is the material with the
  // broken texture.
  auto tex = thing->GetComponent<MeshRenderer>()->materials[0]->MainTexture();
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->Width(), 8);
  EXPECT_EQ(tex->name, "Dots");
  EXPECT_TRUE(tex->HasMipmaps()) << "decoded as the resource store decodes";
  EXPECT_EQ(tex->GetPixel(1, 2).r, 1.0f);
  ASSERT_NE(SceneManager::ActiveScene().FindNode("Shelf"), nullptr) << "the included node, with its entry's name";
  EXPECT_EQ(Preload::Size(), 0u) << "each entry is given out once";
}

// What the main loop's pacing asks: a scene change's steps on the main
// thread come back to back, and the wait between frames ends when the worker
// reading ahead is done.
TEST_F(PreloadTest, AFinishingLoadNeedsFramesAndItsWorkerEndsTheWait) {
  EXPECT_FALSE(SceneManager::LoadNeedsFrames());
  std::shared_ptr<SceneLoad> load = SceneManager::LoadSceneAsync("Lab");
  load->allowSceneActivation = false;
  EXPECT_TRUE(SceneManager::LoadNeedsFrames()) << "to start";
  Tick();  // starts the worker
  const auto start = std::chrono::steady_clock::now();
  SceneManager::SleepUntil(start + std::chrono::seconds(20));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "woken by the worker";
  EXPECT_TRUE(SceneManager::LoadNeedsFrames()) << "read: to build";
  Tick();
  ASSERT_EQ(load->progress(), 0.9f);
  EXPECT_TRUE(SceneManager::LoadNeedsFrames()) << "built: to activate once allowed";
  load->allowSceneActivation = true;
  Tick();
  ASSERT_TRUE(load->isDone());
  EXPECT_TRUE(SceneManager::LoadNeedsFrames()) << "the new scene's first frame";
  Tick();
  EXPECT_FALSE(SceneManager::LoadNeedsFrames());
  SceneManager::LoadScene("Lab");
  EXPECT_TRUE(SceneManager::LoadNeedsFrames()) << "a plain scene change at the next Tick";
}

// Images read ahead are decoded only once the resource store takes them: one
// nobody takes is never decoded, a taken one shows its pixels, and one whose
// data is damaged after a good header is reported when its pixels are needed.
TEST_F(PreloadTest, ImagesAreDecodedOnlyWhenTaken) {
  Texture2D t(8, 4, false);
  t.SetPixel(1, 2, {1, 0, 0, 1});
  const std::vector<uint8_t> png = ImageCodec::EncodePng(t);
  files::WriteAtomic(dir.File("Textures/Unused.png"), std::string(png.begin(), png.end()));
  std::string damaged(png.begin(), png.end());
  const size_t idat = damaged.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  for (size_t k = idat + 6; k < idat + 12; ++k) damaged[k] = static_cast<char>(damaged[k] ^ 0x5A);  // the data, not its length
  files::WriteAtomic(dir.File("Textures/Cut.png"), damaged);
  auto job = Preload::Start({dir.File("Textures/Dots.png"), dir.File("Textures/Unused.png"), dir.File("Textures/Cut.png")});
  job->Wait();
  auto unused = Preload::Take<Texture2D>(dir.File("Textures/Unused.png"));
  ASSERT_NE(unused, nullptr);
  EXPECT_TRUE(unused->IsDecodePending()) << "the worker only read its header";
  EXPECT_EQ(unused->Width(), 8);
  auto dots = Resources::Load<Texture2D>("Textures/Dots");
  ASSERT_NE(dots, nullptr);
  EXPECT_EQ(dots->GetPixel(1, 2).r, 1.0f);
  LogCapture log;
  auto cut = Resources::Load<Texture2D>("Textures/Cut");
  ASSERT_NE(cut, nullptr) << "its header is good";
  EXPECT_EQ(cut->GetPixel(1, 2), (Rgba{0, 0, 0, 0}));
  EXPECT_TRUE(log.Has(LogLevel::Error, "Unable to load asset " + dir.File("Textures/Cut.png")));
}

TEST_F(PreloadTest, AFileChangedAfterItWasReadIsNotGivenOut) {
  // Only the material is asked for. The worker finds the texture by reading it, so Files() lists
  // the material first and then the texture.
  auto job = Preload::Start({dir.File("Materials/Dotted.mat.json")});
  job->Wait();
  EXPECT_EQ(job->Progress(), 1.0f);
  EXPECT_EQ(job->Files(), (std::vector<std::string>{dir.File("Materials/Dotted.mat.json"), dir.File("Textures/Dots.png")}));
  // Twice the width of the 8 pixel original, so the width alone tells which version a load
  // returned.
  Texture2D bigger(16, 4, false);
  files::WriteAtomic(dir.File("Textures/Dots.png"), ImageCodec::EncodePng(bigger));
  EXPECT_EQ(Preload::Take<Texture2D>(dir.File("Textures/Dots.png")), nullptr);
  EXPECT_EQ(Resources::Load<Texture2D>("Textures/Dots")->Width(), 16) << "the loader reads the new file";
  // Staleness is judged per file: rewriting the texture leaves the decoded material usable.
  EXPECT_NE(Preload::Take<nlohmann::json>(dir.File("Materials/Dotted.mat.json")), nullptr);
  EXPECT_EQ(Preload::Take<nlohmann::json>(dir.File("Materials/Dotted.mat.json")), nullptr) << "taken once";
}

TEST_F(PreloadTest, HeadlessTheSwitchComesInTheSameFrameEveryRun) {
  // The scene is built at the worker's third tick, waiting for it if need
  // be: the frame of each step is fixed however fast the worker is.
  SceneManager::SetPreloadWaitTicks(3);
  std::shared_ptr<SceneLoad> load = SceneManager::LoadSceneAsync("Lab");
  // With a wait of 3, tick 1 starts the worker, ticks 2 to 4 are its three ticks and the fourth
  // builds; tick 5 activates.
  Tick();  // starts the worker
  Tick();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // long done by now
  Tick();
  // The worker has had ample time to finish, yet the build must not come early, or the frame would
  // depend on its speed.
  EXPECT_LT(load->progress(), 0.9f);
  Tick();  // builds
  EXPECT_EQ(load->progress(), 0.9f);
  Tick();  // activates
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(SceneManager::ActiveScene().Name(), "Lab");
}

}  // namespace
