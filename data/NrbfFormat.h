// Constants of the MS-NRBF object-graph format that slime files use, and the
// library and type names our writer records.
#pragma once

#include <cstdint>

namespace slimetoy::nrbf {

enum class RecordType : uint8_t {
  SerializationHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
};

enum class BinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
  None = 0,  // not a wire value: marks "no primitive type"
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

enum class BinaryArrayType : uint8_t {
  Single = 0,
  Jagged = 1,
  Rectangular = 2,
  SingleOffset = 3,
  JaggedOffset = 4,
  RectangularOffset = 5,
};

// Library of the toy's record classes (recorded under their plain names).
inline constexpr const char* kRecordsLibrary = "SlimeToy.Records, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
// Library and type name of the light-kind enumeration.
inline constexpr const char* kEngineLibrary = "SlimeToy.Engine, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr const char* kLightKindTypeName = "SlimeToy.Engine.LightKind";
// The generic list class of the decoration list; the element type's
// assembly-qualified name follows inside the double brackets.
inline constexpr const char* kListClassPrefix = "System.Collections.Generic.List`1[[";
// The single member of an enumeration's record.
inline constexpr const char* kEnumValueMember = "value__";

}  // namespace slimetoy::nrbf
