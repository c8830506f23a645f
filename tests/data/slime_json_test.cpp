// [SlimeFile][Json] The JSON form of slime files and the slimetoy-cli
// commands dump, build, share and import, run as a real process.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "bench/nrbf_fixtures.h"
#include "data/NrbfDecoder.h"
#include "data/NrbfEncoder.h"
#include "data/RecordMembers.h"
#include "data/ShareImport.h"
#include "data/ShareString.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "tests/data/NrbfCanon.h"
#include "tests/support/TempDir.h"
#include "tools/cli/SlimeJson.h"

#ifndef SLIMETOY_CLI
// Lets the file compile when the build does not pass in the path of the tool; the SlimeCli tests
// need the real path.
#define SLIMETOY_CLI ""
#endif

namespace {

using namespace slimetoy;
using nrbf_test::Canon;

// Every float member of the record, in order (value types included).
std::vector<float*> Floats(MainData& d) {
  // The pointers lead into d itself, so a write through one changes the record, and they hold only
  // while d stays where it is.
  std::vector<float*> out;
  // A generic lambda cannot call itself by name, so it is handed itself as self; that lets it go
  // down into the value types below.
  auto visit = [&](auto& self, auto& record) -> void {
    ForEachMember(record, [&](const char*, auto& m) {
      using M = std::remove_reference_t<decltype(m)>;
      // Colors, vectors and quaternions are entered for their own floats. Other members, such as
      // the optional slimeMat1 and decoData, match neither branch and are passed by, so floats
      // inside them are not collected.
      if constexpr (std::is_same_v<M, float>) out.push_back(&m);
      else if constexpr (std::is_same_v<M, SerializableColor> || std::is_same_v<M, SerializableVector3> ||
                         std::is_same_v<M, SerializableQuaternion>)
        self(self, m);
    });
  };
  visit(visit, d);
  return out;
}

TEST(SlimeJson, FloatsReadBackToTheSameBits) {
  // The fixed seed gives the same floats on each run, so a failing round can be repeated.
  std::mt19937 rng(7);
  MainData d = nrbf_fixtures::Typical();
  std::vector<float*> slots = Floats(d);
  // Values where a text form easily loses bits: both zeros, subnormals, the ends of the range and
  // the value one step below the largest float. 16777217 has no float of its own and is already
  // 16777216 here.
  const float specials[] = {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::bit_cast<float>(0xFFC00000u), 0.1f, 1.0f / 3, 16777217.0f, 1e-38f, 3.4028233e38f};
  // Round 0 deals the special values out over the slots in turn, starting again after the last;
  // the later rounds use random bit patterns.
  for (int round = 0; round < 400; ++round) {
    for (size_t i = 0; i < slots.size(); ++i) {
      uint32_t bits = static_cast<uint32_t>(rng());
      float v = std::bit_cast<float>(bits);
      // JSON has one NaN, so a random NaN's other bits could not come back. It is swapped for a
      // special value picked by its bits: 0x7FC00000 is 2143289344, a multiple of the 14 specials,
      // and so gives index 0, which is 0.0f. The NaN in the table is the one that reading gives
      // back.
      if (std::isnan(v)) v = specials[bits % std::size(specials)];
      *slots[i] = round == 0 ? specials[i % std::size(specials)] : v;
    }
    std::string json = cli::ToJson(d);
    // Plain float comparison would not do here: a NaN differs from itself, and -0 equals 0, which
    // would hide a lost sign.
    ASSERT_EQ(Canon(cli::FromJson(json)), Canon(d)) << json;
  }
}

TEST(SlimeJson, WritesTheDocumentedForm) {
  MainData d;
  d.ambientLightColor = {1, 0.5f, 0, 1};
  d.textureHue = std::numeric_limits<float>::quiet_NaN();
  d.refractionLevel = std::numeric_limits<float>::infinity();
  d.velocityDecay = -std::numeric_limits<float>::infinity();
  d.specialEffect = static_cast<SpecialEffect>(7);
  // The three bytes 1, 2, 3 regroup into the 6-bit values 0, 16, 8, 3, which Base64 writes as
  // "AQID", with no padding.
  d.slimeMat1.emplace().userTexturePng = std::vector<uint8_t>{1, 2, 3};
  d.slimeMat1->name = "Tab\there \"quoted\" ✓";
  // A list that is there but holds one empty entry must print as an array around null, unlike
  // lightData, which is never set and prints as null itself.
  d.decoData.emplace().push_back(std::nullopt);
  std::string json = cli::ToJson(d);
  // Each fragment is looked for anywhere in the text, so only the decoData one also pins down line
  // breaks and indentation.
  for (const char* fragment :
       {"\"ambientLightColor\": {\"r\": 1, \"g\": 0.5, \"b\": 0, \"a\": 1}", "\"textureHue\": NaN",
        "\"refractionLevel\": Infinity", "\"velocityDecay\": -Infinity", "\"specialEffect\": 7",
        "\"userTexturePng\": \"AQID\"", "\"name\": \"Tab\\there \\\"quoted\\\" ✓\"", "\"lightData\": null",
        "\"childMaterials\": null", "\"decoData\": [\n    null\n  ]", "\"isFixedDuringSwipe\": false"})
    EXPECT_NE(json.find(fragment), std::string::npos) << fragment << "\n" << json;
  // Members in declared order.
  size_t last = 0;
  ForEachMember(d, [&](const char* name, const auto&) {
    // The line break and exactly two spaces before the quote tie the match to the outermost
    // object; a member of the same name in a nested record is indented further and does not match.
    size_t at = json.find(std::string("\n  \"") + name + "\"");
    // Inside a lambda a failed ASSERT returns from this one call, so the remaining members are
    // still checked.
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_GT(at, last) << name;
    last = at;
  });
}

TEST(SlimeJson, AbsentMembersAreZero) {
  // The three depths of absence in one document: members missing from the top record, from a
  // nested color, and from an empty decoration next to a null one.
  MainData d = cli::FromJson(R"({"fingerRadius": 2, "slimeMat1": {"color": {"g": 0.25}}, "decoData": [{}, null]})");
  EXPECT_EQ(d.fingerRadius, 2.0f);
  EXPECT_EQ(d.fingerStrength, 0.0f);
  ASSERT_TRUE(d.slimeMat1);
  EXPECT_EQ(d.slimeMat1->color, (SerializableColor{0, 0.25f, 0, 0}));
  EXPECT_FALSE(d.slimeMat1->name.has_value());
  ASSERT_TRUE(d.decoData);
  ASSERT_EQ(d.decoData->size(), 2u);
  EXPECT_EQ((*d.decoData)[0]->childCount, 0) << "absent is zero, not the decoration default";
  // An empty object makes an entry whose members are zero, while null makes an entry that holds
  // nothing.
  EXPECT_FALSE((*d.decoData)[1].has_value());
  EXPECT_EQ(cli::FromJson("{}"), MainData{});
}

TEST(SlimeJson, RejectsBadDocuments) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The number cases sit just past a limit: 1e39 is above the largest float, 1e-50 would round to
  // zero, and 2147483648 is one more than a 32-bit integer holds. In the "1:21" case the object
  // ends at column 19, so the stray x after the space is at column 21.
  for (const Case& c : {
           Case{R"({"fingerRadiuss": 1})", "fingerRadiuss: unknown member of MainData"},
           Case{R"({"fingerRadius": 1, "fingerRadius": 2})", "member appears twice"},
           Case{R"({"fingerRadius": "1"})", "fingerRadius: expected a number"},
           Case{R"({"fingerRadius": 1e39})", "does not fit a 32-bit float"},
           Case{R"({"fingerRadius": 1e-50})", "does not fit a 32-bit float"},
           Case{R"({"childCount": 2147483648})", "expected a 32-bit integer"},
           Case{R"({"childCount": 1.5})", "expected a 32-bit integer"},
           Case{R"({"specialEffect": true})", "expected a 32-bit integer"},
           Case{R"({"fingerRadius": +1})", "expected a value"},
           Case{R"({"ambientLightColor": null})", "ambientLightColor: expected an object"},
           Case{R"({"slimeMat1": {"userTexturePng": "A"}})", "slimeMat1.userTexturePng"},
           Case{R"({"decoData": [{"childMaterials": [{"nam": ""}]}]})", "decoData[0].childMaterials[0].nam"},
           Case{R"({"childObject": "\ud800"})", "unpaired surrogate"},
           Case{"{\"childObject\": \"\xC3\x28\"}", "malformed UTF-8"},
           Case{R"({"fingerRadius": 1} x)", "1:21: unexpected text after the document"},
           Case{"{\n  \"fingerRadius\": 1,\n}", "3:1: expected a member name"},
           Case{R"([1])", "document: expected an object"},
           Case{"", "unexpected end"},
       }) {
    try {
      cli::FromJson(c.json);
      // Records the failure without leaving the loop, so one accepted document does not hide the
      // cases after it.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const engine::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.json << " -> " << e.what();
    }
  }
  EXPECT_THROW(cli::FromJson(std::string(100, '[') + std::string(100, ']')), engine::FormatError);
}

