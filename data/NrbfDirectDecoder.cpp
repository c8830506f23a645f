// The direct path of the slime file decoder: one pass over the stream,
// writing each value straight into its place in the record. It knows the
// layouts of our classes and the form BinaryFormatter gives their graph: the
// root first, every other object referred to once and written later at the
// top level, value types and enumerations in place, strings in place the first
// time and referred to back afterwards. Member names are compared where they
// lie in the input; nothing is allocated but the record itself.
//
// It never reports an error: anything it does not expect, damaged or merely
// unusual, sends the stream to the graph path, which decodes it or says what
// is wrong. So every stream it accepts must be one the graph path accepts with
// the same result: each check of that path has its counterpart here.
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "data/NrbfDecodePaths.h"
#include "data/NrbfDecoder.h"
#include "data/NrbfFormat.h"
#include "data/RecordMembers.h"
#include "util/Utf8Text.h"

namespace slimetoy::nrbf {
namespace {

static_assert(std::endian::native == std::endian::little, "values are copied from the stream as they lie");

// Thrown to leave the direct path; never escapes DecodeDirect.
struct NotDirect {};

[[noreturn]] void Leave() { throw NotDirect{}; }

// What a member holds, as this path reads it.
enum class Kind : uint8_t {
  Bool,
  Float,
  Int32,
  Enum,
  Color,
  Vector3,
  Quaternion,
  String,
  Bytes,
  Light,
  Material,
  MaterialArray,
  ChildList,
  ListItems,  // the list's _items: the id of its array, read when the list is complete
};

bool IsPrimitive(Kind k) { return k == Kind::Bool || k == Kind::Float || k == Kind::Int32; }

// The classes this path decodes. List and Enum are the records of the
// decoration list and of an enumeration, read into the stand-ins below.
enum class Shape : uint8_t { Main, Light, Material, Child, Color, Vector3, Quaternion, List, Enum, Count };

struct ItemsRef {
  int32_t id = 0;
  bool present = false;
};
struct ListRecord {
  ItemsRef items;
  int32_t size = 0;
  int32_t version = 0;
};
struct EnumRecord {
  int32_t value = 0;
};

static_assert(sizeof(SpecialEffect) == 4 && sizeof(FlipProtectionLevel) == 4 && sizeof(LightKind) == 4,
              "enumerations are stored as the Int32 of their record");

Kind KindOf(const bool&) { return Kind::Bool; }
Kind KindOf(const float&) { return Kind::Float; }
Kind KindOf(const int32_t&) { return Kind::Int32; }
Kind KindOf(const SpecialEffect&) { return Kind::Enum; }
Kind KindOf(const FlipProtectionLevel&) { return Kind::Enum; }
Kind KindOf(const LightKind&) { return Kind::Enum; }
Kind KindOf(const SerializableColor&) { return Kind::Color; }
Kind KindOf(const SerializableVector3&) { return Kind::Vector3; }
Kind KindOf(const SerializableQuaternion&) { return Kind::Quaternion; }
Kind KindOf(const std::optional<std::string>&) { return Kind::String; }
Kind KindOf(const std::optional<std::vector<uint8_t>>&) { return Kind::Bytes; }
Kind KindOf(const std::optional<LightData>&) { return Kind::Light; }
Kind KindOf(const std::optional<MaterialData>&) { return Kind::Material; }
Kind KindOf(const MaterialDataArray&) { return Kind::MaterialArray; }
Kind KindOf(const ChildElementDataList&) { return Kind::ChildList; }
Kind KindOf(const ItemsRef&) { return Kind::ListItems; }

// Wire code of a primitive member of each kind.
uint8_t PrimitiveCode(Kind k) {
  switch (k) {
    case Kind::Bool: return static_cast<uint8_t>(PrimitiveType::Boolean);
    case Kind::Float: return static_cast<uint8_t>(PrimitiveType::Single);
    default: return static_cast<uint8_t>(PrimitiveType::Int32);
  }
}

// A primitive type code that has a wire form (the graph path's rule).
bool IsWirePrimitive(uint8_t code) {
  return code >= static_cast<uint8_t>(PrimitiveType::Boolean) && code <= static_cast<uint8_t>(PrimitiveType::UInt64) &&
         code != 4;
}

struct Member {
  std::string_view name;
  Kind kind = Kind::Bool;
  uint32_t offset = 0;  // in the record
};

constexpr size_t kMaxMembers = 40;

struct Table {
  std::string_view name;  // the class name; for List the prefix, for Enum unused
  uint8_t count = 0;
  std::array<Member, kMaxMembers> members{};

