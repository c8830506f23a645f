// The decorations in the headless simulation tool's output, from a real
// slime file written by the app's own writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "data/DataStorage.h"
#include "data/MainData.h"
#include "engine/core/Files.h"
#include "tests/support/TempDir.h"

using namespace slimetoy;
using nlohmann::json;

namespace {

// The tool is expected in the folder that contains the asset folder.
std::string CliPath() { return engine::files::Join(testsupport::AssetDir(), "../slimetoy-cli"); }

// Runs `slimetoy-cli simulate ARGS --out FILE` and returns the parsed output.
json Simulate(const testsupport::TempDir& dir, const std::string& args) {
  const std::string out = dir.File("state.json");
  // Paths are in single quotes so that spaces survive the shell. ARGS goes in as it is, so callers
  // quote their own paths. Error output goes to a file so that a failure can show it.
  const std::string cmd = "'" + CliPath() + "' --assets '" + testsupport::AssetDir() + "' simulate " + args +
                          " --out '" + out + "' 2>'" + dir.File("err.txt") + "'";
  int status = std::system(cmd.c_str());
  // A fatal assertion cannot be used in a function that returns a value, so a failed run still
  // reaches the parse, which throws on text that is not JSON.
  EXPECT_EQ(status, 0) << cmd << "\n" << engine::files::ReadText(dir.File("err.txt"));
  return json::parse(engine::files::ReadText(out));
}

MainData DecoratedSlime(int count) {
  MainData d;
  d.velocityDecay = 0.01f;
  d.stretchFactor = 0.49f;
  d.physicsSpeed = 1;
  d.tightnessFactor = 1;
  d.isFixedDuringSwipe = true;
  d.relativeMovementConstraint = 0.2f;
  d.fingerPressStrength = 0.5f;
  d.fingerRadius = 1;
  d.fingerStrength = 1;
  // The list is optional and has to be created before a set can be added to it.
  d.decoData.emplace();
  ChildElementData set;
  set.childObject = "Star";
  set.childCount = count;
  set.allowChild3dRotation = true;
  set.allowChildStretch = true;
  MaterialData pink;
  pink.name = "ChildStarPink";
  pink.color = {1, 0.6f, 0.8f, 1};
  pink.mainTx = "StarGloss";
  set.childMaterials.emplace();
  set.childMaterials->emplace_back(pink);
  d.decoData->emplace_back(set);
  return d;
}

TEST(SimulateDecorations, ReportsEveryDecorationOnItsAnchorCell) {
  testsupport::TempDir dir;
  // The file is written here and read by a separate process, so saving and loading are both
  // covered.
  DataStorage::SaveSlimeData(dir.File("deco.sdata"), DecoratedSlime(25));
  engine::files::WriteAtomic(dir.File("touches.json"),
                             std::string(R"({"frames": [{"fingers": [{"index": 0, "x": 0, "y": 0}]},
                                                        {"fingers": [{"index": 0, "x": 0.5, "y": 0.2}]},
                                                        {"fingers": [{"index": 0, "x": 1.0, "y": 0.4}]}]})"));
  // The fixed seed makes the placement repeatable. Four frames run against three touch entries, so
  // the last one goes past the script.
  json state = Simulate(dir, "--sdata '" + dir.File("deco.sdata") + "' --seed 4 --frames 4 --touches '" +
                                 dir.File("touches.json") + "'");
  ASSERT_TRUE(state.contains("decorations"));
  const json& decos = state["decorations"];
  ASSERT_EQ(decos.size(), 25u);
  const json& pos = state["newPos"];
  for (const json& d : decos) {
    EXPECT_EQ(d["set"], 0);
    int v = d["v"];
    ASSERT_GE(v, 0);
    // Stops before the corner lookups below, which would otherwise index past the end of the
    // array.
    ASSERT_LT(v + 42, static_cast<int>(pos.size()));
    // The decoration lies over its anchor cell (x, y of its four corners).
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    // With 41 points a row, v + 1 is the right neighbour, v + 41 the next row and v + 42 the
    // diagonal. A weighted mean of three of these corners cannot leave their bounding box,
    // whichever half of the cell was drawn.
    for (int corner : {v, v + 1, v + 41, v + 42})
      for (int a = 0; a < 2; ++a) {
        lo[a] = std::min(lo[a], pos[corner][a].get<float>());
        hi[a] = std::max(hi[a], pos[corner][a].get<float>());
      }
    for (int a = 0; a < 2; ++a) {
      EXPECT_GE(d["position"][a].get<float>(), lo[a] - 1e-4f);
      EXPECT_LE(d["position"][a].get<float>(), hi[a] + 1e-4f);
    }
    EXPECT_EQ(d["euler"].size(), 3u);
    // The smallest starting scale, 0.32, times the smallest stretch, 0.736, is about 0.236, so 0.2
    // leaves a little room.
    EXPECT_GT(d["scale"][0].get<float>(), 0.2f);
  }
}

TEST(SimulateDecorations, UndecoratedSlimeHasNoDecorationList) {
  testsupport::TempDir dir;
  json plain = Simulate(dir, "--frames 1");
  // The key must be missing altogether, not present with an empty array.
  EXPECT_FALSE(plain.contains("decorations"));
  MainData none = DecoratedSlime(10);
  // The optional stays set but holds no sets, a different route to the same result as a run
  // without a slime file.
  none.decoData->clear();
  DataStorage::SaveSlimeData(dir.File("none.sdata"), none);
  EXPECT_FALSE(Simulate(dir, "--sdata '" + dir.File("none.sdata") + "'").contains("decorations"));
}

}  // namespace
