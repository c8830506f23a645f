// slimetoy-cli simulate, run as the real program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/DataStorage.h"
#include "data/MainData.h"
#include "engine/core/Files.h"
#include "tests/support/TempDir.h"

namespace {

struct Result {
  int status = -1;
  std::string out, err;
};

// The tool sits in the build folder, beside the built asset tree.
std::string Cli() {
  // Trailing slashes go first, or the last slash would end the path and the parent would not be
  // found: "/build/assets/" gives "/build/slimetoy-cli". A bare folder name without a slash falls
  // back to the current directory.
  std::string assets = testsupport::AssetDir();
  while (assets.size() > 1 && assets.back() == '/') assets.pop_back();
  const size_t slash = assets.rfind('/');
  return engine::files::Join(slash == std::string::npos ? "." : assets.substr(0, slash), "slimetoy-cli");
}

// `assets`: the asset folder to run on ("" for the tool's default).
Result RunCli(const std::string& args, const testsupport::TempDir& dir, const std::string& assets = "") {
  // Each run in the same folder overwrites these two files. Earlier results stay valid because
  // their text is read into the Result before returning.
  const std::string outFile = dir.File("stdout.txt"), errFile = dir.File("stderr.txt");
  const std::string where = assets.empty() ? "" : " --assets '" + assets + "'";
  // The shell parses this line. Paths are wrapped in single quotes and so must not contain one;
  // args goes in as it is, so callers quote the paths inside it. The --assets option belongs to
  // the tool and comes before the subcommand.
  const std::string cmd = "'" + Cli() + "'" + where + " simulate " + args + " >'" + outFile + "' 2>'" + errFile + "'";
  Result r;
  const int rc = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512.
  // Death by a signal leaves -1, which matches no expected status.
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = engine::files::ReadText(outFile);
  r.err = engine::files::ReadText(errFile);
  return r;
}

nlohmann::json RunJson(const std::string& args, const testsupport::TempDir& dir) {
  Result r = RunCli(args, dir);
  // ASSERT works only in functions returning void, so a failed run goes on to the parser, which
  // throws on empty output. The tool's own message has been recorded by then.
  EXPECT_EQ(r.status, 0) << r.err;
  return nlohmann::json::parse(r.out);
}

// Down at the centre, dragged to x = 1.5 in 10 frames, held 5 frames, lifted.
std::string WriteDrag(const testsupport::TempDir& dir) {
  nlohmann::json frames = nlohmann::json::array();
  // The braces nest an array holding one finger object: x = 0.15 gives {"fingers": [{"index": 0,
  // "x": 0.15, "y": 0.0}]}.
  auto at = [](float x) { return nlohmann::json{{"fingers", {{{"index", 0}, {"x", x}, {"y", 0.0}}}}}; };
  // 3 + 10 + 5 = 18 frames in all. Tests that want the finger still down must stop at 18; later
  // frames have no entry, which lifts it.
  for (int i = 0; i < 3; ++i) frames.push_back(at(0));
  for (int i = 1; i <= 10; ++i) frames.push_back(at(0.15f * static_cast<float>(i)));
  for (int i = 0; i < 5; ++i) frames.push_back(at(1.5f));
  const std::string path = dir.File("drag.json");
  engine::files::WriteAtomic(path, nlohmann::json{{"frames", frames}}.dump());
  return path;
}

class SimulateCli : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes the framework skip the test body, so a missing program is
    // reported once per test and not as a string of odd mismatches.
    if (!engine::files::Exists(Cli())) FAIL() << "slimetoy-cli not built at " << Cli();
  }
  testsupport::TempDir dir;
};