  // The member of that name, looked for at `hint` first (streams keep the declared order).
  int Find(std::string_view n, size_t hint) const {
    if (hint < count && members[hint].name == n) return static_cast<int>(hint);
    for (size_t i = 0; i < count; ++i)
      if (members[i].name == n) return static_cast<int>(i);
    return -1;
  }
};

template <class T, class Each>
Table Build(std::string_view name, Each each) {
  Table t;
  t.name = name;
  T sample{};
  const char* base = reinterpret_cast<const char*>(&sample);
  each(sample, [&](const char* n, const auto& m) {
    t.members[t.count++] = {n, KindOf(m), static_cast<uint32_t>(reinterpret_cast<const char*>(&m) - base)};
  });
  return t;
}

template <Record T>
Table BuildRecord() {
  return Build<T>(kRecordName<T>, [](const T& r, auto&& f) { ForEachMember(r, f); });
}

const std::array<Table, static_cast<size_t>(Shape::Count)>& Tables() {
  static const std::array<Table, static_cast<size_t>(Shape::Count)> tables = {
      BuildRecord<MainData>(),
      BuildRecord<LightData>(),
      BuildRecord<MaterialData>(),
      BuildRecord<ChildElementData>(),
      BuildRecord<SerializableColor>(),
      BuildRecord<SerializableVector3>(),
      BuildRecord<SerializableQuaternion>(),
      Build<ListRecord>(kListClassPrefix,
                        [](const ListRecord& r, auto&& f) {
                          f("_items", r.items);
                          f("_size", r.size);
                          f("_version", r.version);
                        }),
      Build<EnumRecord>("", [](const EnumRecord& r, auto&& f) { f(kEnumValueMember, r.value); }),
  };
  return tables;
}

// A class layout as a stream gave it: for each member in stream order, its
// index in the class's table.
struct Layout {
  Shape shape;
  uint8_t count;
  std::array<uint8_t, kMaxMembers> member;
};

// Where a referred-to object goes once its record arrives.
enum class Target : uint8_t { Root, Light, Material, Child, MaterialArray, List, ListItems, Bytes };

enum class State : uint8_t { Pending, Defined, String };

constexpr uint8_t kNoLayout = 0xFF;

// An object id of the stream: an object defined (its layout, for a full
// class record), a string (its text), or a reference still waiting.
struct Entry {
  int32_t id;
  State state;
  Target target;
  uint8_t layout;
  uint32_t aux;       // String: the text's length; ListItems: the list's size
  const void* where;  // String: the text; Pending: the destination
};

class Direct {
 public:
  explicit Direct(std::span<const uint8_t> in)
      : p_(in.data()), end_(in.data() + in.size()), budget_(in.size() * kExpansionFactor + kExpansionAllowance),
        tables_(Tables()) {
    std::memset(slots_, 0, sizeof slots_);
  }

  void Run(MainData& out) {
    if (U8() != static_cast<uint8_t>(RecordType::SerializationHeader)) Leave();
    int32_t rootId = I32();
    I32();  // header id
    if (I32() != 1 || I32() != 0) Leave();
    Expect(rootId, Target::Root, &out);
    for (;;) {
      auto t = static_cast<RecordType>(U8());
      if (t == RecordType::MessageEnd) break;
      if (t == RecordType::BinaryLibrary) {
        Library();
        continue;
      }
      Entry& e = Existing(I32());  // every object record starts with its id
      if (e.state != State::Pending) Leave();
      e.state = State::Defined;
      --pending_;
      TopLevel(t, e);
    }
    if (pending_ != 0) Leave();  // a reference that never resolves
  }

