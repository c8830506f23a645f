/*
 * Derives the wire layout of each record class from its C++ definition. Build visits the members
 * of a default-made record, and the TypeOf overloads turn each member's C++ type into a wire type.
 * The enumeration and list layouts have no record to visit and are spelled out by hand. All tables
 * are built on first use and then kept, so the pointers and references handed out stay valid.
 */
#include "data/NrbfSchema.h"

#include <array>
#include <cstdint>

#include "data/RecordMembers.h"

namespace slimetoy::nrbf {
namespace {

// The name stays empty in this and the other helpers; Build fills it in.
MemberSchema Primitive(PrimitiveType p) { return {{}, BinaryType::Primitive, p, {}, false}; }
MemberSchema ClassMember(std::string name, bool engine = false) {
  return {{}, BinaryType::Class, PrimitiveType::None, std::move(name), engine};
}

MemberSchema TypeOf(const bool&) { return Primitive(PrimitiveType::Boolean); }
MemberSchema TypeOf(const float&) { return Primitive(PrimitiveType::Single); }
MemberSchema TypeOf(const int32_t&) { return Primitive(PrimitiveType::Int32); }
MemberSchema TypeOf(const std::optional<std::string>&) { return {{}, BinaryType::String, PrimitiveType::None, {}, false}; }
MemberSchema TypeOf(const std::optional<std::vector<uint8_t>>&) {
  return {{}, BinaryType::PrimitiveArray, PrimitiveType::Byte, {}, false};
}
MemberSchema TypeOf(const SpecialEffect&) { return ClassMember("SpecialEffect"); }
MemberSchema TypeOf(const FlipProtectionLevel&) { return ClassMember("FlipProtectionLevel"); }
// The one member type recorded under the engine library.
MemberSchema TypeOf(const LightKind&) { return ClassMember(kLightKindTypeName, true); }
MemberSchema TypeOf(const SerializableColor&) { return ClassMember("SerializableColor"); }
MemberSchema TypeOf(const SerializableVector3&) { return ClassMember("SerializableVector3"); }
MemberSchema TypeOf(const SerializableQuaternion&) { return ClassMember("SerializableQuaternion"); }
MemberSchema TypeOf(const std::optional<LightData>&) { return ClassMember("LightData"); }
MemberSchema TypeOf(const std::optional<MaterialData>&) { return ClassMember("MaterialData"); }
// An array of records is declared as a class whose name ends in brackets, not as one of the array
// types.
MemberSchema TypeOf(const MaterialDataArray&) { return ClassMember("MaterialData[]"); }
MemberSchema TypeOf(const ChildElementDataList&) {
  return {{}, BinaryType::SystemClass, PrimitiveType::None,
          std::string(kListClassPrefix) + "ChildElementData, " + kRecordsLibrary + "]]", false};
}

template <Record T>
ClassSchema Build() {
  ClassSchema schema{kRecordName<T>, {}};
  // Only the static types of the members matter; the sample's values are never read.
  T sample{};
  ForEachMember(sample, [&](const char* name, const auto& member) {
    MemberSchema m = TypeOf(member);
    m.name = name;
    schema.members.push_back(std::move(m));
  });
  return schema;
}

const std::array<ClassSchema, 7>& All() {
  static const std::array<ClassSchema, 7> all = {
      Build<MainData>(),          Build<MaterialData>(),        Build<LightData>(),
      Build<ChildElementData>(),  Build<SerializableColor>(),   Build<SerializableVector3>(),
      Build<SerializableQuaternion>(),
  };
  return all;
}

}  // namespace

// Compares the whole name exactly, so enumeration and list class names give nullptr.
const ClassSchema* FindSchema(std::string_view className) {
  for (const ClassSchema& s : All())
    if (s.name == className) return &s;
  return nullptr;
}

// Shared by all enumerations. A caller that needs a type name sets it on its own copy, as the
// encoder does.
const ClassSchema& EnumSchema() {
  static const ClassSchema schema{"", {{kEnumValueMember, BinaryType::Primitive, PrimitiveType::Int32, {}, false}}};
  return schema;
}

const ClassSchema& ListSchema() {
  // The class name is taken from the list member's own type, so the declared type and the record's
  // class name cannot differ.
  static const ClassSchema schema{
      TypeOf(ChildElementDataList{}).typeName,
      {{"_items", BinaryType::Class, PrimitiveType::None, "ChildElementData[]", false},
       {"_size", BinaryType::Primitive, PrimitiveType::Int32, {}, false},
       {"_version", BinaryType::Primitive, PrimitiveType::Int32, {}, false}}};
  return schema;
}

}  // namespace slimetoy::nrbf