TEST(SlimeJson, ErrorsDeepInALongDocumentNameTheirLineAndColumn) {
  std::string json = "{\"decoData\": [\n";
  for (int i = 0; i < 20000; ++i) json += "  null,\n";
  json += "  {\"childMaterials\": [{\"name\": \"a\"},\n   {\"nam\": 1}]}\n]}";
  try {
    cli::FromJson(json);
    ADD_FAILURE() << "accepted";
  } catch (const engine::FormatError& e) {
    // Column 12 is where the value 1 starts, after three spaces, the brace, "nam", the colon and a
    // space. Searching backwards from position 0 can match only at the start, so the message has
    // to begin with the position.
    EXPECT_EQ(std::string(e.what()).rfind("20003:12: decoData[20000].childMaterials[1].nam: unknown member", 0), 0u)
        << e.what();
  }
}

// --- the command-line tool ---------------------------------------------------

nrbf_fixtures::ProcessResult Cli(std::vector<std::string> args) {
  // The list is taken by value, so putting the program in front leaves the caller's arguments as
  // they were.
  args.insert(args.begin(), SLIMETOY_CLI);
  return nrbf_fixtures::Run(args);
}

TEST(SlimeCli, BuildThenDumpGivesTheDocumentBack) {
  testsupport::TempDir tmp;
  MainData d = nrbf_fixtures::BigTexture();
  d.textureHue = std::numeric_limits<float>::quiet_NaN();
  d.specialEffect = static_cast<SpecialEffect>(-5);
  std::string json = cli::ToJson(d);
  d.textureHue = std::bit_cast<float>(0xFFC00000u);  // JSON has one NaN: every NaN reads back as this one
  engine::files::WriteAtomic(tmp.File("in.json"), json);
  nrbf_fixtures::ProcessResult built = Cli({"build", tmp.File("in.json"), tmp.File("out.sdata")});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  EXPECT_EQ(Canon(nrbf::Decode(engine::files::ReadBytes(tmp.File("out.sdata")))), Canon(d));
  nrbf_fixtures::ProcessResult dumped = Cli({"dump", tmp.File("out.sdata")});
  ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
  // Exact equality also means that dump prints nothing around the document, not even a final line
  // break.
  EXPECT_EQ(dumped.out, json);
}