 private:
  // --- input ---
  void Need(size_t n) const {
    if (static_cast<size_t>(end_ - p_) < n) Leave();
  }
  uint8_t U8() {
    Need(1);
    return *p_++;
  }
  int32_t I32() {
    Need(4);
    int32_t v;
    std::memcpy(&v, p_, 4);
    p_ += 4;
    return v;
  }
  int32_t Count() {
    int32_t n = I32();
    if (n < 0) Leave();
    return n;
  }
  // LengthPrefixedString, as it lies in the input.
  std::string_view Text() {
    uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
      if (shift == 35) Leave();
      uint8_t b = U8();
      length |= uint64_t{b & 0x7Fu} << shift;
      if (!(b & 0x80)) break;
    }
    if (length > 0x7FFFFFFF) Leave();
    Need(static_cast<size_t>(length));
    std::string_view s(reinterpret_cast<const char*>(p_), static_cast<size_t>(length));
    p_ += length;
    return s;
  }
  // A text value, which must read as itself: the graph path stores the UTF-8
  // decoding, which differs from the bytes only when they are ill-formed.
  std::string_view PlainText() {
    std::string_view s = Text();
    for (char c : s)
      if (static_cast<uint8_t>(c) >= 0x80) {
        if (DecodeUtf8(s) != s) Leave();
        break;
      }
    return s;
  }

  void Charge(uint64_t bytes) {
    if (bytes > budget_) Leave();
    budget_ -= bytes;
  }

  // --- libraries ---
  void Library() {
    int32_t id = I32();
    Text();
    if (KnownLibrary(id) || libraryCount_ == libraries_.size()) Leave();
    libraries_[libraryCount_++] = id;
  }
  bool KnownLibrary(int32_t id) const {
    for (size_t i = 0; i < libraryCount_; ++i)
      if (libraries_[i] == id) return true;
    return false;
  }

  // --- object ids ---
  static size_t Hash(int32_t id) { return (static_cast<uint32_t>(id) * 0x9E3779B1u) >> (32 - kSlotBits); }
  Entry* Find(int32_t id) {
    for (size_t h = Hash(id);; h = (h + 1) & (kSlots - 1)) {
      uint16_t s = slots_[h];
      if (s == 0) return nullptr;
      if (entries_[s - 1].id == id) return &entries_[s - 1];
    }
  }
  Entry& Existing(int32_t id) {
    Entry* e = Find(id);
    if (!e) Leave();
    return *e;
  }
  // A new id; one seen before leaves (ids are unique, an object is referred to once).
  Entry& Add(int32_t id, State state) {
    size_t h = Hash(id);
    for (; slots_[h] != 0; h = (h + 1) & (kSlots - 1))
      if (entries_[slots_[h] - 1].id == id) Leave();
    if (used_ == kEntries) Leave();
    Entry& e = entries_[used_++];
    slots_[h] = static_cast<uint16_t>(used_);
    e = {id, state, Target::Root, kNoLayout, 0, nullptr};
    return e;
  }
  Entry& Expect(int32_t id, Target target, const void* where) {
    Entry& e = Add(id, State::Pending);
    e.target = target;
    e.where = where;
    ++pending_;
    return e;
  }

  // --- class records ---
  static bool IsClassRecord(RecordType t) {
    return t == RecordType::ClassWithId || t == RecordType::ClassWithMembersAndTypes ||
           t == RecordType::SystemClassWithMembersAndTypes;
  }

