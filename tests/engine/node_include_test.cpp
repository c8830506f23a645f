// Node files that include other node files: {"include": "Scenes/Parts/X", ...}
// in a scene file or a node template builds X.node.json in its place.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/JsonValues.h"
#include "engine/core/NodeFile.h"
#include "engine/core/NodeTemplate.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/gfx/Light.h"
#include "tests/support/AssetFolder.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Gives each test its own asset folder on disk and an empty scene. Included paths are resolved
// against that folder, so files have to be written before the node that names them is built.
class NodeIncludeTest : public ::testing::Test {
 protected:
  void Write(const std::string& path, const std::string& text) { files::WriteAtomic(dir.File(path), text); }
  SceneNode& Build(const std::string& text) { return BuildNode(scene, json::Parse(text, "test")); }
  testsupport::TempDir dir;
  // Takes its path from dir, so it must be declared after it; being destroyed in reverse order, it
  // also goes before the directory does.
  testsupport::AssetFolder folder{dir.Path()};
  Scene scene;
};

// Keys of the including entry replace those of the file, and keys it leaves out keep the file's
// values. Lamp itself includes Shade, so overriding is checked at two levels.
TEST_F(NodeIncludeTest, AnIncludeBuildsTheFileInPlaceWithTheEntrysKeysOnTop) {
  Write("Scenes/Parts/Lamp.node.json", R"({"name": "Lamp", "position": [1, 2, 3], "scale": [2, 2, 2],
    "components": [{"type": "Light", "intensity": 0.5}],
    "children": [{"name": "Bulb"}, {"include": "Scenes/Parts/Shade", "active": false}]})");
  Write("Scenes/Parts/Shade.node.json", R"({"name": "Shade", "tag": "Deco"})");
  // The same file is included twice, first with overrides and then without.
  SceneNode& root = Build(R"({"name": "Room", "children": [
    {"include": "Scenes/Parts/Lamp", "name": "DeskLamp", "position": [0, 0, -1]},
    {"include": "Scenes/Parts/Lamp"}]})");
  ASSERT_EQ(root.ChildCount(), 2u);
  SceneNode& desk = *root.Child(0);
  EXPECT_EQ(desk.Name(), "DeskLamp");                      // the entry's name
  EXPECT_EQ(desk.LocalPosition(), Vec3(0, 0, -1));          // the entry's position
  EXPECT_EQ(desk.LocalScale(), Vec3(2, 2, 2));              // the file's scale
  ASSERT_NE(desk.GetComponent<Light>(), nullptr);
  EXPECT_FLOAT_EQ(desk.GetComponent<Light>()->intensity, 0.5f);
  ASSERT_EQ(desk.ChildCount(), 2u);
  EXPECT_EQ(desk.Child(0)->Name(), "Bulb");
  EXPECT_EQ(desk.Child(1)->Name(), "Shade");                // included from the included file
  EXPECT_EQ(desk.Child(1)->Tag(), "Deco");
  EXPECT_FALSE(desk.Child(1)->ActiveSelf());
  // The second copy shows the file's own name and position, so the first entry's overrides did not
  // leak into it.
  SceneNode& plain = *root.Child(1);
  EXPECT_EQ(plain.Name(), "Lamp");                          // nothing overridden
  EXPECT_EQ(plain.LocalPosition(), Vec3(1, 2, 3));
}

// A scene's top-level node list and a template loaded through Resources both have to expand
// includes, at the root and among children.
TEST_F(NodeIncludeTest, ScenesAndTemplatesIncludeAlike) {
  Write("Scenes/Parts/Panel.node.json", R"({"name": "Panel", "children": [{"name": "Title"}]})");
  Write("Meshes/Framed.node.json", R"({"name": "Framed", "children": [{"include": "Scenes/Parts/Panel"}]})");
  SceneLoader::Build(scene, json::Parse(R"({"nodes": [{"include": "Scenes/Parts/Panel", "name": "Top"}]})", "scene"));
  ASSERT_NE(scene.FindNode("Top"), nullptr);
  EXPECT_NE(scene.FindNode("Title"), nullptr);
  auto framed = Resources::Load<NodeTemplate>("Meshes/Framed");
  ASSERT_NE(framed, nullptr);
  ASSERT_EQ(framed->Root().ChildCount(), 1u);
  EXPECT_EQ(framed->Root().Child(0)->Name(), "Panel");
}