TEST(SlimeCli, FailuresGoToStandardErrorWithStatusOne) {
  testsupport::TempDir tmp;
  // The length is given because the bytes start with a zero; without it the string would end there
  // and the file would be empty.
  engine::files::WriteAtomic(tmp.File("bad.sdata"), std::string("\0\1\0\0\0", 5));
  engine::files::WriteAtomic(tmp.File("bad.json"), std::string("{\"fingerRadius\": true}"));
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  for (const Case& c : {Case{{"dump", tmp.File("bad.sdata")}, "Invalid slime data"},
                        Case{{"dump", tmp.File("missing.sdata")}, "File not found"},
                        Case{{"build", tmp.File("bad.json"), tmp.File("x.sdata")}, "fingerRadius: expected a number"},
                        // The import dialog's reading of a share string, and its words.
                        Case{{"import", "abcde"}, "That is not a whole share string: it is cut off"},
                        Case{{"--data-dir", tmp.Path(), "--assets", tmp.Path(), "share", "Nope"},
                             "Unable to open file: Nope"}}) {
    nrbf_fixtures::ProcessResult r = Cli(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.args[0];
    // Standard output must stay empty on failure, so a caller that redirects it never takes an
    // error text for a result.
    EXPECT_TRUE(r.out.empty()) << c.args[0];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[0] << ": " << r.err;
  }
  // The refused build must not leave an output file behind, not even a partial one.
  EXPECT_FALSE(engine::files::Exists(tmp.File("x.sdata")));
}

TEST(SlimeCli, BuildWithDefaultsLaysTheSourceOverThemRecordByRecord) {
  testsupport::TempDir tmp;
  // One default for each kind of record. For a decoration's material two of them apply, the
  // general "material" first and "decorationMaterial" over it, before the source has its say.
  engine::files::WriteAtomic(tmp.File("defaults.json"), std::string(R"({
    "slime": {"fingerRadius": 2, "physicsSpeed": 0.5, "slimeMat1": {"name": "Base", "smoothness": 0.3}},
    "material": {"txScale": {"x": 1, "y": 1, "z": 0}, "color": {"r": 1, "g": 1, "b": 1, "a": 1}},
    "decoration": {"childObject": "ChildObject", "childCount": 60},
    "decorationMaterial": {"name": "Deco"}})"));
  engine::files::WriteAtomic(tmp.File("in.json"), std::string(R"({
    "physicsSpeed": 0.9,
    "slimeMat1": {"mainTx": "Tex"},
    "decoData": [{"childCount": 7, "childMaterials": [{"mainTx": "Star"}, null]}]})"));
  nrbf_fixtures::ProcessResult built =
      Cli({"build", "--defaults", tmp.File("defaults.json"), tmp.File("in.json"), tmp.File("out.sdata")});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  MainData d = nrbf::Decode(engine::files::ReadBytes(tmp.File("out.sdata")));
  EXPECT_EQ(d.fingerRadius, 2.0f);   // from the defaults
  EXPECT_EQ(d.physicsSpeed, 0.9f);   // the source wins
  EXPECT_EQ(d.fingerStrength, 0.0f); // in neither: zero
  ASSERT_TRUE(d.slimeMat1);
  EXPECT_EQ(d.slimeMat1->name, "Base");  // slime default, merged member by member
  EXPECT_EQ(d.slimeMat1->smoothness, 0.3f);
  EXPECT_EQ(d.slimeMat1->mainTx, "Tex");
  EXPECT_EQ(d.slimeMat1->txScale.x, 1.0f);  // material default
  // Defaults fill in records that exist but do not create them: slimeMat2 is in neither document
  // and stays absent in spite of the material default.
  EXPECT_FALSE(d.slimeMat2);
  ASSERT_TRUE(d.decoData && d.decoData->size() == 1 && (*d.decoData)[0]);
  const ChildElementData& set = *(*d.decoData)[0];
  EXPECT_EQ(set.childObject, "ChildObject");
  // The source's 7 replaces the default 60, while childObject, which the source leaves out, keeps
  // its default.
  EXPECT_EQ(set.childCount, 7);
  ASSERT_TRUE(set.childMaterials && set.childMaterials->size() == 2);
  const auto& star = (*set.childMaterials)[0];
  ASSERT_TRUE(star);
  EXPECT_EQ(star->name, "Deco");            // decoration material default
  EXPECT_EQ(star->txScale.y, 1.0f);         // ... laid over the material default
  EXPECT_EQ(star->mainTx, "Star");
  EXPECT_FALSE((*set.childMaterials)[1]);   // null stays null

  // A misspelled kind has to stop the build; if it were skipped, the slime would be written
  // without its defaults and nobody would be told.
  engine::files::WriteAtomic(tmp.File("bad.json"), std::string(R"({"slimes": {}})"));
  nrbf_fixtures::ProcessResult bad =
      Cli({"build", "--defaults", tmp.File("bad.json"), tmp.File("in.json"), tmp.File("x.sdata")});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("unknown record kind \"slimes\""), std::string::npos) << bad.err;
  EXPECT_FALSE(engine::files::Exists(tmp.File("x.sdata")));
}