  // The layout of class record `t` (read up to its member values), which must
  // be one of `shape`; `e` is the record's id.
  const Layout& ClassLayout(RecordType t, Entry& e, Shape shape) {
    if (t == RecordType::ClassWithId) {
      Entry& first = Existing(I32());
      if (first.layout == kNoLayout || layouts_[first.layout].shape != shape) Leave();
      return layouts_[first.layout];
    }
    if (t != RecordType::ClassWithMembersAndTypes && t != RecordType::SystemClassWithMembersAndTypes) Leave();
    const Table& table = tables_[static_cast<size_t>(shape)];
    std::string_view name = Text();
    if (shape == Shape::List ? !name.starts_with(table.name) : shape != Shape::Enum && name != table.name) Leave();
    int32_t count = Count();
    if (count > table.count || (shape == Shape::Enum && count != 1)) Leave();
    if (layoutCount_ == layouts_.size()) Leave();
    Layout& layout = layouts_[layoutCount_];
    layout.shape = shape;
    layout.count = static_cast<uint8_t>(count);
    uint64_t seen = 0;
    size_t hint = 0;
    for (int32_t i = 0; i < count; ++i) {
      int m = table.Find(Text(), hint);
      if (m < 0 || ((seen >> m) & 1) != 0) Leave();  // unknown or repeated
      seen |= uint64_t{1} << m;
      layout.member[static_cast<size_t>(i)] = static_cast<uint8_t>(m);
      hint = static_cast<size_t>(m) + 1;
    }
    Need(static_cast<size_t>(count));
    const uint8_t* types = p_;
    p_ += count;
    for (int32_t i = 0; i < count; ++i) {
      Kind kind = table.members[layout.member[static_cast<size_t>(i)]].kind;
      uint8_t type = types[i];
      if (type > static_cast<uint8_t>(BinaryType::PrimitiveArray)) Leave();
      if (IsPrimitive(kind) != (type == static_cast<uint8_t>(BinaryType::Primitive))) Leave();
    }
    for (int32_t i = 0; i < count; ++i) {
      switch (static_cast<BinaryType>(types[i])) {
        case BinaryType::Primitive:
          if (U8() != PrimitiveCode(table.members[layout.member[static_cast<size_t>(i)]].kind)) Leave();
          break;
        case BinaryType::PrimitiveArray:
          if (!IsWirePrimitive(U8())) Leave();
          break;
        case BinaryType::SystemClass: Text(); break;
        case BinaryType::Class:
          Text();
          if (!KnownLibrary(I32())) Leave();
          break;
        default: break;
      }
    }
    if (t == RecordType::ClassWithMembersAndTypes && !KnownLibrary(I32())) Leave();
    e.layout = static_cast<uint8_t>(layoutCount_++);
    return layout;
  }

  // The member values of a class record into the record at `base`.
  void Members(const Layout& layout, char* base) {
    const Table& table = tables_[static_cast<size_t>(layout.shape)];
    for (size_t i = 0; i < layout.count; ++i) {
      const Member& m = table.members[layout.member[i]];
      char* at = base + m.offset;
      switch (m.kind) {
        case Kind::Bool: *reinterpret_cast<bool*>(at) = U8() != 0; break;
        case Kind::Float:
        case Kind::Int32:
          Need(4);
          std::memcpy(at, p_, 4);
          p_ += 4;
          break;
        default: Slot(m.kind, at); break;
      }
    }
  }

  template <class T>
  void Record(RecordType t, Entry& e, Shape shape, T& out) {
    if (!IsClassRecord(t)) Leave();
    ZeroMembers(out);
    Charge(sizeof(T));
    Members(ClassLayout(t, e, shape), reinterpret_cast<char*>(&out));
  }