TEST_F(SimulateCli, RestStateAfterInit) {
  // Zero frames prints the state straight after Init, before any step.
  const auto j = RunJson("--frames 0", dir);
  EXPECT_EQ(j["frame"], 0);
  for (const char* key : {"newPos", "velocity", "normals", "uvs", "isCurrentlyFixed", "isBubble"})
    ASSERT_EQ(j[key].size(), 1681u) << key;
  // Vertex (x, y) sits at x + 41 y, so 840 is the centre (20, 20) and 1680 the last corner (40,
  // 40).
  EXPECT_NEAR(j["newPos"][840][2].get<double>(), -0.2114, 1e-4);
  EXPECT_NEAR(j["newPos"][840][0].get<double>(), 0.0, 1e-6);
  EXPECT_NEAR(j["uvs"][1680][0].get<double>(), 1.0, 1e-6);
  EXPECT_EQ(j["moveVolume"], 1.0);
  EXPECT_EQ(j["menuAlpha"], 1.0);
}

TEST_F(SimulateCli, ScriptedDragDentsMovesAndRelaxes) {
  const std::string drag = WriteDrag(dir);
  // Exactly the length of the script, so the state is taken while the finger still holds the sheet
  // at x = 1.5.
  const auto held = RunJson("--frames 18 --touches '" + drag + "'", dir);
  const auto& c = held["newPos"][840];
  EXPECT_GT(c[0].get<double>(), 1.2);   // dragged along with the finger
  EXPECT_GT(c[2].get<double>(), 0.5);   // pressed in
  EXPECT_TRUE(held["isCurrentlyFixed"][840].get<bool>());
  // The touch has lasted longer than the ten frames the menu needs to fade at 0.1 per frame.
  EXPECT_EQ(held["menuAlpha"], 0.0);

  // Long after the lift the sheet is back where an untouched one settles.
  const auto later = RunJson("--frames 600 --touches '" + drag + "'", dir);
  // The reference is an untouched run of equal length, not the state after Init, since the springs
  // move the sheet away from its initial shape even without a finger.
  const auto idle = RunJson("--frames 600", dir);
  double worst = 0;
  for (size_t k = 0; k < 1681; ++k)
    for (int a = 0; a < 3; ++a)
      worst = std::max(worst, std::abs(later["newPos"][k][a].get<double>() - idle["newPos"][k][a].get<double>()));
  EXPECT_LT(worst, 0.01);  // from a dent of more than 1 unit
  EXPECT_FALSE(later["isCurrentlyFixed"][840].get<bool>());
  EXPECT_EQ(later["menuAlpha"], 1.0);
}

TEST_F(SimulateCli, ParametersSeedAndOutputFile) {
  // Covers the forms a value can take: number, true or false, level name and colour. The nan must
  // be accepted as well, as the run has to exit with 0.
  const std::string args =
      "--frames 3 --seed 7 --set bubbleFrequency=1 --set isStickyBubble=true --set flipProtectionLevel=Med "
      "--set specialEffect=1 --set ambientLightColor=0.1,0.2,0.3,1 --set physicsSpeed=nan";
  const auto a = RunJson(args, dir);
  int bubbles = 0;
  for (const auto& b : a["isBubble"]) bubbles += b.get<bool>();
  EXPECT_GE(bubbles, 9);  // a standing bubble from the first frame on
  // A second process writes to a file what the first printed, so the comparison checks the --out
  // route and the repeatability of the seed together.
  ASSERT_EQ(RunCli(args + " --out '" + dir.File("state.json") + "'", dir).status, 0);
  EXPECT_EQ(nlohmann::json::parse(engine::files::ReadText(dir.File("state.json"))), a);  // the same seed replays
}

