// [SlimeFile][Codec] The slime file codec on its own: round trips, the form
// the writer produces, hand-made valid streams and hostile ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "bench/nrbf_fixtures.h"
#include "data/NrbfDecoder.h"
#include "data/NrbfEncoder.h"
#include "data/NrbfFormat.h"
#include "data/SlimeDataFormatError.h"
#include "tests/data/NrbfCanon.h"
#include "tests/data/NrbfStreamBuilder.h"

namespace {

using namespace slimetoy;
using nrbf_test::Canon;
using nrbf_test::StreamBuilder;
using nrbf::BinaryType;
using nrbf::PrimitiveType;
using nrbf::RecordType;

// GoogleTest wants unique names of letters, digits and underscores, so the name fields in the
// tables below must keep to that. The template serves any parameter type that has a name member.
template <class P>
std::string CaseName(const testing::TestParamInfo<P>& p) {
  return p.param.name;
}

// Takes the bit pattern as it is, the only way here to choose the sign and payload of a NaN.
float Bits(uint32_t u) { return std::bit_cast<float>(u); }

// Moves on by one byte after a match, not by the length of the needle, so overlapping matches
// count too: "aa" occurs twice in "aaa".
size_t Occurrences(const std::vector<uint8_t>& bytes, std::string_view needle) {
  size_t n = 0;
  auto it = bytes.begin();
  while ((it = std::search(it, bytes.end(), needle.begin(), needle.end())) != bytes.end()) {
    ++n;
    ++it;
  }
  return n;
}

// --- round trips -----------------------------------------------------------

MainData LegacyMembersSet() {
  MainData d = nrbf_fixtures::Typical();
  d.hasLightData = true;
  d.lightType = LightKind::Point;
  d.lightIntensity = 2;
  d.lightColor = {0.1f, 0.2f, 0.3f, 0.4f};
  d.lightLocalPos = {1, 2, 3};
  d.lightLocalRotation = {0, 0.7071f, 0, 0.7071f};
  d.childObject = "LegacyChild";
  // One material and one null entry, so the old child list carries both kinds through the codec.
  d.childMaterials = std::vector<std::optional<MaterialData>>{nrbf_fixtures::Material("Old", "OldTx", 0.4f), std::nullopt};
  d.childCount = 5;
  d.allowChild3dRotation = true;
  d.allowChildStretch = true;
  d.childScale = 0.5f;
  d.childHeight = 0.25f;
  return d;
}

MainData OddValues() {
  MainData d = nrbf_fixtures::Typical();
  // The enum members are cast from plain integers, negative ones and the 32-bit minimum included.
  // The codec has to carry the number itself and must not fold it into a known enumerator.
  d.specialEffect = static_cast<SpecialEffect>(7);
  d.flipProtectionLevel = static_cast<FlipProtectionLevel>(-33);
  d.lightData->lightType = static_cast<LightKind>(99);
  d.lightType = static_cast<LightKind>(std::numeric_limits<int32_t>::min());
  d.textureHue = Bits(0x7FC00001);      // quiet NaN with a payload
  d.refractionLevel = Bits(0xFFC00000);  // negative quiet NaN
  d.velocityDecay = Bits(0x7FA00000);    // signalling NaN
  // Equal to 0.0f under ==, so only a comparison of the bits notices a lost sign.
  d.stretchFactor = -0.0f;
  d.tightnessFactor = std::numeric_limits<float>::denorm_min();
  d.physicsSpeed = std::numeric_limits<float>::max();
  d.pokeEffect = -std::numeric_limits<float>::infinity();
  d.fingerPressStrength = std::numeric_limits<float>::infinity();
  d.childCount = std::numeric_limits<int32_t>::min();
  (*d.decoData)[0]->childCount = std::numeric_limits<int32_t>::max();
  return d;
}

MainData Strings() {
  MainData d = nrbf_fixtures::Typical();
  d.childObject = "";                              // empty, not null
  d.slimeMat1->detailAlbedoTx = std::nullopt;      // null, not empty
  d.slimeMat1->name = std::string(127, 'a');       // one-byte length prefix, at its limit
  d.slimeMat1->mainTx = std::string(128, 'b');     // two-byte prefix
  d.slimeMat1->normalTx = std::string(16384, 'c');  // three-byte prefix
  // Still a three-byte prefix, which reaches up to 2097151, but longer than a 16-bit length could
  // hold.
  d.slimeMat2->name = std::string(70000, 'd');
  // The prefix counts UTF-8 bytes, not characters, so here the two numbers differ.
  d.slimeMat2->mainTx = "Schleim – ÄÖÜ ß, スライム, 🎉";
  // The explicit length 10 (3 + 1 + 6) is needed because the constructor would otherwise stop at
  // the embedded zero.
  d.slimeMat2->metallicTx = std::string("nul\0inside", 10);
  (*d.decoData)[0]->decoName = "SlimeNormal";  // the same text as other members: written once
  return d;
}

MainData Nulls() {
  MainData d = nrbf_fixtures::Typical();
  d.lightData.reset();
  d.slimeMat2.reset();
  // The sum alternates one material with the run of nulls after it: gaps of 1, 2, 255, 256 and a
  // last one of 1000, 1519 entries in all. The format has a single null, a run with a one-byte
  // count and a run with a 32-bit count, so 255 and 256 stand on either side of the step between
  // the last two.
  std::vector<std::optional<MaterialData>> mats(1 + 1 + 1 + 2 + 1 + 255 + 1 + 256 + 1 + 1000);
  size_t at = 0;
  for (size_t gap : {1, 2, 255, 256}) {
    mats[at] = nrbf_fixtures::Material("M" + std::to_string(gap), "", 0.1f);
    // Skips the material and its gap, which leaves the nulls the vector was created with. The
    // materials land at 0, 2, 5 and 261, and the loop ends with at = 518, the place of the last
    // one.
    at += 1 + gap;
  }
  mats[at] = nrbf_fixtures::Material("Last", "", 0.2f);
  (*d.decoData)[0]->childMaterials = std::move(mats);
  (*d.decoData)[1]->childMaterials = std::vector<std::optional<MaterialData>>{};  // empty, not null
  // These two follow the sets Typical supplies and become entries 2 and 3, the indexes
  // RoundTripKeepsValuesTheCanonCannotShow reads.
  d.decoData->push_back(std::nullopt);
  d.decoData->push_back(ChildElementData{});
  d.slimeMat1->userTexturePng = std::vector<uint8_t>{};  // empty, not null
  return d;
}

MainData EmptyList() {
  MainData d = nrbf_fixtures::Typical();
  // Present but without entries, which must not come back as an absent list.
  d.decoData.emplace();
  return d;
}

struct RoundTripCase {
  const char* name;
  // A function and not a finished record, so each record is built when its own test runs.
  std::function<MainData()> make;
};

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, DecodesToTheSameBits) {
  MainData original = GetParam().make();
  std::vector<uint8_t> bytes = nrbf::Encode(original);
  MainData decoded = nrbf::Decode(bytes);
  // Compared through Canon because a NaN is unequal to itself, so float equality could never pass
  // for OddValues.
  EXPECT_EQ(Canon(decoded), Canon(original));
  EXPECT_EQ(nrbf::Encode(decoded), bytes) << "writing the decoded record must give the same stream";
}

