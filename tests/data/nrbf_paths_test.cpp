// [SlimeFile] The decoder's two paths: the direct one takes the files the toy
// writes and ships, and whatever it accepts decodes exactly as the graph path
// decodes it (the graph path alone reads the other forms and names the faults).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/nrbf_fixtures.h"
#include "data/NrbfDecodePaths.h"
#include "data/NrbfEncoder.h"
#include "data/SlimeDataFormatError.h"
#include "engine/core/Files.h"
#include "tests/support/TempDir.h"

namespace {

using namespace slimetoy;

// Both paths on one stream: when the direct path takes it, the graph path must
// decode it too, to the same record (compared as written, so NaNs compare).
// Returns whether the direct path took it.
bool DirectAgreesWithGraph(const std::vector<uint8_t>& bytes, const std::string& what) {
  MainData direct;
  if (!nrbf::DecodeDirect(bytes, direct)) return false;
  try {
    EXPECT_EQ(nrbf::Encode(direct), nrbf::Encode(nrbf::DecodeGraph(bytes))) << what;
  } catch (const SlimeDataFormatError& e) {
    ADD_FAILURE() << what << ": the direct path decoded a stream the graph path refuses: " << e.what();
  }
  return true;
}

TEST(SlimeFileDecoder, ShippedSlimesAndOurFilesTakeTheDirectPath) {
  int shipped = 0;
  for (const auto& e : std::filesystem::directory_iterator(engine::files::Join(testsupport::AssetDir(), "Slimes"))) {
    if (e.path().extension() != ".sdata") continue;
    ++shipped;
    EXPECT_TRUE(DirectAgreesWithGraph(engine::files::ReadBytes(e.path().string()), e.path().string()));
  }
  EXPECT_EQ(shipped, 64);
  MainData zero;
  for (const MainData& d : {nrbf_fixtures::Typical(), nrbf_fixtures::BigTexture(), zero})
    EXPECT_TRUE(DirectAgreesWithGraph(nrbf::Encode(d), "our file"));
}

TEST(SlimeFileDecoder, EveryOneByteChangeDecodesAsTheGraphDoes) {
  const std::vector<uint8_t> good = nrbf::Encode(nrbf_fixtures::Typical());
  int taken = 0;
  for (size_t at = 0; at < good.size(); ++at) {
    for (uint8_t value : {uint8_t(good[at] ^ 1), uint8_t(good[at] ^ 0x80), uint8_t(good[at] + 1), uint8_t{0},
                          uint8_t{0xFF}}) {
      if (value == good[at]) continue;
      std::vector<uint8_t> bytes = good;
      bytes[at] = value;
      taken += DirectAgreesWithGraph(bytes, "byte " + std::to_string(at) + " set to " + std::to_string(value));
    }
  }
  EXPECT_GT(taken, 0) << "value bytes can change and keep the usual form";
  for (size_t n = 0; n < good.size(); ++n) {
    MainData d;
    EXPECT_FALSE(nrbf::DecodeDirect(std::span(good).first(n), d)) << "cut after " << n << " bytes";
  }
}

}  // namespace
