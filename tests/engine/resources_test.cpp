/*
 * Exercises the asset store end to end: a path goes to Resources::Load, the matching file is read,
 * and the test checks the object that comes back and what was logged. One fixture reads the assets
 * shipped with the program, the other writes small files into a temporary folder first, so each
 * test there states its own input. Expected failures show up as null plus a log entry, and the log
 * capture is how tests tell a quiet miss from a rejected path or a broken file. Further tests
 * cover sharing, cloning into scenes, unloading and the component registry, which is one instance
 * shared by the whole process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/NodeTemplate.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Texture2D.h"
#include "tests/support/AssetFolder.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

using testsupport::AssetFolder;

class ShippedAssetsTest : public ::testing::Test {
 protected:
  AssetFolder folder{testsupport::AssetDir()};
};

// Members are built in declaration order and destroyed in reverse, so dir must stay above folder,
// whose initialiser calls dir.Path(). The capture comes last and is gone before either of them.
class TempAssetsTest : public ::testing::Test {
 protected:
  void Write(const std::string& path, const std::string& text) { files::WriteAtomic(dir.File(path), text); }
  void WritePng(const std::string& path, int w, int h, Rgba c) {
    Texture2D t(w, h, false);
    // One pixel for every position: a 2 by 2 image gets a vector of 4 equal colours. The cast
    // turns the signed product into the size type the vector expects.
    t.SetPixels(std::vector<Rgba>(static_cast<size_t>(w * h), c));
    files::WriteAtomic(dir.File(path), ImageCodec::EncodePng(t));
  }
  testsupport::TempDir dir;
  AssetFolder folder{dir.Path()};
  LogCapture log;
};

TEST_F(ShippedAssetsTest, SlimeMaterialHasItsSquareTextureAndNormalMap) {
  // The material refers to its texture by itself; nothing here loads the texture first.
  auto m = Resources::Load<Material>("Materials/Slime1");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->name, "Slime1");
  EXPECT_EQ(m->shaderName, "Standard");
  auto main = m->MainTexture();
  ASSERT_NE(main, nullptr);
  // ASSERT_NE above leaves the test on null, so the dereferences from here on cannot crash the
  // whole run. The same pattern guards pointers throughout.
  EXPECT_EQ(main->name, "Slime1");
  EXPECT_EQ(main->Width(), 256);
  EXPECT_EQ(main->Height(), 256);
  auto bump = m->GetTexture("_BumpMap");
  ASSERT_NE(bump, nullptr);
  EXPECT_EQ(bump->Width(), 256);
  // Loads are shared: the same object every time, and the texture is the store's.
  EXPECT_EQ(Resources::Load<Material>("Materials/Slime1"), m);
  // Comparing pointers rather than contents shows that the material got its texture through the
  // store and not as a private copy.
  EXPECT_EQ(Resources::Load<Texture2D>("Textures/Slime1"), main);
}

TEST_F(ShippedAssetsTest, DecorationTemplateClonesShareItsMeshAndMaterials) {
  auto t = Resources::Load<NodeTemplate>("Meshes/ChildObject");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Name(), "ChildObject");
  // These pointers lead into the template's own tree, so t has to stay alive while they are used.
  auto* filter = t->Root().GetComponent<MeshFilter>();
  auto* renderer = t->Root().GetComponent<MeshRenderer>();
  ASSERT_NE(filter, nullptr);
  ASSERT_NE(renderer, nullptr);
  ASSERT_NE(filter->mesh, nullptr);
  EXPECT_GT(filter->mesh->TriangleCount(), 0);
  // The size is asserted before materials[0] is read, as indexing an empty vector would be
  // undefined.
  ASSERT_EQ(renderer->materials.size(), 1u);
  ASSERT_NE(renderer->materials[0], nullptr);
  EXPECT_EQ(renderer->materials[0]->shaderName, "Mobile/Particles/VertexLit Blended");

  Scene scene;
  SceneNode& parent = scene.CreateNode("Childrens");
  SceneNode& clone = t->Instantiate(scene, &parent);
  EXPECT_EQ(clone.Name(), "ChildObject (Clone)");
  EXPECT_EQ(clone.Parent(), &parent);
  EXPECT_TRUE(clone.ActiveSelf());
  // Equal pointers mean that cloning copies the reference and not the mesh data, so a change made
  // to the mesh through one clone shows in all holders.
  EXPECT_EQ(clone.GetComponent<MeshFilter>()->mesh, filter->mesh);
  EXPECT_EQ(clone.GetComponent<MeshRenderer>()->materials[0], renderer->materials[0]);
  // The template itself is not part of the scene it was copied into.
  EXPECT_EQ(scene.Roots().size(), 1u);
}

TEST_F(TempAssetsTest, MissesAndUnsafePathsGiveNull) {
  // A good file makes the cases below meaningful: most of the odd paths would reach it if they
  // were normalised, so null must come from the path check. The last line of the test loads it by
  // its proper path.
  Write("Materials/Ok.mat.json", R"({"shader": "Standard"})");
  struct Case {
    const char* path;
    // True when the path itself is malformed. A well-formed path with no file behind it is an
    // ordinary miss and stays silent.
    bool warns;
  } cases[] = {
      {"Materials/Nope", false}, {"", true},          {"../Materials/Ok", true},  {"/Materials/Ok", true},
      {"Materials//Ok", true},   {"Materials/./Ok", true}, {"Materials\\Ok", true}, {"Materials/Ok/..", true},
  };
  for (const Case& c : cases) {
    // Without this, the warning logged for the empty path would still be there and would satisfy
    // every later case that expects one.
    log.Clear();
    EXPECT_EQ(Resources::Load<Material>(c.path), nullptr) << c.path;
    EXPECT_EQ(log.Has(LogLevel::Warning, "Invalid asset path"), c.warns) << c.path;
  }
  EXPECT_EQ(Resources::Load<Texture2D>("Textures/Nope"), nullptr);
  EXPECT_EQ(Resources::Load<Mesh>("Meshes/Nope"), nullptr);
  EXPECT_EQ(Resources::Load<NodeTemplate>("Meshes/Nope"), nullptr);
  EXPECT_NE(Resources::Load<Material>("Materials/Ok"), nullptr);
}

// Each file is broken in a different way, and each must end as null with a logged error instead of
// an exception reaching the caller.
TEST_F(TempAssetsTest, BrokenFilesAreLoggedAndGiveNull) {
  // The JSON text stops after the colon, so it fails in the parser; the next file parses but its
  // colour has only two numbers.
  Write("Materials/Syntax.mat.json", R"({"shader": )");
  Write("Materials/Shape.mat.json", R"({"color": [1, 2]})");
  // Nine numbers make three vertices, so valid indices are 0 to 2 and the 3 is one past the end.
  Write("Meshes/BadIndex.mesh.json", R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "triangles": [0, 1, 3]})");
  // Five numbers do not divide into groups of three, leaving the second vertex incomplete.
  Write("Meshes/Ragged.mesh.json", R"({"vertices": [0,0,0, 1,0], "triangles": []})");
  Write("Meshes/UnknownComponent.node.json", R"({"name": "X", "components": [{"type": "Teapot"}]})");
  Write("Meshes/NoName.node.json", R"({"children": []})");
  Write("Meshes/BadLayer.node.json", R"({"name": "X", "layer": "NoSuchLayer"})");
  // The length 19 is the 8-byte PNG signature plus 11 characters of text, so the file starts like
  // a PNG but holds no image.
  files::WriteAtomic(dir.File("Textures/Garbage.png"), std::string("\x89PNG\r\n\x1a\n not really", 19));
  EXPECT_EQ(Resources::Load<Material>("Materials/Syntax"), nullptr);
  EXPECT_EQ(Resources::Load<Material>("Materials/Shape"), nullptr);
  EXPECT_EQ(Resources::Load<Mesh>("Meshes/BadIndex"), nullptr);
  EXPECT_EQ(Resources::Load<Mesh>("Meshes/Ragged"), nullptr);
  EXPECT_EQ(Resources::Load<NodeTemplate>("Meshes/UnknownComponent"), nullptr);
  EXPECT_EQ(Resources::Load<NodeTemplate>("Meshes/NoName"), nullptr);
  EXPECT_EQ(Resources::Load<NodeTemplate>("Meshes/BadLayer"), nullptr);
  EXPECT_EQ(Resources::Load<Texture2D>("Textures/Garbage"), nullptr);
  // Eight broken files and eight loads: exactly one such error for each, neither swallowed nor
  // repeated.
  EXPECT_EQ(log.Count(LogLevel::Error, "Unable to load asset"), 8);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Teapot"));
}

// Settings live in a file beside the image with the same base name: Spot.png is paired with
// Spot.texture.json. Plain has none and shows the defaults.
TEST_F(TempAssetsTest, TextureSettingsFileSetsWrapAndFilterMode) {
  WritePng("Textures/Plain.png", 2, 2, {1, 1, 1, 1});
  WritePng("Textures/Spot.png", 2, 2, {1, 1, 1, 1});
  Write("Textures/Spot.texture.json", R"({"wrapMode": "Clamp", "filterMode": "Point"})");
  WritePng("Textures/Odd.png", 2, 2, {1, 1, 1, 1});
  Write("Textures/Odd.texture.json", R"({"wrapMode": "Sideways"})");
  auto plain = Resources::Load<Texture2D>("Textures/Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->wrapMode, TextureWrapMode::Repeat);
  EXPECT_EQ(plain->filterMode, FilterMode::Bilinear);
  auto spot = Resources::Load<Texture2D>("Textures/Spot");
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->wrapMode, TextureWrapMode::Clamp);
  EXPECT_EQ(spot->filterMode, FilterMode::Point);
  // The image itself is fine; an unknown setting value fails the whole load rather than falling
  // back to the default wrap mode.
  EXPECT_EQ(Resources::Load<Texture2D>("Textures/Odd"), nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Error, "unknown setting wrapMode = Sideways"));
}

// Store textures give up their CPU copy after their upload unless their
// settings keep them readable.
TEST_F(TempAssetsTest, TexturesAreDrawnOnlyUnlessSettingsKeepThemReadable) {
  WritePng("Textures/Drawn.png", 2, 2, {1, 1, 1, 1});
  WritePng("Textures/Kept.png", 2, 2, {1, 1, 1, 1});
  Write("Textures/Kept.texture.json", R"({"readable": true})");
  WritePng("Textures/Bad.png", 2, 2, {1, 1, 1, 1});
  // A string in place of a boolean is an error, not a value to be converted, so Bad does not load
  // at all.
  Write("Textures/Bad.texture.json", R"({"readable": "yes"})");
  auto drawn = Resources::Load<Texture2D>("Textures/Drawn");
  auto kept = Resources::Load<Texture2D>("Textures/Kept");
  ASSERT_NE(drawn, nullptr);
  ASSERT_NE(kept, nullptr);
  // The flag only says what will happen on upload. Nothing is uploaded in this test, so the pixels
  // can still be read below.
  EXPECT_TRUE(drawn->releasePixelsOnUpload);
  EXPECT_FALSE(kept->releasePixelsOnUpload);
  EXPECT_TRUE(drawn->isReadable) << "readable until it is drawn";
  EXPECT_EQ(Resources::Load<Texture2D>("Textures/Bad"), nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Error, "readable: expected true or false"));
}

TEST_F(TempAssetsTest, MaterialFileSetsEveryKindOfProperty) {
  WritePng("UIImages/Childs/Dot.png", 4, 4, {1, 0, 0, 1});
  WritePng("Textures/Grain.png", 2, 2, {0, 1, 0, 1});
  // The textures show both accepted forms: an object that adds offset and scale, and a plain
  // string. "Dot" has no folder, while "Textures/Grain" is a full asset path.
  Write("Materials/Full.mat.json", R"({
    "shader": "Mobile/Particles/VertexLit Blended",
    "color": [0.5, 0.25, 1],
    "colors": {"_EmisColor": [0.1, 0.2, 0.3, 0.4]},
    "floats": {"_Glossiness": 0.75},
    "ints": {"_ZWrite": 0},
    "vectors": {"_Wind": [1, 2, 3, 4]},
    "textures": {"_MainTex": {"texture": "Dot", "offset": [0.5, 0.25], "scale": [2, 3]},
                 "_DetailAlbedoMap": "Textures/Grain",
                 "_BumpMap": "Missing"},
    "keywords": ["_EMISSION"],
    "renderQueue": 2990})");
  auto m = Resources::Load<Material>("Materials/Full");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->shaderName, "Mobile/Particles/VertexLit Blended");
  // The file gives three numbers, so alpha is filled in as 1; _EmisColor below gives four and
  // keeps its 0.4.
  EXPECT_EQ(m->GetColor(), Rgba(0.5f, 0.25f, 1, 1));
  EXPECT_EQ(m->GetColor("_EmisColor"), Rgba(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.75f);
  EXPECT_EQ(m->GetInt("_ZWrite"), 0);
  EXPECT_FLOAT_EQ(m->GetVector("_Wind").w, 4);
  ASSERT_NE(m->MainTexture(), nullptr);
  EXPECT_EQ(m->MainTexture()->name, "Dot");  // a bare name is searched in the texture folders
  EXPECT_EQ(m->MainTextureOffset(), Vec2(0.5f, 0.25f));
  EXPECT_EQ(m->MainTextureScale(), Vec2(2, 3));
  ASSERT_NE(m->GetTexture("_DetailAlbedoMap"), nullptr);
  // A missing texture costs only its own slot: the material still loads, with a warning, unlike
  // the malformed files that give null.
  EXPECT_EQ(m->GetTexture("_BumpMap"), nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Missing texture asset: Missing"));
  EXPECT_TRUE(m->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(m->RenderQueue(), 2990);
}

TEST_F(TempAssetsTest, NodeFileBuildsTreeWithTransformsLayersAndComponents) {
  Write("Meshes/Tri.mesh.json", R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "uvs": [0,0, 1,0, 0,1], "triangles": [0, 1, 2]})");
  Write("Materials/Plain.mat.json", R"({})");
  // Layers are accepted by name or by number: "ChildAddIn" comes out as 8 below, and the lamp's 5
  // is taken as it is.
  Write("Meshes/Rig.node.json", R"({
    "name": "Rig", "tag": "Player", "layer": "ChildAddIn",
    "position": [1, 2, 3], "euler": [0, 0, 90], "scale": [2, 2, 2],
    "components": [{"type": "MeshFilter", "mesh": "Meshes/Tri"},
                   {"type": "MeshRenderer", "materials": ["Materials/Plain", "Materials/Gone"]}],
    "children": [
      {"name": "Lamp", "active": false, "layer": 5,
       "components": [{"type": "Light", "lightType": "Directional", "intensity": 0.5, "color": [1, 0.5, 0]}]},
      {"name": "Empty"}]})");
  auto t = Resources::Load<NodeTemplate>("Meshes/Rig");
  ASSERT_NE(t, nullptr);
  const SceneNode& root = t->Root();
  EXPECT_EQ(root.Tag(), "Player");
  EXPECT_EQ(root.Layer(), 8);
  EXPECT_EQ(root.LocalPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(root.LocalRotation(), Quat::Euler(0, 0, 90));
  EXPECT_EQ(root.LocalScale(), Vec3(2, 2, 2));
  auto* filter = root.GetComponent<MeshFilter>();
  ASSERT_NE(filter, nullptr);
  ASSERT_NE(filter->mesh, nullptr);
  EXPECT_EQ(filter->mesh->VertexCount(), 3);
  EXPECT_EQ(filter->mesh->Normals().size(), 3u);  // computed when the file has none
  auto* renderer = root.GetComponent<MeshRenderer>();
  // The missing material keeps its place as a null entry, so the list still has two slots and
  // later ones would not shift. Code that walks the list has to expect null.
  ASSERT_EQ(renderer->materials.size(), 2u);
  EXPECT_NE(renderer->materials[0], nullptr);
  EXPECT_EQ(renderer->materials[1], nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Missing material asset: Materials/Gone"));
  ASSERT_EQ(root.ChildCount(), 2u);
  const SceneNode& lamp = *root.Child(0);
  EXPECT_FALSE(lamp.ActiveSelf());
  EXPECT_EQ(lamp.Layer(), 5);
  auto* light = lamp.GetComponent<Light>();
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->type, LightType::Directional);
  EXPECT_FLOAT_EQ(light->intensity, 0.5f);
  EXPECT_EQ(root.Child(1)->Name(), "Empty");

  // Components of the template never run; those of a copy do.
  size_t lightsBefore = Light::AllLights().size();
  Scene scene;
  SceneNode& copy = t->Instantiate(scene);
  EXPECT_EQ(Light::AllLights().size(), lightsBefore);  // the lamp is inactive in the copy too
  // Activating the copied lamp is what adds it to the light list. That list is static, so the test
  // compares with the count taken earlier instead of assuming it began at zero.
  copy.Child(0)->SetActive(true);
  EXPECT_EQ(Light::AllLights().size(), lightsBefore + 1);
}

// A component whose setting names a row template, as widget factories read them.
struct TemplateHolder : Component {
  // Stays null when the setting is absent or its template could not be loaded.
  std::shared_ptr<NodeTemplate> row;
};

TEST_F(TempAssetsTest, TemplateSettingsNameAnAssetOrCarryTheNodeInline) {
  // Must come before List and Loop are loaded, since their files name this type. The registry is a
  // single instance, so the entry is not tied to this fixture's lifetime.
  ComponentRegistry::Instance().Register("TemplateHolder", [](SceneNode& n, const nlohmann::json& j) -> Component& {
    auto& c = n.AddComponent<TemplateHolder>();
    // The json reference is const, and reading a missing key with [] on a const object is
    // undefined, hence the contains check first.
    if (j.contains("row")) c.row = NodeTemplate::FromSetting(j["row"], "row");
    return c;
  });
  Write("UI/Row.node.json", R"({"name": "Row", "children": [{"name": "Label"}]})");
  auto byPath = NodeTemplate::FromSetting("UI/Row", "row");
  ASSERT_NE(byPath, nullptr);
  EXPECT_EQ(byPath, Resources::Load<NodeTemplate>("UI/Row")) << "shared with the store";
  auto inline_ = NodeTemplate::FromSetting(nlohmann::json::parse(R"({"name": "Inline", "children": [{"name": "A"}]})"), "row");
  ASSERT_NE(inline_, nullptr);
  EXPECT_EQ(inline_->Root().Child(0)->Name(), "A");

  // A path that leads nowhere is a warning and null, with the setting's name in brackets.
  // Malformed content, tested below, throws instead.
  EXPECT_EQ(NodeTemplate::FromSetting("UI/Gone", "row"), nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Missing node template asset: UI/Gone (row)"));
  EXPECT_EQ(NodeTemplate::FromSetting("../Row", "row"), nullptr) << "paths stay inside the asset folder";
  // A number, an object without a name and an array: none is a path or a usable inline node.
  for (const char* bad : {R"(42)", R"({"children": []})", R"([])"}) {
    try {
      NodeTemplate::FromSetting(nlohmann::json::parse(bad), "row");
      // Reached only if the call above did not throw, which would otherwise go unnoticed.
      ADD_FAILURE() << bad;
    } catch (const FormatError& e) {
      // rfind limited to position 0 can match only at the very start, so this tests for the prefix
      // "row: ", which tells the user which setting was wrong.
      EXPECT_EQ(std::string(e.what()).rfind("row: ", 0), 0u) << e.what();
    }
  }

  // Templates naming templates: a nested one loads, one naming itself gets no
  // template there (an error) instead of loading itself forever.
  Write("UI/List.node.json", R"({"name": "List", "components": [{"type": "TemplateHolder", "row": "UI/Row"}]})");
  // While UI/Loop is being loaded its component asks for UI/Loop again. Only that inner request
  // fails; the outer template still loads, with a null row.
  Write("UI/Loop.node.json", R"({"name": "Loop", "components": [{"type": "TemplateHolder", "row": "UI/Loop"}]})");
  auto list = Resources::Load<NodeTemplate>("UI/List");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Root().GetComponent<TemplateHolder>()->row, byPath);
  auto loop = Resources::Load<NodeTemplate>("UI/Loop");
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->Root().GetComponent<TemplateHolder>()->row, nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Error, "node template UI/Loop contains itself"));
}

TEST_F(TempAssetsTest, UnloadReleasesOnlyWhatNothingHolds) {
  WritePng("Textures/Kept.png", 2, 2, {1, 1, 1, 1});
  WritePng("Textures/Dropped.png", 2, 2, {1, 1, 1, 1});
  Write("Materials/UsesKept.mat.json", R"({"textures": {"_MainTex": "Textures/Kept"}})");
  std::shared_ptr<Material> held = Resources::Load<Material>("Materials/UsesKept");
  // The shared pointer returned by Load dies at the end of this statement, leaving the store as
  // the only owner of the texture.
  std::weak_ptr<Texture2D> dropped = Resources::Load<Texture2D>("Textures/Dropped");
  ASSERT_NE(held, nullptr);
  // Two loads, three assets: the material brought in Textures/Kept, and Dropped is the third.
  EXPECT_EQ(Resources::LoadedCount(), 3u);
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
  EXPECT_TRUE(dropped.expired());
  // The held material keeps its texture, and the store still serves both.
  EXPECT_EQ(Resources::Load<Texture2D>("Textures/Kept"), held->MainTexture());
  EXPECT_EQ(Resources::Load<Material>("Materials/UsesKept"), held);

  // Taken before the reset, so that the test can see the material go without keeping it alive.
  std::weak_ptr<Material> weak = held;
  held.reset();
  // The texture becomes unused only once the material is released, so one call has to look again
  // after freeing something; a single look at the texture first would count 1.
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 2u);  // the material, then its texture
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(Resources::LoadedCount(), 0u);
}

TEST(ComponentRegistryTest, KnowsTheEngineComponentsAndTakesNewOnes) {
  ComponentRegistry& r = ComponentRegistry::Instance();
  for (const char* type : {"MeshFilter", "MeshRenderer", "Light", "Camera"}) EXPECT_TRUE(r.Contains(type)) << type;
  // Spin passes itself to its base as the template argument, so the base knows the concrete type.
  struct Spin : CloneableComponent<Spin> {
    float speed = 0;
  };
  r.Register("Spin", [](SceneNode& node, const nlohmann::json& j) -> Component& {
    auto& s = node.AddComponent<Spin>();
    // The fallback makes speed optional in the settings: 3.0 below is read, a missing key would
    // give 0.
    s.speed = j.value("speed", 0.0f);
    return s;
  });
  Scene scene;
  SceneNode& n = scene.CreateNode("n");
  r.Create(n, nlohmann::json{{"type", "Spin"}, {"speed", 3.0}});
  ASSERT_NE(n.GetComponent<Spin>(), nullptr);
  EXPECT_FLOAT_EQ(n.GetComponent<Spin>()->speed, 3.0f);
  // The doubled braces build an object with the single key speed. Without a type there is no
  // factory to choose, so creation throws.
  EXPECT_THROW(r.Create(n, nlohmann::json{{"speed", 1}}), FormatError);
}

}  // namespace