// The last argument puts the case name into the test name, as in
// SlimeFile/RoundTrip.DecodesToTheSameBits/Nulls, so a single case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(SlimeFile, RoundTrip,
                         testing::Values(RoundTripCase{"Typical", nrbf_fixtures::Typical},
                                         RoundTripCase{"BigTexture", nrbf_fixtures::BigTexture},
                                         RoundTripCase{"AllZero", [] { return MainData{}; }},
                                         RoundTripCase{"LegacyMembersSet", LegacyMembersSet},
                                         RoundTripCase{"OddValues", OddValues},
                                         RoundTripCase{"Strings", Strings},
                                         RoundTripCase{"Nulls", Nulls},
                                         RoundTripCase{"EmptyList", EmptyList}),
                         CaseName<RoundTripCase>);

// Uses the record's own == where RoundTrip goes through Canon, then looks at a null entry and at a
// default one. The default childCount is 1000 while the decoder starts its sets from zero, so the
// 1000 must really have been written and read.
TEST(SlimeFileCodec, RoundTripKeepsValuesTheCanonCannotShow) {
  MainData original = Nulls();
  MainData decoded = nrbf::Decode(nrbf::Encode(original));
  EXPECT_EQ(decoded, original);
  ASSERT_TRUE(decoded.decoData);
  EXPECT_FALSE((*decoded.decoData)[2].has_value());
  EXPECT_EQ((*decoded.decoData)[3]->childCount, 1000) << "a default decoration set keeps its own values";
}

// --- the writer's form -----------------------------------------------------