  // The record in a member slot.
  void Slot(Kind kind, char* at) {
    for (;;) {
      auto t = static_cast<RecordType>(U8());
      switch (t) {
        case RecordType::BinaryLibrary: Library(); continue;
        case RecordType::ObjectNull: return;  // the member keeps its zero
        case RecordType::MemberReference: return Reference(kind, at, I32());
        case RecordType::BinaryObjectString: {
          if (kind != Kind::String) Leave();
          Entry& e = Add(I32(), State::String);
          std::string_view s = PlainText();
          e.where = s.data();
          e.aux = static_cast<uint32_t>(s.size());
          return SetText(at, s);
        }
        case RecordType::ClassWithId:
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::SystemClassWithMembersAndTypes: return InPlace(kind, t, at);
        default: Leave();
      }
    }
  }

  void SetText(char* at, std::string_view s) {
    Charge(s.size() + sizeof(std::string));
    reinterpret_cast<std::optional<std::string>*>(at)->emplace(s);
  }

  void Reference(Kind kind, char* at, int32_t id) {
    Target target;
    switch (kind) {
      case Kind::String: {
        const Entry& e = Existing(id);
        if (e.state != State::String) Leave();
        return SetText(at, {static_cast<const char*>(e.where), e.aux});
      }
      case Kind::ListItems: {
        auto* items = reinterpret_cast<ItemsRef*>(at);
        *items = {id, true};
        return;
      }
      case Kind::Bytes: target = Target::Bytes; break;
      case Kind::Light: target = Target::Light; break;
      case Kind::Material: target = Target::Material; break;
      case Kind::MaterialArray: target = Target::MaterialArray; break;
      case Kind::ChildList: target = Target::List; break;
      default: Leave();  // value types are written in place
    }
    Expect(id, target, at);
  }

  // A value type or enumeration written in place.
  void InPlace(Kind kind, RecordType t, char* at) {
    Entry& e = Add(I32(), State::Defined);
    switch (kind) {
      case Kind::Enum: {
        EnumRecord r;
        Members(ClassLayout(t, e, Shape::Enum), reinterpret_cast<char*>(&r));
        std::memcpy(at, &r.value, sizeof r.value);
        return;
      }
      case Kind::Color: return ValueType(t, e, Shape::Color, *reinterpret_cast<SerializableColor*>(at));
      case Kind::Vector3: return ValueType(t, e, Shape::Vector3, *reinterpret_cast<SerializableVector3*>(at));
      case Kind::Quaternion:
        return ValueType(t, e, Shape::Quaternion, *reinterpret_cast<SerializableQuaternion*>(at));
      default: Leave();  // objects are referred to
    }
  }
  template <class V>
  void ValueType(RecordType t, Entry& e, Shape shape, V& out) {
    Charge(sizeof(V));
    Members(ClassLayout(t, e, shape), reinterpret_cast<char*>(&out));
  }

  // --- top-level objects ---
  void TopLevel(RecordType t, Entry& e) {
    void* where = const_cast<void*>(e.where);
    switch (e.target) {
      case Target::Root: return Record(t, e, Shape::Main, *static_cast<MainData*>(where));
      case Target::Light: return Record(t, e, Shape::Light, static_cast<std::optional<LightData>*>(where)->emplace());
      case Target::Material:
        return Record(t, e, Shape::Material, static_cast<std::optional<MaterialData>*>(where)->emplace());
      case Target::Child:
        return Record(t, e, Shape::Child, static_cast<std::optional<ChildElementData>*>(where)->emplace());
      case Target::MaterialArray: {
        uint64_t length = ArrayHeader(t);
        auto& list = static_cast<MaterialDataArray*>(where)->emplace();
        return Elements(list, length, length, Target::Material);
      }
      case Target::ListItems: {
        uint64_t length = ArrayHeader(t);
        if (e.aux > length) Leave();
        return Elements(*static_cast<std::vector<std::optional<ChildElementData>>*>(where), length, e.aux,
                        Target::Child);
      }
      case Target::List: return List(t, e, *static_cast<ChildElementDataList*>(where));
      case Target::Bytes: return Bytes(t, *static_cast<std::optional<std::vector<uint8_t>>*>(where));
    }
  }

