// [SlimeFile][Interop] Slime files against .NET's BinaryFormatter (Mono):
// streams it writes decode to the values it wrote, and files we write
// deserialize in it to the values we wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>

#include "bench/nrbf_fixtures.h"
#include "data/NrbfDecodePaths.h"
#include "data/NrbfDecoder.h"
#include "data/NrbfEncoder.h"
#include "engine/core/Files.h"
#include "tests/data/NrbfCanon.h"
#include "tests/support/TempDir.h"

namespace {

using namespace slimetoy;
using nrbf_test::Canon;

// The peer is required: a machine without Mono fails here instead of skipping.
void RequirePeer() {
  ASSERT_TRUE(nrbf_fixtures::HavePeer())
      << "mcs/mono were not found when the build was configured: install the Debian packages mono-mcs and "
         "mono-runtime and configure again";
}

// The peer's streams, written once for the whole suite.
class MonoWritten : public testing::TestWithParam<const char*> {
 protected:
  // Only records the outcome. SetUp does the asserting, so each test reports a missing or failing
  // peer itself.
  static void SetUpTestSuite() {
    dir_ = std::make_unique<testsupport::TempDir>();
    if (!nrbf_fixtures::HavePeer()) return;
    nrbf_fixtures::ProcessResult r = nrbf_fixtures::RunPeer({"write", dir_->Path()});
    written_ = r.exitCode == 0;
    error_ = r.err;
  }
  // Resetting the pointer destroys the temporary folder object at the end of the suite instead of
  // at program exit.
  static void TearDownTestSuite() { dir_.reset(); }

  void SetUp() override {
    RequirePeer();
    ASSERT_TRUE(written_) << "the peer could not write its streams: " << error_;
  }

  static MainData Decode(const std::string& name) {
    return nrbf::Decode(engine::files::ReadBytes(dir_->File(name + ".sdata")));
  }
  // The text the peer wrote next to each stream. It has to match Canon character for character, so
  // the two printers can only be changed together.
  static std::string Expected(const std::string& name) { return engine::files::ReadText(dir_->File(name + ".expected")); }