// Each case is built in the same scene, and the messages must give the node path as well as the
// reason.
TEST_F(NodeIncludeTest, BadIncludesAreFormatErrorsThatSayWhatAndLeaveNothing) {
  Write("Scenes/Parts/Self.node.json", R"({"name": "Self", "children": [{"include": "Scenes/Parts/Self"}]})");
  Write("Scenes/Parts/A.node.json", R"({"name": "A", "children": [{"include": "Scenes/Parts/B"}]})");
  // This include sits on the file's root object, not in its children, so the loop between A and B
  // passes through both places an include can stand.
  Write("Scenes/Parts/B.node.json", R"({"include": "Scenes/Parts/A", "name": "B"})");
  Write("Scenes/Parts/List.node.json", R"(["not", "a", "node"])");
  // The fault lies inside the included file, so its message needs both the node path and the file
  // name.
  Write("Scenes/Parts/Broken.node.json", R"({"name": "Broken", "children": [{"name": "X", "layer": "Nowhere"}]})");
  // A chain of 17 different files, each including the next.
  for (int i = 0; i <= kMaxIncludeDepth; ++i)
    Write("Scenes/Chain/" + std::to_string(i) + ".node.json",
          R"({"name": "C", "children": [{"include": "Scenes/Chain/)" + std::to_string(i + 1) + R"("}]})");
  // Ends the chain with a valid file, so that depth is the only thing wrong with it. Files 0 to 16
  // each include the next, which makes this number 17.
  Write("Scenes/Chain/" + std::to_string(kMaxIncludeDepth + 1) + ".node.json", R"({"name": "End"})");
  // An entry without a name appears as "(include)" in the path when its file cannot be read for
  // one.
  struct Case {
    const char* entry;
    const char* message;
  } cases[] = {
      {R"({"include": 3})", "Root/(include): include: expected an asset path"},
      {R"({"include": "../Secrets/Key", "name": "K"})", "Root/K: include: \"../Secrets/Key\" is not a path inside"},
      {R"({"include": "/etc/passwd"})", "is not a path inside the asset folder"},
      {R"({"include": "Scenes/Parts/Missing"})", "no node file Scenes/Parts/Missing.node.json in the asset folder"},
      {R"({"include": "Scenes/Parts/Self"})",
       "include: Scenes/Parts/Self includes itself (Scenes/Parts/Self -> Scenes/Parts/Self)"},
      {R"({"include": "Scenes/Parts/A"})",
       "Scenes/Parts/A includes itself (Scenes/Parts/A -> Scenes/Parts/B -> Scenes/Parts/A)"},
      {R"({"include": "Scenes/Parts/List"})", "Scenes/Parts/List.node.json is not a node object"},
      {R"({"include": "Scenes/Parts/Broken"})", "Root/Broken/X: layer: unknown layer \"Nowhere\" [in Scenes/Parts/Broken.node.json]"},
      {R"({"include": "Scenes/Chain/0"})", "node files included more than 16 deep"},
  };
  for (const Case& c : cases) {
    // Wraps the entry in a parent, which is why the expected paths begin with "Root/".
    const std::string text = std::string(R"({"name": "Root", "children": [)") + c.entry + "]}";
    try {
      Build(text);
      ADD_FAILURE() << c.entry << " built";
    } catch (const FormatError& e) {
      // Only a fragment has to match, so a long message can be checked by its telling part.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // The parent was valid and the failure came from a child, so an empty scene shows that the
    // half-built tree was removed. It also keeps one case from affecting the next.
    EXPECT_TRUE(scene.Roots().empty()) << c.entry;
  }
}

}  // namespace