  // The generic list: its entries are the first _size elements of _items.
  void List(RecordType t, Entry& e, ChildElementDataList& out) {
    if (!IsClassRecord(t)) Leave();
    ListRecord r;
    Members(ClassLayout(t, e, Shape::List), reinterpret_cast<char*>(&r));
    if (r.size < 0) Leave();
    auto& list = out.emplace();
    if (!r.items.present) {
      if (r.size != 0) Leave();
      return;
    }
    Expect(r.items.id, Target::ListItems, &list).aux = static_cast<uint32_t>(r.size);
  }

  // A one-dimensional array of objects, up to its length.
  uint64_t ArrayHeader(RecordType t) {
    if (t == RecordType::ArraySingleObject || t == RecordType::ArraySingleString) return static_cast<uint64_t>(Count());
    if (t != RecordType::BinaryArray) Leave();
    if (U8() != static_cast<uint8_t>(BinaryArrayType::Single) || I32() != 1) Leave();
    uint64_t length = static_cast<uint64_t>(Count());
    switch (static_cast<BinaryType>(U8())) {
      case BinaryType::Class:
        Text();
        if (!KnownLibrary(I32())) Leave();
        break;
      case BinaryType::SystemClass: Text(); break;
      case BinaryType::String:
      case BinaryType::Object:
      case BinaryType::ObjectArray:
      case BinaryType::StringArray: break;
      default: Leave();  // an array of primitives holds no records
    }
    return length;
  }

  // The elements of an object array of `length`, the first `used` of which go
  // into `out` (each a reference to a record written later, or null).
  template <class T>
  void Elements(std::vector<std::optional<T>>& out, uint64_t length, uint64_t used, Target target) {
    Charge(used * sizeof(std::optional<T>) + sizeof(out));
    out.resize(static_cast<size_t>(used));
    for (uint64_t i = 0; i < length;) {
      auto t = static_cast<RecordType>(U8());
      switch (t) {
        case RecordType::BinaryLibrary: Library(); break;
        case RecordType::ObjectNull: ++i; break;
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple: {
          uint64_t n = t == RecordType::ObjectNullMultiple256 ? U8() : static_cast<uint64_t>(Count());
          if (n == 0 || n > length - i) Leave();
          i += n;
          break;
        }
        case RecordType::MemberReference: {
          int32_t id = I32();
          if (i >= used) Leave();  // an object past the list's size
          Expect(id, target, &out[static_cast<size_t>(i)]);
          ++i;
          break;
        }
        default: Leave();
      }
    }
  }

  void Bytes(RecordType t, std::optional<std::vector<uint8_t>>& out) {
    if (t != RecordType::ArraySinglePrimitive) Leave();
    auto length = static_cast<size_t>(Count());
    if (U8() != static_cast<uint8_t>(PrimitiveType::Byte)) Leave();
    Need(length);
    Charge(length + sizeof(std::vector<uint8_t>));
    out.emplace(p_, p_ + length);
    p_ += length;
  }

  static constexpr size_t kSlotBits = 9;
  static constexpr size_t kSlots = size_t{1} << kSlotBits;
  static constexpr size_t kEntries = kSlots / 2;

  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t budget_;
  const std::array<Table, static_cast<size_t>(Shape::Count)>& tables_;
  size_t pending_ = 0;
  size_t used_ = 0;
  size_t layoutCount_ = 0;
  size_t libraryCount_ = 0;
  std::array<int32_t, 8> libraries_;
  std::array<Layout, 24> layouts_;
  uint16_t slots_[kSlots];  // entry index + 1, 0 for a free slot
  Entry entries_[kEntries];
};

}  // namespace

bool DecodeDirect(std::span<const uint8_t> bytes, MainData& out) {
  try {
    Direct(bytes).Run(out);
    return true;
  } catch (const NotDirect&) {
    return false;
  }
}

}  // namespace slimetoy::nrbf