TEST(SlimeCli, ShareAndImportUseTheFolders) {
  testsupport::TempDir tmp;
  MainData shipped = nrbf_fixtures::Typical(), mine = nrbf_fixtures::Typical();
  // The changed radius is what tells the user's Slime2 from the shipped one of the same name.
  mine.fingerRadius = 9;
  engine::files::WriteAtomic(tmp.File("assets/Slimes/Slime1.sdata"), nrbf::Encode(shipped));
  engine::files::WriteAtomic(tmp.File("assets/Slimes/Slime2.sdata"), nrbf::Encode(shipped));
  engine::files::WriteAtomic(tmp.File("user/Slimes/Slime2.sdata"), nrbf::Encode(mine));
  std::vector<std::string> folders = {"--data-dir", tmp.File("user"), "--assets", tmp.File("assets")};
  // Slime1 exists only among the assets and must be found there; Slime2 is in both folders, and
  // the user's copy must win.
  for (const auto& [name, expected] : {std::pair{"Slime1", &shipped}, std::pair{"Slime2", &mine}}) {
    std::vector<std::string> args = folders;
    args.insert(args.end(), {"share", name});
    nrbf_fixtures::ProcessResult shared = Cli(args);
    ASSERT_EQ(shared.exitCode, 0) << shared.err;
    // Must hold before the next lines, since back() on an empty string is undefined.
    ASSERT_FALSE(shared.out.empty());
    EXPECT_EQ(shared.out.back(), '\n');
    // The line break that share prints is taken off, leaving the bare string as the argument.
    nrbf_fixtures::ProcessResult imported = Cli({"import", shared.out.substr(0, shared.out.size() - 1)});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.out, cli::ToJson(*expected)) << name;
  }
}

