// [SlimeFile][Records] Value types, enumerations and record helpers.
#include <gtest/gtest.h>

#include <limits>

#include "data/ChildElementData.h"
#include "data/MainData.h"
#include "data/RecordMembers.h"

namespace {

using namespace slimetoy;

TEST(SlimeRecords, ValueTypeConversions) {
  SerializableColor c = engine::Rgba(0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_EQ(c, (SerializableColor{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(c.ToRgba(), engine::Rgba(0.1f, 0.2f, 0.3f, 0.4f));
  // Bytes are divided by 255, so 51 becomes 0.2 and 255 becomes 1.
  EXPECT_EQ(SerializableColor(engine::Rgba32{255, 51, 0, 255}), (SerializableColor{1, 0.2f, 0, 1}));

  SerializableVector3 v = engine::Vec3(1, 2, 3);
  EXPECT_EQ(v.ToVec3(), engine::Vec3(1, 2, 3));
  // A two-component vector fills z with 0, and the way back drops z.
  EXPECT_EQ(SerializableVector3(engine::Vec2(4, 5)), (SerializableVector3{4, 5, 0}));
  EXPECT_EQ(v.ToVec2(), engine::Vec2(1, 2));
  // A colour stored in a vector loses its alpha, here 0. The conversion back cannot recover it and
  // supplies 1.
  EXPECT_EQ(SerializableVector3(engine::Rgba(0.5f, 0.25f, 1, 0)), (SerializableVector3{0.5f, 0.25f, 1}));
  EXPECT_EQ(v.ToRgba(), engine::Rgba(1, 2, 3, 1)) << "alpha 1";

  SerializableQuaternion q = engine::Quat(0.1f, 0.2f, 0.3f, 0.9f);
  EXPECT_EQ(q, (SerializableQuaternion{0.1f, 0.2f, 0.3f, 0.9f}));
  EXPECT_EQ(q.ToQuat().w, 0.9f);
  EXPECT_EQ(SerializableQuaternion{}.w, 0.0f) << "the zero value is not the identity";
}

TEST(SlimeRecords, TextForms) {
  EXPECT_EQ((SerializableColor{1, 0.5f, 0, 1}).ToString(), "Color(1, 0.5, 0, 1)");
  // Floats print in their short form, 0.1 and not 0.100000001. Negative zero keeps its sign, and
  // the special values are written as words.
  EXPECT_EQ((SerializableColor{0.1f, -0.0f, std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity()})
                .ToString(),
            "Color(0.1, -0, NaN, Infinity)");
  EXPECT_EQ((SerializableVector3{1.5f, -2, 1e-7f}).ToString(), "[1.5, -2, 1e-07]");
}

// A stored number without an enumerator must survive unchanged, so ToString falls back to the
// decimal number instead of failing or picking a neighbour.
TEST(SlimeRecords, EnumerationsKeepValuesOutsideTheirList) {
  EXPECT_EQ(ToString(LightKind::Disc), "Disc");
  EXPECT_EQ(ToString(static_cast<LightKind>(9)), "9");
  EXPECT_EQ(ToString(FlipProtectionLevel::Med), "Med");
  EXPECT_EQ(static_cast<int32_t>(FlipProtectionLevel::High), 100);
  EXPECT_EQ(ToString(static_cast<SpecialEffect>(-7)), "-7");
  SpecialEffect stored = static_cast<SpecialEffect>(7);
  EXPECT_EQ(static_cast<int32_t>(stored), 7);
}

// A null entry in the list adds nothing: 120 + 0 + 30 = 150. A missing list counts as 0.
TEST(SlimeRecords, ChildCountSumsTheDecorationSets) {
  MainData d;
  EXPECT_EQ(d.ChildCount(), 0) << "no list";
  d.decoData.emplace();
  ChildElementData a, b;
  a.childCount = 120;
  b.childCount = 30;
  d.decoData->push_back(a);
  d.decoData->push_back(std::nullopt);
  d.decoData->push_back(b);
  EXPECT_EQ(d.ChildCount(), 150);
}

TEST(SlimeRecords, NewDecorationSetsHaveDefaultsDecodedOnesStartFromZero) {
  ChildElementData fresh;
  EXPECT_EQ(fresh.decoName, "");
  EXPECT_FALSE(fresh.childObject.has_value());
  EXPECT_FALSE(fresh.childMaterials.has_value());
  EXPECT_EQ(fresh.childCount, 1000);
  EXPECT_EQ(fresh.childScale, 1.0f);
  EXPECT_EQ(fresh.childHeight, 0.0f);
  // ZeroMembers undoes the constructor's defaults: decoName goes from empty to null, childCount
  // from 1000 to 0 and childScale from 1 to 0. Without this step, a member absent from a stream
  // would show the default for new sets.
  ZeroMembers(fresh);
  EXPECT_FALSE(fresh.decoName.has_value());
  EXPECT_EQ(fresh.childCount, 0);
  EXPECT_EQ(fresh.childScale, 0.0f);
  EXPECT_EQ(MainData{}.fingerRadius, 0.0f) << "records start all zero, as decoded";
}

}  // namespace
