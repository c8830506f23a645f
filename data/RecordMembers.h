// Member lists of the description records, in declared order, for code that
// treats every member alike (the file codec, text dumps, comparisons).
//
// ForEachMember(record, f) calls f(name, member) for each member in order;
// `record` may be const. ZeroMembers gives every member its zero value, the
// state of a record decoded from a file before its members are read.
#pragma once

#include <concepts>
#include <type_traits>

#include "data/ChildElementData.h"
#include "data/LightData.h"
#include "data/MainData.h"
#include "data/MaterialData.h"
#include "data/SerializableColor.h"
#include "data/SerializableQuaternion.h"
#include "data/SerializableVector3.h"

namespace slimetoy {

// Matches T or const T and nothing else, so one template serves both reading and writing, and a
// type merely convertible to T, such as engine::Rgba for a colour, is not accepted.
template <class R, class T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

// Each overload calls f as an lvalue and never forwards it, so one stateful callable sees the
// members in turn. R keeps its const: a const record hands f const members, a mutable one lets f
// assign them.
template <RecordOf<SerializableColor> R, class F>
void ForEachMember(R& c, F&& f) {
  f("r", c.r);
  f("g", c.g);
  f("b", c.b);
  f("a", c.a);
}

template <RecordOf<SerializableVector3> R, class F>
void ForEachMember(R& v, F&& f) {
  f("x", v.x);
  f("y", v.y);
  f("z", v.z);
}

// A quaternion has x, y and z too, but the exact type match of the vector overload keeps it out,
// so w cannot be lost there.
template <RecordOf<SerializableQuaternion> R, class F>
void ForEachMember(R& q, F&& f) {
  f("x", q.x);
  f("y", q.y);
  f("z", q.z);
  f("w", q.w);
}

template <RecordOf<LightData> R, class F>
void ForEachMember(R& d, F&& f) {
  f("isActive", d.isActive);
  f("lightType", d.lightType);
  f("lightIntensity", d.lightIntensity);
  f("lightColor", d.lightColor);
  f("lightLocalPos", d.lightLocalPos);
  f("lightLocalRotation", d.lightLocalRotation);
}

// The optional strings arrive as they are, so f must tell a null name from an empty one:
// FindMissingAsset takes "" as no material but null as a missing one.
template <RecordOf<MaterialData> R, class F>
void ForEachMember(R& d, F&& f) {
  f("name", d.name);
  f("color", d.color);
  f("mainTx", d.mainTx);
  f("normalTx", d.normalTx);
  f("detailAlbedoTx", d.detailAlbedoTx);
  f("metallicTx", d.metallicTx);
  f("smoothness", d.smoothness);
  f("smoothnessMetallic", d.smoothnessMetallic);
  f("metallic", d.metallic);
  f("normalScale", d.normalScale);
  f("txOffset", d.txOffset);
  f("txScale", d.txScale);
  f("isEmission", d.isEmission);
  f("emissionColor", d.emissionColor);
  f("userTexturePng", d.userTexturePng);
}

template <RecordOf<ChildElementData> R, class F>
void ForEachMember(R& d, F&& f) {
  f("decoName", d.decoName);
  f("childObject", d.childObject);
  f("childMaterials", d.childMaterials);
  f("childCount", d.childCount);
  f("allowChild3dRotation", d.allowChild3dRotation);
  f("allowChildStretch", d.allowChildStretch);
  f("childScale", d.childScale);
  f("childHeight", d.childHeight);
}

template <RecordOf<MainData> R, class F>
void ForEachMember(R& d, F&& f) {
  f("ambientLightColor", d.ambientLightColor);
  f("specialEffect", d.specialEffect);
  f("overrideTextureHue", d.overrideTextureHue);
  f("textureHue", d.textureHue);
  f("textureOverrideColor", d.textureOverrideColor);
  f("applyInitialForces", d.applyInitialForces);
  f("refractionLevel", d.refractionLevel);
  f("velocityDecay", d.velocityDecay);
  f("stretchFactor", d.stretchFactor);
  f("tightnessFactor", d.tightnessFactor);
  f("physicsSpeed", d.physicsSpeed);
  f("materialStickiness", d.materialStickiness);
  f("pokeEffect", d.pokeEffect);
  f("relativeMovementConstraint", d.relativeMovementConstraint);
  f("fingerPressStrength", d.fingerPressStrength);
  f("isFixedDuringSwipe", d.isFixedDuringSwipe);
  f("flipProtectionLevel", d.flipProtectionLevel);
  f("fingerRadius", d.fingerRadius);
  f("fingerStrength", d.fingerStrength);
  f("isStickyBubble", d.isStickyBubble);
  f("bubbleFrequency", d.bubbleFrequency);
  f("movementSoundDecayDuration", d.movementSoundDecayDuration);
  // The nested light is passed whole, then five of its member names recur as flat members of this
  // record. Both are visited whatever hasLightData says, so an f that keys on names alone must
  // keep the two levels apart.
  f("lightData", d.lightData);
  f("hasLightData", d.hasLightData);
  f("lightType", d.lightType);
  f("lightIntensity", d.lightIntensity);
  f("lightColor", d.lightColor);
  f("lightLocalPos", d.lightLocalPos);
  f("lightLocalRotation", d.lightLocalRotation);
  // These seven names are also members of ChildElementData, which adds decoName; here they belong
  // to the record itself, not to an entry of decoData.
  f("childObject", d.childObject);
  f("childMaterials", d.childMaterials);
  f("childCount", d.childCount);
  f("allowChild3dRotation", d.allowChild3dRotation);
  f("allowChildStretch", d.allowChildStretch);
  f("childScale", d.childScale);
  f("childHeight", d.childHeight);
  f("slimeMat1", d.slimeMat1);
  f("slimeMat2", d.slimeMat2);
  f("decoData", d.decoData);
}

// Class names of the records and value types, as slime files record them.
template <class T> inline constexpr const char* kRecordName = nullptr;
template <> inline constexpr const char* kRecordName<SerializableColor> = "SerializableColor";
template <> inline constexpr const char* kRecordName<SerializableVector3> = "SerializableVector3";
template <> inline constexpr const char* kRecordName<SerializableQuaternion> = "SerializableQuaternion";
template <> inline constexpr const char* kRecordName<LightData> = "LightData";
template <> inline constexpr const char* kRecordName<MaterialData> = "MaterialData";
template <> inline constexpr const char* kRecordName<ChildElementData> = "ChildElementData";
template <> inline constexpr const char* kRecordName<MainData> = "MainData";

// The name doubles as the opt-in: a type without a specialization above has a null name and fails.
// A const type fails as well, since the specializations are for unqualified types, so ZeroMembers
// rejects a const record.
template <class T>
concept Record = (kRecordName<T> != nullptr);

// Every member at its zero value: 0, false, null, all-zero value types.
template <Record T>
void ZeroMembers(T& record) {
  // decltype(member) is a reference, which must be stripped before a fresh value can be made. A
  // float gets 0 and an optional such as slimeMat1 becomes empty. A member absent from its
  // ForEachMember list would keep its old value.
  ForEachMember(record, [](const char*, auto& member) { member = std::remove_reference_t<decltype(member)>{}; });
}

}  // namespace slimetoy
