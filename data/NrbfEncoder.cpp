/*
 * Serialises a MainData by a breadth-first walk over its object graph. The root record goes out
 * first. Value types and enumerations are written inside the record that holds them, while a
 * nested object gets an id, leaves a reference behind and joins a queue. Run drains that queue,
 * and writing one queued object may add more. Ids, library records, class layouts and texts
 * already written are remembered for the whole run, so later records can point back to them.
 */
#include "data/NrbfEncoder.h"

#include <bit>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "data/NrbfFormat.h"
#include "data/NrbfSchema.h"
#include "data/RecordMembers.h"

namespace slimetoy::nrbf {
namespace {

static_assert(std::endian::native == std::endian::little, "the writer copies floats as little-endian bytes");

using MaterialList = std::vector<std::optional<MaterialData>>;
using ChildList = std::vector<std::optional<ChildElementData>>;
// Wraps the same pointer a list entry holds, so that Pending can tell the two apart: the list
// object and its backing array are separate records with separate ids.
struct ListItems {  // the list's backing array
  const ChildList* list;
};
using Pending = std::variant<const LightData*, const MaterialData*, const ChildElementData*, const MaterialList*,
                             const ChildList*, ListItems, const std::vector<uint8_t>*>;

// Serves one Run, which moves the output away. The queue holds pointers into the MainData passed
// to Run, so that object must stay alive and unchanged until Run returns.
class Encoder {
 public:
  std::vector<uint8_t> Run(const MainData& root) {
    U8(RecordType::SerializationHeader);
    I32(1);   // root id
    I32(-1);  // header id
    I32(1);   // major version
    I32(0);   // minor version
    // Must be the first id taken: nextId_ starts at 1, which is the root id the header has just
    // announced.
    int32_t rootId = nextId_++;
    WriteClass(rootId, root, *FindSchema(kRecordName<MainData>));
    while (!queue_.empty()) {
      // The entry is copied out before the pop because WriteObject may push to the queue while it
      // runs.
      auto [id, object] = queue_.front();
      queue_.pop_front();
      std::visit([&, id = id](const auto& p) { WriteObject(id, p); }, object);
    }
    U8(RecordType::MessageEnd);
    return std::move(out_);
  }

 private:
  // --- primitive output ---
  void U8(uint8_t v) { out_.push_back(v); }
  void U8(RecordType t) { out_.push_back(static_cast<uint8_t>(t)); }
  void U8(BinaryType t) { out_.push_back(static_cast<uint8_t>(t)); }
  void U8(PrimitiveType t) { out_.push_back(static_cast<uint8_t>(t)); }
  void I32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void F32(float v) { I32(std::bit_cast<int32_t>(v)); }
  // The length goes out seven bits at a time, lowest first, with the high bit set on every byte
  // but the last. A length of 300 becomes AC 02.
  void Text(std::string_view s) {  // LengthPrefixedString
    uint32_t n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
      out_.push_back(static_cast<uint8_t>(n | 0x80));
      n >>= 7;
    }
    out_.push_back(static_cast<uint8_t>(n));
    out_.insert(out_.end(), s.begin(), s.end());
  }

  // --- libraries and class layouts ---
  int32_t Library(bool engine) {
    int32_t& id = engine ? engineLib_ : recordsLib_;
    // Zero means the library has no record yet; real ids start at 1. The record is written on
    // first use, so a call may add bytes to the output as well as return an id.
    if (id == 0) {
      id = nextId_++;
      U8(RecordType::BinaryLibrary);
      I32(id);
      Text(engine ? kEngineLibrary : kRecordsLibrary);
    }
    return id;
  }

  // Writes the class record header: the full layout the first time a class is
  // written, a ClassWithId pointing at that first record afterwards.
  void ClassHeader(int32_t id, const ClassSchema& schema, bool system, bool engineClass) {
    auto seen = layouts_.find(schema.name);
    if (seen != layouts_.end()) {
      U8(RecordType::ClassWithId);
      I32(id);
      I32(seen->second);
      return;
    }
    // Library records must be out before the class record begins, since they cannot stand in the
    // middle of it. The later Library call among the member types then only looks up an id.
    int32_t lib = system ? 0 : Library(engineClass);
    for (const MemberSchema& m : schema.members)
      if (m.type == BinaryType::Class) Library(m.engineLibrary);
    // For a value type or enumeration this id is negative, and later ClassWithId records repeat it
    // as it is.
    layouts_.emplace(schema.name, id);
    U8(system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes);
    I32(id);
    Text(schema.name);
    I32(static_cast<int32_t>(schema.members.size()));
    for (const MemberSchema& m : schema.members) Text(m.name);
    for (const MemberSchema& m : schema.members) U8(m.type);
    for (const MemberSchema& m : schema.members) {
      // Extra type details, in member order: one byte for primitives and primitive arrays, a name
      // for system classes, a name and library id for other classes. A String member has none.
      switch (m.type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: U8(m.primitive); break;
        case BinaryType::SystemClass: Text(m.typeName); break;
        case BinaryType::Class:
          Text(m.typeName);
          I32(Library(m.engineLibrary));
          break;
        default: break;
      }
    }
    if (!system) I32(lib);
  }

  template <Record T>
  void WriteClass(int32_t id, const T& record, const ClassSchema& schema) {
    ClassHeader(id, schema, false, false);
    // Values carry no names, so they must follow the order of the layout. Both come from
    // ForEachMember, which keeps them in step.
    ForEachMember(record, [&](const char*, const auto& member) { Member(member); });
  }