TEST(SlimeFileCodec, WriterUsesTheBinaryFormatterForm) {
  MainData d = nrbf_fixtures::Typical();
  // With a material at each end, 300 nulls lie between them. That is more than a one-byte count
  // can hold, so the writer must use the 32-bit form; 300 is 0x12C, stored low byte first as 2C 01
  // 00 00, the run searched for at the end.
  std::vector<std::optional<MaterialData>> mats(302);
  mats.front() = nrbf_fixtures::Material("First", "", 0.1f);
  mats.back() = nrbf_fixtures::Material("Last", "", 0.1f);
  (*d.decoData)[0]->childMaterials = mats;
  std::vector<uint8_t> bytes = nrbf::Encode(d);

  // One record type byte and four 32-bit integers make 17 bytes, which is why the next record is
  // looked for at index 17.
  const std::vector<uint8_t> header = {0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_GT(bytes.size(), header.size());
  EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin())) << "root id 1, header id -1, version 1.0";
  EXPECT_EQ(bytes.back(), static_cast<uint8_t>(RecordType::MessageEnd));
  EXPECT_EQ(bytes[17], static_cast<uint8_t>(RecordType::BinaryLibrary)) << "the library precedes the first class";

  // Puts the one-byte length in front, so a match is a whole string of that length and not a piece
  // of a longer one. It holds for texts of up to 127 bytes only.
  auto prefixed = [](std::string_view text) { return std::string(1, static_cast<char>(text.size())) + std::string(text); };
  EXPECT_EQ(Occurrences(bytes, prefixed(nrbf::kRecordsLibrary)), 1u) << "one library record each";
  EXPECT_EQ(Occurrences(bytes, prefixed(nrbf::kEngineLibrary)), 1u);
  // The class name (17 bytes), the member count 4 as four bytes, then the first member name with
  // its length: 17 + 4 + 2 = 23. The length is given because the text contains zeros.
  EXPECT_EQ(Occurrences(bytes, std::string("SerializableColor\x04\0\0\0\x01r", 23)), 1u)
      << "the colour layout is written once; later colours refer to it by id";
  EXPECT_EQ(Occurrences(bytes, "SlimeNormal"), 1u) << "a repeated string is written once and referenced";
  const uint8_t run300[] = {static_cast<uint8_t>(RecordType::ObjectNullMultiple), 0x2C, 0x01, 0, 0};
  EXPECT_EQ(Occurrences(bytes, std::string_view(reinterpret_cast<const char*>(run300), sizeof run300)), 1u);
}

// --- hand-made valid streams -----------------------------------------------

// Header, library 2, and a MainData root written by `members`.
std::vector<uint8_t> RootStream(const std::function<void(StreamBuilder&)>& members) {
  // The callback must give the root object id 1, the id Header() announces by default, and its
  // classes may name library 2. The end record is added here, so callers leave it out.
  StreamBuilder s;
  s.Header().Library(2);
  members(s);
  s.End();
  return s.bytes;
}

TEST(SlimeFileCodec, MatchesMembersByNameSkipsUnknownOnesAndZeroesMissingOnes) {
  std::vector<uint8_t> bytes = RootStream([](StreamBuilder& s) {
    s.Rec(RecordType::ClassWithMembersAndTypes).I32(1).Text("MainData").I32(5);
    s.Text("futureGrid").Text("fingerStrength").Text("childObject").Text("futureCount").Text("fingerRadius");
    // The type bytes of all five members come first, and the extra details follow in the same
    // order. String needs no detail, so only four primitive types follow the five bytes.
    s.Type(BinaryType::PrimitiveArray).Type(BinaryType::Primitive).Type(BinaryType::String);
    s.Type(BinaryType::Primitive).Type(BinaryType::Primitive);
    s.Prim(PrimitiveType::Double).Prim(PrimitiveType::Single).Prim(PrimitiveType::Int64).Prim(PrimitiveType::Single);
    s.I32(2);
    // Objects 7 and 8 appear only after the root record, so the decoder has to remember the
    // reference and fill it in once the object has been read.
    s.Rec(RecordType::MemberReference).I32(7);     // futureGrid: a forward reference
    s.F32(0.75f);                                   // fingerStrength
    s.Rec(RecordType::MemberReference).I32(8);      // childObject: the string comes later
    // An Int64 written as two 32-bit halves, low half first. The member is unknown, yet all eight
    // bytes must be skipped, or fingerRadius would be read from the wrong place.
    s.I32(1).I32(0);                                // futureCount (Int64)
    s.F32(1.5f);                                    // fingerRadius
    // Two doubles are 16 bytes, hence four zero integers. Without a correct skip the string record
    // after them would not be found.
    s.Rec(RecordType::ArraySinglePrimitive).I32(7).I32(2).Prim(PrimitiveType::Double).I32(0).I32(0).I32(0).I32(0);
    s.Rec(RecordType::BinaryObjectString).I32(8).Text("Template");
  });
  MainData d = nrbf::Decode(bytes);
  EXPECT_EQ(d.fingerRadius, 1.5f);
  EXPECT_EQ(d.fingerStrength, 0.75f);
  EXPECT_EQ(d.childObject, "Template");
  EXPECT_FALSE(d.isFixedDuringSwipe) << "a member the stream lacks stays zero";
  EXPECT_FALSE(d.decoData.has_value());
  EXPECT_FALSE(d.lightData.has_value());
}

