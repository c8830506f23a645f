// The object graph of a slime file as MS-NRBF records it: for each record
// class its members in order with their member types. The writer emits these
// layouts; the reader uses them to decode class records that carry no member
// types.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/NrbfFormat.h"

namespace slimetoy::nrbf {

struct MemberSchema {
  std::string name;
  BinaryType type = BinaryType::Primitive;
  PrimitiveType primitive = PrimitiveType::None;  // for Primitive and PrimitiveArray
  std::string typeName;                           // for Class and SystemClass
  bool engineLibrary = false;                     // a Class of the engine's library, else of the records library
};

struct ClassSchema {
  std::string name;
  std::vector<MemberSchema> members;
};

// Layout of a record class or value type by its plain name ("MainData",
// "SerializableColor", ...); nullptr for any other name.
const ClassSchema* FindSchema(std::string_view className);
// The layout every enumeration record has: one Int32 member "value__".
const ClassSchema& EnumSchema();
// The decoration list: _items (ChildElementData[]), _size, _version.
const ClassSchema& ListSchema();

}  // namespace slimetoy::nrbf