// The command line and the import dialog read share strings the same way:
// the same strings pass, and a refused one gets the same words.
TEST(SlimeCli, ImportTakesExactlyTheStringsTheImportDialogTakes) {
  const std::string share = EncodeShareString(nrbf::Encode(nrbf_fixtures::Typical()));
  std::string wrapped;
  // Every 50 characters are followed by a carriage return, a line feed and a space, as a mail
  // program might fold them; the last piece may be shorter.
  for (size_t i = 0; i < share.size(); i += 50) wrapped += share.substr(i, 50) + "\r\n ";
  std::string standard = share;  // the standard alphabet instead of the URL-safe one
  for (char& c : standard) c = c == '-' ? '+' : c == '_' ? '/' : c;
  // Without such a character this text would equal the one "as shared", and the table would expect
  // it to be both taken and refused.
  ASSERT_NE(standard, share) << "the fixture has a '-' or '_' to turn";
  // The padded case fills the length up to a multiple of 4: a remainder of 2 adds two '=', 3 adds
  // one, and 0 adds none because of the outer remainder.
  struct Case {
    const char* what;
    std::string text;
    bool taken;
  } cases[] = {
      {"as shared", share, true},
      {"wrapped over lines", wrapped, true},
      {"padded with '='", share + std::string((4 - share.size() % 4) % 4, '='), true},
      {"in the standard alphabet", standard, false},
      {"with a '/' appended", share + "/", false},
      {"cut to a length Base64 cannot have", share.substr(0, share.size() - share.size() % 4 + 1), false},
  };
  for (const Case& c : cases) {
    // The dialog's check runs inside this process and the tool as a real one, on the same text;
    // both are held to the table, so they cannot agree on a wrong answer.
    const ShareCheck dialog = DecodeShareText(c.text);
    const nrbf_fixtures::ProcessResult cli = Cli({"import", c.text});
    EXPECT_EQ(dialog.Ok(), c.taken) << c.what << ": " << dialog.message;
    EXPECT_EQ(cli.exitCode, c.taken ? 0 : 1) << c.what << ": " << cli.err;
    if (!c.taken) {
      // The wording is compared with what the dialog's check returned, not with a fixed text, so
      // rewording it there needs no change here.
      EXPECT_NE(cli.err.find(dialog.message), std::string::npos) << c.what << ": " << cli.err;
    }
  }
}

}  // namespace