TEST(SlimeFileCodec, ReadsRecordsWithoutMemberTypesAndOtherArrayForms) {
  // MainData without member types; slimeMat1 a MaterialData without types whose
  // texture is a BinaryArray of bytes; the list without types, its items an
  // ArraySingleObject with a null run.
  std::vector<uint8_t> bytes = RootStream([](StreamBuilder& s) {
    // Without member types in the stream, the decoder has to take each member's type from what it
    // knows about the class name and the member name.
    s.Rec(RecordType::ClassWithMembers).I32(1).Text("MainData").I32(3);
    s.Text("slimeMat1").Text("decoData").Text("specialEffect").I32(2);
    s.Rec(RecordType::MemberReference).I32(3);
    s.Rec(RecordType::MemberReference).I32(4);
    // The enum member arrives as a small class record with a single value__ member, here 7. It is
    // written in place, and its object id is negative.
    s.Rec(RecordType::ClassWithMembers).I32(-5).Text("AnyName.Effect").I32(1).Text("value__").I32(2).I32(7);
    s.Rec(RecordType::ClassWithMembers).I32(3).Text("MaterialData").I32(2).Text("userTexturePng").Text("name").I32(2);
    s.Rec(RecordType::MemberReference).I32(6);
    s.Rec(RecordType::BinaryObjectString).I32(9).Text("Mat");
    s.Rec(RecordType::SystemClassWithMembers).I32(4).Text("System.Collections.Generic.List`1[[ChildElementData, X]]");
    s.I32(3).Text("_items").Text("_size").Text("_version");
    // The items are a reference to array 10, _size is 2 and _version is 9. A system class names no
    // library, so the values follow the member names directly.
    s.Rec(RecordType::MemberReference).I32(10).I32(2).I32(9);
    // Array id 6, array kind 0 (single), rank 1 and length 3, then the element type. The three
    // bytes follow without record headers.
    s.Rec(RecordType::BinaryArray).I32(6).U8(0).I32(1).I32(3).Type(BinaryType::Primitive).Prim(PrimitiveType::Byte);
    s.U8(1).U8(2).U8(3);
    // The five slots are filled by one null, one ChildElementData and a run of three nulls. As
    // _size is 2, only the first two become list entries; the rest is spare capacity.
    s.Rec(RecordType::ArraySingleObject).I32(10).I32(5);
    s.Rec(RecordType::ObjectNullMultiple256).U8(1);
    s.Rec(RecordType::ClassWithMembers).I32(11).Text("ChildElementData").I32(1).Text("childCount").I32(2).I32(42);
    s.Rec(RecordType::ObjectNullMultiple).I32(3);
  });
  MainData d = nrbf::Decode(bytes);
  EXPECT_EQ(d.specialEffect, static_cast<SpecialEffect>(7));
  ASSERT_TRUE(d.slimeMat1);
  EXPECT_EQ(d.slimeMat1->name, "Mat");
  EXPECT_EQ(d.slimeMat1->userTexturePng, (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_TRUE(d.decoData);
  ASSERT_EQ(d.decoData->size(), 2u) << "the list yields its first _size entries";
  EXPECT_FALSE((*d.decoData)[0].has_value());
  ASSERT_TRUE((*d.decoData)[1].has_value());
  EXPECT_EQ((*d.decoData)[1]->childCount, 42);
  EXPECT_FALSE((*d.decoData)[1]->decoName.has_value()) << "decoded sets start from zero, not from the defaults";
}

// --- hostile streams -------------------------------------------------------

struct BadStream {
  // One stream that must be refused. The bytes come from a function, so the large streams are
  // built only when their test runs, and the message fragment proves that the intended check
  // refused the stream and not some other one on the way.
  const char* name;
  std::function<std::vector<uint8_t>()> bytes;
  const char* message;  // a fragment of the error
};

class Rejects : public testing::TestWithParam<BadStream> {};

TEST_P(Rejects, WithSlimeDataFormatError) {
  std::vector<uint8_t> bytes = GetParam().bytes();
  try {
    // Only SlimeDataFormatError is caught, so any other exception fails the test too.
    nrbf::Decode(bytes);
    FAIL() << "decoded a bad stream";
  } catch (const SlimeDataFormatError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

// The root has object id 1 and uses library 2, the ids that the repeated-id cases collide with. No
// end record is written unless tail does it, and NoMessageEnd relies on that.
std::vector<uint8_t> OneFloat(const std::function<void(StreamBuilder&)>& tail = {}) {
  StreamBuilder s;
  s.Header().Library(2).ClassHeader(1, "MainData", {"fingerRadius"}, PrimitiveType::Single, 2).F32(1);
  // An empty std::function is false here, and calling it would throw.
  if (tail) tail(s);
  return s.bytes;
}

// A MainData whose one member `name` (category `type`) holds what `value` writes.
std::vector<uint8_t> OneMember(const char* name, BinaryType type, const std::function<void(StreamBuilder&)>& value) {
  return RootStream([&](StreamBuilder& s) {
    s.Rec(RecordType::ClassWithMembersAndTypes).I32(1).Text("MainData").I32(1).Text(name).Type(type);
    // What follows the type byte depends on the category: a class gives its name and library id, a
    // system class its name, primitives and primitive arrays a primitive type. Strings and plain
    // objects add nothing. A missing piece would shift all the bytes after it.
    if (type == BinaryType::Class) s.Text("Whatever").I32(2);
    if (type == BinaryType::SystemClass) s.Text("Whatever");
    if (type == BinaryType::Primitive || type == BinaryType::PrimitiveArray) s.Prim(PrimitiveType::Int32);
    s.I32(2);
    value(s);
  });
}

// A list whose _size and array length are chosen separately, so they can contradict each other:
// (5, 4) counts one entry too many, and (-1, 0) has a negative size over an empty array.
std::vector<uint8_t> ListOf(int32_t size, int32_t capacity) {
  return OneMember("decoData", BinaryType::SystemClass, [&](StreamBuilder& s) {
    s.Rec(RecordType::SystemClassWithMembers).I32(3).Text("System.Collections.Generic.List`1[[ChildElementData]]");
    s.I32(2).Text("_items").Text("_size");
    s.Rec(RecordType::ArraySingleObject).I32(4).I32(capacity);
    // A run of zero nulls is an error of its own, so an array without slots must write no run, or
    // the wrong check would refuse the stream.
    if (capacity > 0) s.Rec(RecordType::ObjectNullMultiple).I32(capacity);
    s.I32(size);
  });
}

std::vector<uint8_t> DeepNesting() {
  StreamBuilder s;
  s.Header().Library(2);
  for (int i = 0; i < 100000; ++i) {
    // The value of x is simply the next record, so each turn goes one level deeper and no object
    // is ever finished. Each level has its own id to keep the repeated-id check out of the way. A
    // decoder that recursed without a depth limit would run out of stack.
    s.Rec(RecordType::ClassWithMembersAndTypes).I32(i + 1).Text("N").I32(1).Text("x").Type(BinaryType::Object).I32(2);
  }
  return s.bytes;
}

// 200 000 references to one material with a 20 KB name: a 1 MB stream that
// would decode to 4 GB.
std::vector<uint8_t> Amplified() {
  return OneMember("childMaterials", BinaryType::Class, [](StreamBuilder& s) {
    s.Rec(RecordType::MemberReference).I32(3);
    s.Rec(RecordType::ArraySingleObject).I32(3).I32(200000);
    // Each reference takes 5 bytes, a type and an id, and is valid by itself. Only the running
    // total shows the problem: 200000 copies of a 20000-byte name.
    for (int i = 0; i < 200000; ++i) s.Rec(RecordType::MemberReference).I32(4);
    s.Rec(RecordType::ClassWithMembersAndTypes).I32(4).Text("MaterialData").I32(1).Text("name");
    s.Type(BinaryType::String).I32(2);
    s.Rec(RecordType::BinaryObjectString).I32(5).Text(std::string(20000, 'n'));
  });
}

// Goes from the framing of the stream through ids, the root, null runs, arrays, strings and class
// layouts to limits on the whole stream. Apart from the intended defect a stream should be sound
// up to the point where it is refused, since an earlier error would give another message.
INSTANTIATE_TEST_SUITE_P(
    SlimeFile, Rejects,
    testing::Values(
        BadStream{"Empty", [] { return std::vector<uint8_t>{}; }, "the stream is empty"},
        BadStream{"NoHeader", [] { return std::vector<uint8_t>{11}; }, "does not start with a header"},
        BadStream{"OtherVersion",
                  [] { return StreamBuilder().Rec(RecordType::SerializationHeader).I32(1).I32(-1).I32(2).I32(0).End().bytes; },
                  "version 2.0"},
        BadStream{"NoMessageEnd", [] { return OneFloat(); }, "the stream ends inside a record"},
        BadStream{"UnknownRecordType", [] { return OneFloat([](StreamBuilder& s) { s.U8(0x20).End(); }); },
                  "record type 32"},
        BadStream{"RemotingMessage", [] { return OneFloat([](StreamBuilder& s) { s.U8(21).End(); }); }, "record type 21"},
        BadStream{"NullAtTopLevel",
                  [] { return OneFloat([](StreamBuilder& s) { s.Rec(RecordType::ObjectNull).End(); }); },
                  "record type 10 cannot stand here"},
        BadStream{"RepeatedObjectId",
                  [] {
                    return OneFloat([](StreamBuilder& s) {
                      s.Rec(RecordType::BinaryObjectString).I32(1).Text("again").End();
                    });
                  },
                  "object id 1 appears twice"},
        BadStream{"RepeatedLibraryId", [] { return OneFloat([](StreamBuilder& s) { s.Library(2).End(); }); },
                  "library id 2 appears twice"},
        BadStream{"UnknownLibrary",
                  [] {
                    StreamBuilder s;
                    // No library record comes before this class, so the id 9 it names has never
                    // been declared.
                    s.Header().ClassHeader(1, "MainData", {"fingerRadius"}, PrimitiveType::Single, 9).F32(1).End();
                    return s.bytes;
                  },
                  "unknown library id 9"},
        BadStream{"ReferenceNeverResolved",
                  [] {
                    // A reference may point forward, so the missing object can be reported only
                    // after the end record has been reached.
                    return OneMember("childObject", BinaryType::String,
                                     [](StreamBuilder& s) { s.Rec(RecordType::MemberReference).I32(99); });
                  },
                  "reference to object 99"},
        BadStream{"RootOfAnotherClass",
                  [] {
                    StreamBuilder s;
                    s.Header().Library(2).ClassHeader(1, "MaterialData", {"metallic"}, PrimitiveType::Single, 2);
                    return s.F32(1).End().bytes;
                  },
                  "root object is a MaterialData"},
        BadStream{"RootMissing",
                  [] {
                    StreamBuilder s;
                    // The header names object 7 as the root, while the one object in the stream
                    // has id 1.
                    s.Header(7).Library(2).ClassHeader(1, "MainData", {"fingerRadius"}, PrimitiveType::Single, 2);
                    return s.F32(1).End().bytes;
                  },
                  "root object 7 is missing"},
        BadStream{"RootIsAString",
                  [] { return StreamBuilder().Header().Rec(RecordType::BinaryObjectString).I32(1).Text("x").End().bytes; },
                  "root object is not a class record"},
        BadStream{"NullRunInAMember",
                  [] {
                    // A member is a single slot, so a run of nulls has no place there; runs are
                    // for array items.
                    return OneMember("childObject", BinaryType::String,
                                     [](StreamBuilder& s) { s.Rec(RecordType::ObjectNullMultiple256).U8(2); });
                  },
                  "a run of nulls outside an array"},
        BadStream{"NullRunPastTheArray",
                  [] {
                    return OneMember("childMaterials", BinaryType::Class, [](StreamBuilder& s) {
                      // Three nulls for an array of two: the run has to be checked against the
                      // free slots before they are filled.
                      s.Rec(RecordType::ArraySingleObject).I32(3).I32(2).Rec(RecordType::ObjectNullMultiple256).U8(3);
                    });
                  },
                  "past the end of the array"},
        BadStream{"EmptyNullRun",
                  [] {
                    return OneMember("childMaterials", BinaryType::Class, [](StreamBuilder& s) {
                      s.Rec(RecordType::ArraySingleObject).I32(3).I32(2).Rec(RecordType::ObjectNullMultiple256).U8(0);
                    });
                  },
                  "empty run of nulls"},
        BadStream{"NegativeArrayLength",
                  [] {
                    return OneMember("childMaterials", BinaryType::Class,
                                     [](StreamBuilder& s) { s.Rec(RecordType::ArraySingleObject).I32(3).I32(-1); });
                  },
                  "negative array length"},
        BadStream{"HugeByteArray",
                  [] {
                    return OneMember("x", BinaryType::PrimitiveArray, [](StreamBuilder& s) {
                      // Claims 2147483647 bytes and carries one. The expected message is about the
                      // end of the stream, so the length must be held against the bytes left and
                      // not first be used to make room.
                      s.Rec(RecordType::ArraySinglePrimitive).I32(3).I32(0x7FFFFFFF).Prim(PrimitiveType::Byte).U8(1);
                    });
                  },
                  "ends inside an array"},
        BadStream{"HugeDoubleArray",
                  [] {
                    return OneMember("x", BinaryType::PrimitiveArray, [](StreamBuilder& s) {
                      // 0x40000000 elements of 8 bytes are 2^33 bytes, which wraps to 0 in 32
                      // bits. The size check has to use wider arithmetic or divide the remaining
                      // bytes instead.
                      s.Rec(RecordType::ArraySinglePrimitive).I32(3).I32(0x40000000).Prim(PrimitiveType::Double);
                    });
                  },
                  "ends inside an array"},
        BadStream{"HugeStringLength",
                  [] {
                    return OneMember("childObject", BinaryType::String, [](StreamBuilder& s) {
                      // Seven bits count in each byte, low ones first: four times 0xFF gives 28
                      // set bits and 0x07 adds three, so the length is 2^31 - 1. The prefix is
                      // well formed, but no text follows it.
                      s.Rec(RecordType::BinaryObjectString).I32(3).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x07);
                    });
                  },
                  "ends inside a string"},
        BadStream{"StringLengthTooLong",
                  [] {
                    return OneMember("childObject", BinaryType::String, [](StreamBuilder& s) {
                      // The fifth byte still has its top bit set and so asks for a sixth, more
                      // than a 32-bit length can need.
                      s.Rec(RecordType::BinaryObjectString).I32(3).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(1);
                    });
                  },
                  "longer than five bytes"},
        BadStream{"HugeMemberCount",
                  [] {
                    // Announces 2^31 - 1 member names and supplies one, so the count cannot be
                    // used to reserve space before it is checked.
                    return StreamBuilder().Header().Rec(RecordType::ClassWithMembersAndTypes).I32(1).Text("MainData")
                        .I32(0x7FFFFFFF).Text("a").bytes;
                  },
                  "ends inside a member list"},
        BadStream{"ArrayElementCountOverflow",
                  [] {
                    return OneMember("childMaterials", BinaryType::Class, [](StreamBuilder& s) {
                      // Array kind 2 is rectangular, here of rank 3. The lengths multiply to 2^48,
                      // and the first two alone give 2^32, which is 0 in 32 bits, so the product
                      // has to be checked in a wider type.
                      s.Rec(RecordType::BinaryArray).I32(3).U8(2).I32(3).I32(65536).I32(65536).I32(65536);
                    });
                  },
                  "larger than 2^31 - 1"},
        BadStream{"SingleArrayOfRankTwo",
                  [] {
                    return OneMember("childMaterials", BinaryType::Class, [](StreamBuilder& s) {
                      // Kind 0 is a one-dimensional array, so any rank but 1 contradicts it.
                      s.Rec(RecordType::BinaryArray).I32(3).U8(0).I32(2).I32(1).I32(1);
                    });
                  },
                  "array rank 2 out of range"},
        BadStream{"NullAsMemberPrimitiveType",
                  [] {
                    StreamBuilder s;
                    // The format does have a Null primitive type, number 17, but a member cannot
                    // be declared with it.
                    s.Header().Library(2).ClassHeader(1, "MainData", {"a"}, PrimitiveType::Null, 2).End();
                    return s.bytes;
                  },
                  "unknown primitive type 17"},
        BadStream{"UnknownMemberCategory",
                  [] {
                    StreamBuilder s;
                    s.Header().Rec(RecordType::ClassWithMembersAndTypes).I32(1).Text("MainData").I32(1).Text("a").U8(9);
                    return s.bytes;
                  },
                  "unknown member type 9"},
        BadStream{"LayoutNotSeen",
                  [] {
                    // A ClassWithId record reuses the layout of an earlier object, whose id comes
                    // second. No object -40 has been read, so the members cannot be known.
                    return OneMember("lightColor", BinaryType::Class,
                                     [](StreamBuilder& s) { s.Rec(RecordType::ClassWithId).I32(-3).I32(-40); });
                  },
                  "layout -40 not seen before"},
        BadStream{"TypelessUnknownClass",
                  [] {
                    return OneMember("slimeMat1", BinaryType::Class, [](StreamBuilder& s) {
                      // With neither types in the stream nor a known class, the decoder cannot
                      // tell how many bytes the value of member a takes.
                      s.Rec(RecordType::ClassWithMembers).I32(3).Text("Stranger").I32(1).Text("a").I32(2);
                    });
                  },
                  "class Stranger carries no member types and is not a known class"},
        BadStream{"TypelessUnknownMember",
                  [] {
                    return OneMember("slimeMat1", BinaryType::Class, [](StreamBuilder& s) {
                      // An unknown member can be skipped when the stream gives its type, as
                      // futureGrid does above. This record has no types, so glow must be refused.
                      s.Rec(RecordType::ClassWithMembers).I32(3).Text("MaterialData").I32(1).Text("glow").I32(2);
                    });
                  },
                  "unknown member glow"},
        BadStream{"RepeatedMemberName",
                  [] {
                    StreamBuilder s;
                    s.Header().Library(2).ClassHeader(1, "MainData", {"fingerRadius", "fingerRadius"},
                                                      PrimitiveType::Single, 2);
                    return s.F32(1).F32(2).End().bytes;
                  },
                  "member fingerRadius of MainData appears twice"},
        BadStream{"MemberOfTheWrongType",
                  [] {
                    StreamBuilder s;
                    // Int32 and Single are both four bytes wide, so the stream itself reads
                    // without trouble; only a check of the declared type can catch this.
                    s.Header().Library(2).ClassHeader(1, "MainData", {"fingerRadius"}, PrimitiveType::Int32, 2);
                    return s.I32(1).End().bytes;
                  },
                  "member fingerRadius is not a Single"},
        BadStream{"RecordOfTheWrongClass",
                  [] {
                    // The declared type is a class but the value is a string, so the record found
                    // has to be checked, not just the declaration.
                    return OneMember("slimeMat1", BinaryType::Class,
                                     [](StreamBuilder& s) { s.Rec(RecordType::BinaryObjectString).I32(3).Text("x"); });
                  },
                  "member slimeMat1 does not hold MaterialData"},
        BadStream{"ListLongerThanItsItems", [] { return ListOf(5, 4); }, "counts more entries than its array holds"},
        BadStream{"ListOfNegativeSize", [] { return ListOf(-1, 0); }, "negative size"},
        BadStream{"DeepNesting", DeepNesting, "records nest too deeply"},
        BadStream{"Amplification", Amplified, "grows beyond"}),
    CaseName<BadStream>);

TEST(SlimeFileCodec, StopsAtTheEndRecordAsBinaryFormatterDoes) {
  // Whatever follows MessageEnd (here a second stream and stray bytes) is not read.
  std::vector<uint8_t> bytes = OneFloat([](StreamBuilder& s) { s.End(); });
  std::vector<uint8_t> second = nrbf::Encode(nrbf_fixtures::Typical());
  bytes.insert(bytes.end(), second.begin(), second.end());
  bytes.insert(bytes.end(), {0, 0xFF, 7});
  MainData d = nrbf::Decode(bytes);
  // Both results belong to the first stream: its only member is 1, and the list that Typical
  // brings in the second one is absent.
  EXPECT_EQ(d.fingerRadius, 1.0f);
  EXPECT_FALSE(d.decoData.has_value());
}

TEST(SlimeFileCodec, EveryCutOffStreamFails) {
  std::vector<uint8_t> bytes = nrbf::Encode(nrbf_fixtures::Typical());
  // Runs from the empty stream to the one that lacks only its final end record. Each length is
  // copied and decoded anew, so the time grows with the square of the stream length.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_THROW(nrbf::Decode(cut), SlimeDataFormatError) << "cut after " << n << " bytes";
  }
}

TEST(SlimeFileCodec, DamagedStreamsDecodeOrFailCleanly) {
  std::vector<uint8_t> good = nrbf::Encode(Nulls());
  // The fixed seed gives the same sequence of edits on each run, so a failing round can be
  // repeated.
  std::mt19937 rng(20240611);
  int decoded = 0, rejected = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint8_t> bytes = good;
    // One to four edits, which may fall on the same byte.
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      size_t at = rng() % bytes.size();
      switch (rng() % 3) {
        case 0: bytes[at] = static_cast<uint8_t>(rng()); break;
        // Flips exactly one bit, so unlike the other two kinds this edit always changes the byte
        // it hits.
        case 1: bytes[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        default: bytes[at] = static_cast<uint8_t>(std::array<uint8_t, 6>{0, 0x7F, 0x80, 0xFF, 9, 14}[rng() % 6]);
      }
    }
    try {
      // The decoded value is ignored; what counts is that the call returns or throws
      // SlimeDataFormatError. Any other exception leaves the loop and fails the test.
      nrbf::Decode(bytes);
      ++decoded;
    } catch (const SlimeDataFormatError&) {
      ++rejected;
    }
  }
  // Both counters must move, or the rounds would have covered only one of the two outcomes.
  EXPECT_GT(rejected, 0);
  EXPECT_GT(decoded, 0) << "float and flag bytes can change without breaking the stream";
}

}  // namespace