  static inline std::unique_ptr<testsupport::TempDir> dir_;
  // Stays false when there is no peer, as SetUpTestSuite then returns before running it.
  static inline bool written_ = false;
  static inline std::string error_;
};

TEST_P(MonoWritten, DecodesToTheValuesItWrote) {
  std::string name = GetParam();
  EXPECT_EQ(Canon(Decode(name)), Expected(name));
}

// Each name must be a stream the peer writes. It also becomes part of the test's name, where gtest
// accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(SlimeFile, MonoWritten,
                         testing::Values("typical", "shared_strings", "long_strings", "many_nulls", "spare_capacity",
                                         "odd_values", "big_texture", "typeless", "other_library", "missing_member",
                                         "extra_member"),
                         [](const testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

// Its streams of our classes as they are take the direct path, to the same
// record as the graph path; the reshaped ones (no member types, a member more)
// only the graph path reads.
TEST_P(MonoWritten, TakesTheDirectPathUnlessReshaped) {
  std::string name = GetParam();
  std::vector<uint8_t> bytes = engine::files::ReadBytes(dir_->File(name + ".sdata"));
  MainData direct;
  // A stream of another shape makes DecodeDirect return false instead of throwing, which leaves
  // the graph path to read it.
  bool taken = nrbf::DecodeDirect(bytes, direct);
  EXPECT_EQ(taken, name != "typeless" && name != "extra_member");
  if (taken) {
    // Compared as encoded bytes because == on the records would call a NaN unequal to itself.
    EXPECT_EQ(nrbf::Encode(direct), nrbf::Encode(nrbf::DecodeGraph(bytes)));
  }
}

TEST_F(MonoWritten, SpareCapacityYieldsOnlyTheEntries) {
  // A .NET list is serialized with its whole backing array and a separate size, so decoding has to
  // stop at the size and drop the unused places.
  MainData d = Decode("spare_capacity");
  ASSERT_TRUE(d.decoData);
  EXPECT_EQ(d.decoData->size(), 1u);
}

TEST_F(MonoWritten, MissingMembersAreZeroAndExtraOnesIgnored) {
  MainData older = Decode("missing_member");
  // A number missing from the stream reads as zero, while an optional member stays without a
  // value.
  EXPECT_EQ(older.fingerRadius, 0.0f);
  EXPECT_EQ(older.movementSoundDecayDuration, 0.0f);
  EXPECT_FALSE(older.decoData.has_value());
  ASSERT_TRUE(older.slimeMat1);
  EXPECT_FALSE(older.slimeMat1->userTexturePng.has_value());
  EXPECT_EQ(older.slimeMat1->mainTx, "__user") << "the members it has are still read";

  MainData newer = Decode("extra_member");
  EXPECT_EQ(Canon(newer), Canon(Decode("typical")));
}

TEST_F(MonoWritten, SharedAndNonAsciiStringsReadAsText) {
  MainData shared = Decode("shared_strings");
  // BinaryFormatter writes a repeated string once and refers to it afterwards; both the first use
  // and the reference must give the text.
  EXPECT_EQ(shared.slimeMat1->name, "SharedName");
  EXPECT_EQ((*shared.decoData)[1]->childObject, "SharedName");
  MainData longer = Decode("long_strings");
  // The length is stored in groups of seven bits, and 70000 needs three of them.
  EXPECT_EQ(longer.slimeMat2->name->size(), 70000u);
  EXPECT_EQ((*longer.decoData)[0]->decoName, "スライムの星");
  // Emoji lie outside the 16-bit range, and the accent is a separate character that must not be
  // merged with the e.
  EXPECT_EQ((*longer.decoData)[1]->decoName, "Glitter 🎉🦄 e\u0301");
}

TEST_F(MonoWritten, OurRewriteOfItsStreamsReadsBackInIt) {
  // Their stream -> our record -> our stream -> their reader: the same values.
  testsupport::TempDir tmp;
  for (const char* name : {"typical", "many_nulls", "odd_values", "long_strings", "missing_member"}) {
    std::string path = tmp.File(std::string(name) + ".sdata");
    // Our encoder writes a complete record, so even the stream with missing members has to come
    // back with the values its expected text lists.
    engine::files::WriteAtomic(path, nrbf::Encode(Decode(name)));
    nrbf_fixtures::ProcessResult r = nrbf_fixtures::RunPeer({"read", path});
    ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err;
    EXPECT_EQ(r.out, Expected(name)) << name;
  }
}

// --- our files in their reader ---------------------------------------------

struct OurFile {
  const char* name;
  // A function rather than a record, so the data is built when the test runs and not while the
  // tests are registered.
  std::function<MainData()> make;
};

class MonoReads : public testing::TestWithParam<OurFile> {};

// Collects values at the edges of what a record can hold, to show that writing does not tidy them
// up.
MainData Unusual() {
  MainData d = nrbf_fixtures::Typical();
  // This and the next two enum values have no named constant; the number itself has to survive.
  d.specialEffect = static_cast<SpecialEffect>(7);
  d.flipProtectionLevel = static_cast<FlipProtectionLevel>(33);
  d.lightType = static_cast<LightKind>(-1);
  d.textureHue = std::numeric_limits<float>::quiet_NaN();
  d.refractionLevel = -std::numeric_limits<float>::infinity();
  // Equal to 0 under ==, so only the printed form can show whether the sign was kept.
  d.velocityDecay = -0.0f;
  d.tightnessFactor = std::numeric_limits<float>::denorm_min();
  d.childObject = "";
  // Only the entry at 150 gets filled, leaving runs of 150 nulls before it and 149 after it, which
  // the format can store as counted runs.
  d.childMaterials = std::vector<std::optional<MaterialData>>(300);
  (*d.childMaterials)[150] = nrbf_fixtures::Material("Middle", "", 0.5f);
  // The text ends in characters of several UTF-8 bytes, so its length in bytes is greater than its
  // number of characters.
  d.slimeMat1->name = std::string(20000, 'x') + "ÄÖÜ スライム 🎉";
  d.slimeMat2.reset();
  d.lightData.reset();
  // A null entry, followed by one that exists but holds only defaults; the reader must still tell
  // them apart.
  d.decoData->push_back(std::nullopt);
  d.decoData->push_back(ChildElementData{});
  return d;
}

TEST_P(MonoReads, OurFileToTheSameValues) {
  RequirePeer();
  MainData data = GetParam().make();
  testsupport::TempDir tmp;
  std::string path = tmp.File("ours.sdata");
  engine::files::WriteAtomic(path, nrbf::Encode(data));
  nrbf_fixtures::ProcessResult r = nrbf_fixtures::RunPeer({"read", path});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The peer prints what it has deserialized, and that must equal our text for the record before
  // it was encoded.
  EXPECT_EQ(r.out, Canon(data));
}

INSTANTIATE_TEST_SUITE_P(SlimeFile, MonoReads,
                         testing::Values(OurFile{"Typical", nrbf_fixtures::Typical},
                                         OurFile{"BigTexture", nrbf_fixtures::BigTexture},
                                         OurFile{"AllZero", [] { return MainData{}; }},
                                         OurFile{"Unusual", Unusual},
                                         OurFile{"EmptyList",
                                                 [] {
                                                   MainData d = nrbf_fixtures::Typical();
                                                   // Replaces the sets with a list that is present but
                                                   // empty, which is not the same as an absent one.
                                                   d.decoData.emplace();
                                                   return d;
                                                 }}),
                         [](const testing::TestParamInfo<OurFile>& p) { return std::string(p.param.name); });

}  // namespace