// The keys in their documented order; what the tool adds (decorations) comes after them.
TEST_F(SimulateCli, KeysInOrderWithDecorationsAfterThem) {
  slimetoy::MainData d;
  d.physicsSpeed = 1;
  d.stretchFactor = 0.49f;
  d.fingerRadius = 1;
  // The list must exist before -> can reach into it; the same holds for childMaterials below.
  d.decoData.emplace();
  slimetoy::ChildElementData set;
  set.childObject = "Star";
  set.childCount = 5;
  slimetoy::MaterialData pink;
  pink.name = "ChildStarPink";
  pink.mainTx = "StarGloss";
  set.childMaterials.emplace();
  set.childMaterials->emplace_back(pink);
  // Copies the set as it stands, so its materials have to be filled in before this line.
  d.decoData->emplace_back(set);
  slimetoy::DataStorage::SaveSlimeData(dir.File("deco.sdata"), d);
  const Result r = RunCli("--frames 2 --sdata '" + dir.File("deco.sdata") + "'", dir, testsupport::AssetDir());
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> keys;
  // The plain json type sorts its keys by name, which would hide the order under test;
  // ordered_json keeps them as printed.
  const nlohmann::ordered_json state = nlohmann::ordered_json::parse(r.out);
  for (auto it = state.begin(); it != state.end(); ++it) keys.push_back(it.key());
  const std::vector<std::string> expected = {"frame", "newPos",   "velocity",  "normals",   "uvs",
                                             "isCurrentlyFixed", "isBubble", "moveVolume", "menuAlpha", "decorations"};
  EXPECT_EQ(keys, expected);
}

TEST_F(SimulateCli, BadInputExitsWithStatusTwo) {
  // Valid JSON, but the finger lacks x and y, so the error has to come from reading the frame and
  // must name it. The next file fails earlier, in the parser.
  engine::files::WriteAtomic(dir.File("broken.json"), std::string("{\"frames\": [{\"fingers\": [{\"index\": 0}]}]}"));
  engine::files::WriteAtomic(dir.File("notjson.json"), std::string("{frames"));
  engine::files::WriteAtomic(dir.File("reserved.json"),
                             std::string("{\"frames\": [{\"fingers\": [{\"index\": 99, \"x\": 0, \"y\": 0}]}]}"));
  engine::files::WriteAtomic(dir.File("junk.sdata"), std::string("not a slime"));
  // message is a fragment to be found in stderr, so the rest of the wording may change freely.
  struct Case {
    std::string args, message;
  };
  // One fault per case, so that the message can be tied to it. 1e40 is a proper number but exceeds
  // the largest float, about 3.4e38, and must therefore fail differently from abc.
  const std::vector<Case> cases = {
      {"--frames -1", "--frames"},
      {"--frames ten", "not a whole number"},
      {"--frames", "needs a value"},
      {"--seed -3", "--seed"},
      {"--bogus", "unknown option"},
      {"--set nosuch=1", "unknown slime parameter 'nosuch'"},
      {"--set fingerRadius", "NAME=VALUE"},
      {"--set fingerRadius=abc", "not a number"},
      {"--set fingerRadius=1e40", "does not fit"},
      {"--set isStickyBubble=yes", "not true or false"},
      {"--set flipProtectionLevel=Huge", "neither a number nor one of None, Low, Med, High"},
      {"--set ambientLightColor=1,2", "r,g,b"},
      {"--touches '" + dir.File("missing.json") + "'", "cannot read"},
      {"--touches '" + dir.File("notjson.json") + "'", "not valid JSON"},
      {"--touches '" + dir.File("broken.json") + "'", "frame 0"},
      {"--touches '" + dir.File("reserved.json") + "'", "reserved"},
      {"--sdata '" + dir.File("missing.sdata") + "'", "cannot read"},
      {"--sdata '" + dir.File("junk.sdata") + "'", "not a readable slime file"},
  };
  for (const Case& c : cases) {
    const Result r = RunCli(c.args, dir);
    // These checks do not stop the loop, so one bad case does not hide the others. Empty stdout
    // matters to callers that pipe the state onward: a refused run must print no partial result.
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << " said: " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.args;
  }
}

TEST_F(SimulateCli, HelpListsOptionsAndParameters) {
  const Result r = RunCli("--help", dir);
  EXPECT_EQ(r.status, 0);
  // Looked up in stdout, since requested help is a result and not an error. The words sample the
  // option list as well as the slime parameters.
  for (const char* word : {"--set NAME=VALUE", "--touches FILE", "--sdata FILE", "fingerRadius", "flipProtectionLevel",
                           "textureOverrideColor", "applyInitialForces"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