  template <class E>
  void Enum(E value, const char* typeName, bool engine) {
    // Built once for each enumeration type E, with the name given on the first call, so one E must
    // always come with the same name.
    static ClassSchema schema = [&] {
      ClassSchema s = EnumSchema();
      s.name = typeName;
      return s;
    }();
    // Inline values are never the target of a reference and take negative ids. They still use up
    // the shared counter: if nextId_ is 5, this record gets -5 and the next object 6.
    ClassHeader(-(nextId_++), schema, false, engine);
    I32(static_cast<int32_t>(value));
  }

  // --- member values ---
  void Member(bool v) { U8(v ? 1 : 0); }
  void Member(float v) { F32(v); }
  void Member(int32_t v) { I32(v); }
  void Member(SpecialEffect v) { Enum(v, "SpecialEffect", false); }
  void Member(FlipProtectionLevel v) { Enum(v, "FlipProtectionLevel", false); }
  void Member(LightKind v) { Enum(v, kLightKindTypeName, true); }
  template <class V>
    requires std::is_same_v<V, SerializableColor> || std::is_same_v<V, SerializableVector3> ||
             std::is_same_v<V, SerializableQuaternion>
  void Member(const V& v) {
    WriteClass(-(nextId_++), v, *FindSchema(kRecordName<V>));
  }
  void Member(const std::optional<std::string>& s) {
    if (!s) return Null();
    // The 0 is a placeholder, replaced below when the text is new. A repeated text finds the
    // stored id and costs only a reference. An empty text is still a string record; only an absent
    // one becomes null.
    auto [it, fresh] = strings_.try_emplace(*s, 0);
    if (!fresh) return Reference(it->second);
    it->second = nextId_++;
    U8(RecordType::BinaryObjectString);
    I32(it->second);
    Text(*s);
  }
  template <class T>
  void Member(const std::optional<T>& object) {
    if (!object) return Null();
    Reference(Schedule(&*object));
  }

  // Reserves the id now and leaves the record for Run, so the reference precedes its object in the
  // stream. Objects are written in the order they were scheduled.
  template <class P>
  int32_t Schedule(P pointer) {
    int32_t id = nextId_++;
    queue_.push_back({id, Pending(pointer)});
    return id;
  }

  void Null() { U8(RecordType::ObjectNull); }
  void Reference(int32_t id) {
    U8(RecordType::MemberReference);
    I32(id);
  }

  // --- referenced objects ---
  void WriteObject(int32_t id, const LightData* d) { WriteClass(id, *d, *FindSchema("LightData")); }
  void WriteObject(int32_t id, const MaterialData* d) { WriteClass(id, *d, *FindSchema("MaterialData")); }
  void WriteObject(int32_t id, const ChildElementData* d) { WriteClass(id, *d, *FindSchema("ChildElementData")); }
  void WriteObject(int32_t id, const MaterialList* list) { ClassArray(id, *list, "MaterialData"); }
  void WriteObject(int32_t id, ListItems items) { ClassArray(id, *items.list, "ChildElementData"); }
  void WriteObject(int32_t id, const std::vector<uint8_t>* bytes) {
    U8(RecordType::ArraySinglePrimitive);
    I32(id);
    I32(static_cast<int32_t>(bytes->size()));
    U8(PrimitiveType::Byte);
    out_.insert(out_.end(), bytes->begin(), bytes->end());
  }
  // The list as a system class; its capacity equals its size, as for a list
  // created at the size it is filled to.
  void WriteObject(int32_t id, const ChildList* list) {
    ClassHeader(id, ListSchema(), true, false);
    // Taken after ClassHeader, which may itself use up ids.
    int32_t itemsId = nextId_++;
    queue_.push_back({itemsId, Pending(ListItems{list})});
    Reference(itemsId);
    I32(static_cast<int32_t>(list->size()));  // _size
    I32(static_cast<int32_t>(list->size()));  // _version: one change per entry added
  }

  template <class T>
  void ClassArray(int32_t id, const std::vector<std::optional<T>>& items, const char* elementClass) {
    U8(RecordType::BinaryArray);
    I32(id);
    U8(static_cast<uint8_t>(BinaryArrayType::Single));
    I32(1);  // rank
    I32(static_cast<int32_t>(items.size()));
    U8(BinaryType::Class);
    Text(elementClass);
    // Only returns an id here: the root's class header has already written the records library, so
    // no library record can land inside this array.
    I32(Library(false));
    // Counts the current run of empty entries, which is written as one record. Two nulls before an
    // item give ObjectNullMultiple256 with the byte 2; 300 nulls do not fit a byte and give
    // ObjectNullMultiple with a 32-bit count.
    size_t nulls = 0;
    auto flushNulls = [&] {
      if (nulls == 1) {
        Null();
      } else if (nulls > 1 && nulls < 256) {
        U8(RecordType::ObjectNullMultiple256);
        U8(static_cast<uint8_t>(nulls));
      } else if (nulls >= 256) {
        U8(RecordType::ObjectNullMultiple);
        I32(static_cast<int32_t>(nulls));
      }
      nulls = 0;
    };
    for (const std::optional<T>& item : items) {
      if (!item) {
        ++nulls;
        continue;
      }
      flushNulls();
      Reference(Schedule(&*item));
    }
    // Writes a run that reaches the end of the list, which no later item would flush.
    flushNulls();
  }

  std::vector<uint8_t> out_;
  // One counter for objects, strings, libraries and inline values, so no two of them share a
  // number.
  int32_t nextId_ = 1;
  int32_t recordsLib_ = 0, engineLib_ = 0;
  std::unordered_map<std::string, int32_t> layouts_;  // class name -> id of its first record
  std::unordered_map<std::string, int32_t> strings_;  // equal texts are written once
  std::deque<std::pair<int32_t, Pending>> queue_;
};

}  // namespace

std::vector<uint8_t> Encode(const MainData& data) { return Encoder().Run(data); }

}  // namespace slimetoy::nrbf
