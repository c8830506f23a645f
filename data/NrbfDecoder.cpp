/*
 * Turns a serialized byte stream into a MainData record, first through DecodeDirect and, when that
 * declines, through the graph path in this namespace. The graph path has two stages: Parser walks
 * the bytes once and builds a Graph of layouts and nodes keyed by object id, and Converter then
 * copies from that graph into the record by member name. Parser checks structure (lengths, ids,
 * nesting, references) and Converter checks meaning (class names, value types, growth). Converter
 * relies on Parser having confirmed that each reference resolves, so it must run on a finished
 * graph. Primitive array nodes point into the input bytes, which therefore have to outlive both
 * stages.
 */
#include "data/NrbfDecoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "data/NrbfDecodePaths.h"
#include "data/NrbfFormat.h"
#include "data/NrbfSchema.h"
#include "data/RecordMembers.h"
#include "data/SlimeDataFormatError.h"
#include "util/Utf8Text.h"

namespace slimetoy::nrbf {
namespace {

// ---------------------------------------------------------------------------
// Stage 1: the stream as a graph of untyped records.
// ---------------------------------------------------------------------------

enum class ValueKind : uint8_t { Null, Primitive, Reference, Node };

// A member or array element: null, a primitive value (its raw bits), a
// reference to an object id, or a record that was written in place.
struct Value {
  ValueKind kind = ValueKind::Null;
  PrimitiveType prim = PrimitiveType::None;
  int32_t id = 0;      // Reference: the object id
  uint32_t node = 0;   // Node: index into Graph::nodes
  uint64_t bits = 0;   // Primitive: little-endian value bits (wider types are not kept)
};

// The declared type decides how a member's value is read: a Primitive is stored bare, without a
// record byte, using `prim`, while the other types are stored as a record and go through Slot.
// `prim` is also set for PrimitiveArray.
struct MemberType {
  BinaryType type = BinaryType::Primitive;
  PrimitiveType prim = PrimitiveType::None;
};

// The shape of a class: its name plus member names and types, which run in parallel, so types[i]
// belongs to members[i]. Objects written with ClassWithId share the layout of an earlier record
// instead of repeating it.
struct Layout {
  std::string name;
  std::vector<std::string> members;
  std::vector<MemberType> types;
};

// `layout` is an index, not a pointer, because the layout table can reallocate while nested
// records are still being parsed.
struct ClassNode {
  uint32_t layout;
  std::vector<Value> values;  // one per layout member
};
struct StringNode {
  std::string text;
};
// Keeping a view of the input instead of a copy means a large array costs nothing until a member
// asks for it. For Char and Decimal the view covers the variable-length wire form, so its size
// differs from `length`.
struct PrimitiveArrayNode {
  PrimitiveType prim;
  uint64_t length;
  std::span<const uint8_t> raw;  // the elements as stored, inside the input
};
// Nulls are left out of `items`, so memory follows the bytes read rather than the claimed length:
// a null run of a million elements takes a few bytes of input and adds no item. The items stand in
// rising index order, which ReadElements depends on.
struct ObjectArrayNode {
  int32_t rank;
  uint64_t length;                                // all elements, nulls included
  std::vector<std::pair<uint64_t, Value>> items;  // the elements that are not null
};
using Node = std::variant<ClassNode, StringNode, PrimitiveArrayNode, ObjectArrayNode>;

// Nodes and layouts refer to one another by index, so both vectors may grow freely. Nested records
// finish before the record that holds them and so get lower node indexes than it does.
struct Graph {
  std::vector<Layout> layouts;
  std::vector<Node> nodes;
  std::unordered_map<int32_t, uint32_t> objects;  // object id -> node
  int32_t rootId = 0;
};

// Both forms throw and never return, which lets callers use a checked value on the next line
// without an else branch.
[[noreturn]] void Fail(const std::string& what, size_t at) {
  throw SlimeDataFormatError("Invalid slime data: " + what + " (at byte " + std::to_string(at) + ")");
}
// A stream that parses but does not hold a MainData graph.
[[noreturn]] void Fail(const std::string& what) { throw SlimeDataFormatError("Invalid slime data: " + what); }

// Size of a fixed-size primitive on the wire; 0 for the variable ones (Char,
// Decimal); -1 for values that are not primitive wire types.
int PrimitiveSize(PrimitiveType p) {
  // The three kinds of result steer the callers: a positive size is read or skipped in one step, 0
  // means the value must be walked to find its end, and -1 makes Primitive reject the type byte.
  switch (p) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte: return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16: return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single: return 4;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime: return 8;
    case PrimitiveType::Char:
    case PrimitiveType::Decimal: return 0;
    default: return -1;
  }
}

std::string_view PrimitiveName(PrimitiveType p) {
  switch (p) {
    case PrimitiveType::Boolean: return "Boolean";
    case PrimitiveType::Byte: return "Byte";
    case PrimitiveType::Char: return "Char";
    case PrimitiveType::Decimal: return "Decimal";
    case PrimitiveType::Double: return "Double";
    case PrimitiveType::Int16: return "Int16";
    case PrimitiveType::Int32: return "Int32";
    case PrimitiveType::Int64: return "Int64";
    case PrimitiveType::SByte: return "SByte";
    case PrimitiveType::Single: return "Single";
    case PrimitiveType::TimeSpan: return "TimeSpan";
    case PrimitiveType::DateTime: return "DateTime";
    case PrimitiveType::UInt16: return "UInt16";
    case PrimitiveType::UInt32: return "UInt32";
    case PrimitiveType::UInt64: return "UInt64";
    default: return "?";
  }
}

// Length of the UTF-8 sequence that starts with `lead` (0 when it cannot start one).
int Utf8Length(uint8_t lead) {
  // Bytes 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong forms, and
  // 0xF5 upward would lie beyond U+10FFFF, so all of these give 0.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Single-use reader: `pos_` only moves forward and never passes the end of the input, since Need
// is called before each advance. Run moves the graph out, so a parser cannot be run twice.
class Parser {
 public:
  explicit Parser(std::span<const uint8_t> in) : in_(in) {}

  // Reads the header, then top-level records until MessageEnd. References are checked only after
  // the loop, because an object may be referred to before the record that defines it has been
  // read.
  Graph Run() {
    if (in_.empty()) Fail("the stream is empty", 0);
    size_t at = pos_;
    if (U8() != static_cast<uint8_t>(RecordType::SerializationHeader)) Fail("the stream does not start with a header", at);
    graph_.rootId = I32();
    I32();  // header id: not interpreted
    int32_t major = I32(), minor = I32();
    if (major != 1 || minor != 0)
      Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor), at);
    for (;;) {
      // `at` is taken before the type byte, so an error names the start of the record and not the
      // place where reading stopped.
      at = pos_;
      RecordType t = static_cast<RecordType>(U8());
      if (t == RecordType::MessageEnd) break;
      if (t == RecordType::BinaryLibrary) {
        Library(at);
        continue;
      }
      // Only records that define an object or a library may stand at the top level. A null or a
      // member reference has meaning only inside a slot, and is rejected here.
      if (!IsObjectRecord(t)) Fail("record type " + std::to_string(static_cast<int>(t)) + " cannot stand here", at);
      Object(t, at, 0);
    }
    // Bytes after MessageEnd are not part of the stream: BinaryFormatter stops
    // reading there too, so such files load in the app as they did before.
    for (auto [id, where] : references_)
      if (!graph_.objects.contains(id)) Fail("reference to object " + std::to_string(id) + ", which the stream lacks", where);
    // graph_ is a member, so without the move the return would copy every node.
    return std::move(graph_);
  }

 private:
  // --- input ---
  size_t Remaining() const { return in_.size() - pos_; }
  void Need(uint64_t n, const char* what) {
    // Compares with what is left instead of adding to `pos_`, so a huge `n` cannot wrap around and
    // pass. Callers use it before they allocate as well as before they read.
    if (n > Remaining()) Fail(std::string("the stream ends inside ") + what, pos_);
  }
  uint8_t U8() {
    Need(1, "a record");
    return in_[pos_++];
  }
  uint64_t Raw(int size) {
    Need(static_cast<uint64_t>(size), "a value");
    uint64_t v = 0;
    // Assembles the value byte by byte, which gives the same result on any host byte order. The
    // bytes 01 02 00 00 give 1 + 2 * 256 = 513. The size may be at most 8, the width of the
    // result.
    for (int i = 0; i < size; ++i) v |= uint64_t{in_[pos_ + i]} << (8 * i);
    pos_ += static_cast<size_t>(size);
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(static_cast<uint32_t>(Raw(4))); }
  // Lengths and counts are signed on the wire. Rejecting negatives here lets callers cast the
  // result to an unsigned type without it turning into a huge number.
  int32_t Count(const char* what) {
    size_t at = pos_;
    int32_t n = I32();
    if (n < 0) Fail(std::string("negative ") + what, at);
    return n;
  }
  // LengthPrefixedString: 7-bit length, at most five bytes and 2^31 - 1.
  std::string Text() {
    size_t at = pos_;
    uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
      // The fifth byte is read at shift 28, so reaching 35 means that five bytes all had their
      // continuation bit set.
      if (shift == 35) Fail("string length longer than five bytes", at);
      uint8_t b = U8();
      // The low seven bits come first: the bytes AC 02 give 0x2C + (2 << 7) = 44 + 256 = 300. Five
      // bytes can carry 35 bits, so the sum is kept in 64 bits and its range is checked after the
      // loop.
      length |= uint64_t{b & 0x7Fu} << shift;
      if (!(b & 0x80)) break;
    }
    if (length > 0x7FFFFFFF) Fail("string length out of range", at);
    Need(length, "a string");
    std::string s = DecodeUtf8({reinterpret_cast<const char*>(in_.data() + pos_), static_cast<size_t>(length)});
    pos_ += static_cast<size_t>(length);
    return s;
  }
  // A primitive type that has a wire form (not Null, not String).
  PrimitiveType Primitive() {
    size_t at = pos_;
    PrimitiveType p = static_cast<PrimitiveType>(U8());
    // With this check, a type taken from the stream has size 0 or more, so PrimitiveValue and
    // PrimitiveArray can treat size 0 as Char or Decimal and nothing else.
    if (PrimitiveSize(p) < 0)
      Fail("unknown primitive type " + std::to_string(static_cast<int>(p)), at);
    return p;
  }
  // One primitive value in its wire form.
  Value PrimitiveValue(PrimitiveType p) {
    // Char and Decimal values are consumed only to reach the next value; their bits stay 0. That
    // loses nothing for the record, since Converter takes only Boolean, Single and Int32 as single
    // primitive values.
    Value v;
    v.kind = ValueKind::Primitive;
    v.prim = p;
    int size = PrimitiveSize(p);
    if (size > 0) {
      v.bits = Raw(size);
    } else if (p == PrimitiveType::Char) {
      size_t at = pos_;
      int len = Utf8Length(U8());
      if (len == 0) Fail("malformed Char value", at);
      Need(static_cast<uint64_t>(len - 1), "a Char value");
      pos_ += static_cast<size_t>(len - 1);
    } else {  // Decimal, as its text
      Text();
    }
    return v;
  }

  // --- records ---
  static bool IsClassRecord(RecordType t) {
    // Tests a range, so it depends on the class record types being consecutive in RecordType.
    // IsObjectRecord depends in the same way on the order of the single-array types.
    return t >= RecordType::ClassWithId && t <= RecordType::ClassWithMembersAndTypes;
  }
  static bool IsObjectRecord(RecordType t) {
    return IsClassRecord(t) || t == RecordType::BinaryObjectString || t == RecordType::BinaryArray ||
           (t >= RecordType::ArraySinglePrimitive && t <= RecordType::ArraySingleString);
  }

  void Library(size_t at) {
    int32_t id = I32();
    std::string name = Text();
    // Class records are checked against the id alone. The name is read to move past it and plays
    // no part in decoding, so a stream may name its libraries as it likes.
    if (!libraries_.emplace(id, std::move(name)).second) Fail("library id " + std::to_string(id) + " appears twice", at);
  }
  void KnownLibrary(int32_t id, size_t at) {
    if (!libraries_.contains(id)) Fail("unknown library id " + std::to_string(id), at);
  }

  uint32_t AddNode(int32_t id, Node node, size_t at) {
    uint32_t index = static_cast<uint32_t>(graph_.nodes.size());
    // The id is registered before the node is pushed, and `index` is the size before the push, so
    // the two agree. Ids are shared by classes, strings and arrays, so a string cannot reuse the
    // id of a class.
    if (!graph_.objects.emplace(id, index).second) Fail("object id " + std::to_string(id) + " appears twice", at);
    graph_.nodes.push_back(std::move(node));
    return index;
  }

  // A record that defines an object (class, string or array); returns its node.
  uint32_t Object(RecordType t, size_t at, int depth) {
    // Object, Class or Array, and Slot call one another for records written in place, so the depth
    // of the stream becomes stack depth. The limit stops that recursion; top-level records start
    // at 0 and each slot adds one.
    if (depth > kMaxNesting) Fail("records nest too deeply", at);
    if (IsClassRecord(t)) return Class(t, at, depth);
    if (t == RecordType::BinaryObjectString) {
      int32_t id = I32();
      return AddNode(id, StringNode{Text()}, at);
    }
    return Array(t, at, depth);
  }

  // The record in a member slot or array slot. In an array, a null run sets
  // `nullRun` to its length (members cannot hold null runs).
  Value Slot(int depth, uint64_t* nullRun) {
    // Loops because a library record may come before the record that fills the slot. It defines
    // the library, yields no value, and reading goes on with the next type byte.
    for (;;) {
      size_t at = pos_;
      RecordType t = static_cast<RecordType>(U8());
      switch (t) {
        case RecordType::BinaryLibrary: Library(at); continue;
        case RecordType::ObjectNull: return Value{};
        case RecordType::MemberReference: {
          Value v;
          v.kind = ValueKind::Reference;
          v.id = I32();
          // The position is kept with the id so that Run can report where a dangling reference
          // stood, long after the parser has moved on.
          references_.emplace_back(v.id, at);
          return v;
        }
        case RecordType::MemberPrimitiveTyped: return PrimitiveValue(Primitive());
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple: {
          if (!nullRun) Fail("a run of nulls outside an array", at);
          uint64_t n = t == RecordType::ObjectNullMultiple256 ? U8() : static_cast<uint64_t>(Count("null count"));
          // ObjectArray tells a run from a single null by a length above 0. A run of 0 would look
          // like one null and shift the elements after it, so it is refused.
          if (n == 0) Fail("empty run of nulls", at);
          *nullRun = n;
          return Value{};
        }
        default:
          if (!IsObjectRecord(t)) Fail("record type " + std::to_string(static_cast<int>(t)) + " cannot stand here", at);
          Value v;
          v.kind = ValueKind::Node;
          // Only a record written in place deepens the nesting. A reference costs no depth, as it
          // is not followed during parsing.
          v.node = Object(t, at, depth + 1);
          return v;
      }
    }
  }

  // Member types of a record written without them, from the known layouts.
  std::vector<MemberType> KnownTypes(const Layout& layout, size_t at) {
    // Tries the class name first, then the generic list prefix, then the shape of an enumeration,
    // which is a single member with the enum value name. Without types the width of the next value
    // is unknown, so an unknown class or member has to end the parse.
    const ClassSchema* schema = FindSchema(layout.name);
    if (!schema && layout.name.starts_with(kListClassPrefix)) schema = &ListSchema();
    if (!schema && layout.members.size() == 1 && layout.members[0] == kEnumValueMember) schema = &EnumSchema();
    if (!schema) Fail("class " + layout.name + " carries no member types and is not a known class", at);
    std::vector<MemberType> types;
    types.reserve(layout.members.size());
    for (const std::string& name : layout.members) {
      const MemberSchema* found = nullptr;
      for (const MemberSchema& m : schema->members)
        if (m.name == name) found = &m;
      if (!found) Fail("class " + layout.name + " carries no member types and has an unknown member " + name, at);
      types.push_back({found->type, found->primitive});
    }
    return types;
  }

  // Reads either a reference to an earlier layout (ClassWithId) or a full description, then the
  // member values in layout order. The node is added last, after its members, so a nested record
  // that refers back to this object counts on the late reference check in Run.
  uint32_t Class(RecordType t, size_t at, int depth) {
    int32_t id = I32();
    uint32_t layoutIndex;
    if (t == RecordType::ClassWithId) {
      int32_t metadataId = I32();
      // layoutOf_ holds only the ids of records that carried a full description, so the metadata
      // id cannot name another ClassWithId record.
      auto it = layoutOf_.find(metadataId);
      if (it == layoutOf_.end()) Fail("class record refers to layout " + std::to_string(metadataId) + " not seen before", at);
      layoutIndex = it->second;
    } else {
      Layout layout;
      layout.name = Text();
      int32_t count = Count("member count");
      Need(static_cast<uint64_t>(count), "a member list");  // every name takes a byte at least
      layout.members.reserve(static_cast<size_t>(count));
      for (int32_t i = 0; i < count; ++i) layout.members.push_back(Text());
      RejectRepeatedNames(layout, at);
      bool withTypes = t == RecordType::ClassWithMembersAndTypes || t == RecordType::SystemClassWithMembersAndTypes;
      // Follows the wire order: names, then types, then the library id. Reading the library id
      // before the types would take type bytes for an id.
      if (withTypes) layout.types = MemberTypes(count);
      if (t == RecordType::ClassWithMembers || t == RecordType::ClassWithMembersAndTypes) {
        size_t libAt = pos_;
        KnownLibrary(I32(), libAt);
      }
      if (!withTypes) layout.types = KnownTypes(layout, at);
      layoutIndex = static_cast<uint32_t>(graph_.layouts.size());
      graph_.layouts.push_back(std::move(layout));
      // Registered before the members are read, so that a nested object of the same class can
      // already use this layout through ClassWithId.
      layoutOf_[id] = layoutIndex;
    }
    // Copy what the member loop needs: nested records may grow the layout table.
    const size_t count = graph_.layouts[layoutIndex].members.size();
    // A ClassWithId record of a few bytes can name a layout with very many members, so this check
    // has to come before the reserve below.
    Need(count, "the members of a class");  // every member value takes a byte at least
    std::vector<Value> values;
    values.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      MemberType mt = graph_.layouts[layoutIndex].types[i];
      values.push_back(mt.type == BinaryType::Primitive ? PrimitiveValue(mt.prim) : Slot(depth, nullptr));
    }
    return AddNode(id, ClassNode{layoutIndex, std::move(values)}, at);
  }

  // Sorting views of the names brings equal ones together, so one pass finds a repeat without
  // comparing each pair. Member names must be unique because Converter finds values by name.
  static void RejectRepeatedNames(const Layout& layout, size_t at) {
    std::vector<std::string_view> names(layout.members.begin(), layout.members.end());
    std::sort(names.begin(), names.end());
    auto twice = std::adjacent_find(names.begin(), names.end());
    if (twice != names.end()) Fail("member " + std::string(*twice) + " of " + layout.name + " appears twice", at);
  }

  // The wire holds all type bytes first and only then the extra data, so two passes are needed.
  // For an Int32, a string and a Boolean member there are three type bytes followed by two
  // primitive type bytes, as the string has no extra data.
  std::vector<MemberType> MemberTypes(int32_t count) {
    std::vector<MemberType> types(static_cast<size_t>(count));
    for (MemberType& m : types) {
      size_t at = pos_;
      uint8_t b = U8();
      if (b > static_cast<uint8_t>(BinaryType::PrimitiveArray)) Fail("unknown member type " + std::to_string(b), at);
      m.type = static_cast<BinaryType>(b);
    }
    for (MemberType& m : types) AdditionalInfo(m);
    return types;
  }

  // Consumes whatever follows a type byte. Only the primitive type is kept; class names are read
  // to move past them, because the class record itself states its name. A type with no extra data
  // must consume nothing, or the rest of the stream would be misread.
  void AdditionalInfo(MemberType& m) {
    switch (m.type) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: m.prim = Primitive(); break;
      case BinaryType::SystemClass: Text(); break;
      case BinaryType::Class: {
        Text();
        size_t at = pos_;
        KnownLibrary(I32(), at);
        break;
      }
      default: break;
    }
  }

  // The single-dimension records imply their kind and rank. Only BinaryArray spells out kind,
  // rank, lengths, optional lower bounds and item type, in that order.
  uint32_t Array(RecordType t, size_t at, int depth) {
    int32_t id = I32();
    if (t == RecordType::ArraySinglePrimitive) {
      int32_t length = Count("array length");
      return PrimitiveArray(id, Primitive(), static_cast<uint64_t>(length), at);
    }
    if (t == RecordType::ArraySingleObject || t == RecordType::ArraySingleString) {
      int32_t length = Count("array length");
      return ObjectArray(id, 1, static_cast<uint64_t>(length), at, depth);
    }
    // BinaryArray
    size_t kindAt = pos_;
    uint8_t kind = U8();
    if (kind > static_cast<uint8_t>(BinaryArrayType::RectangularOffset)) Fail("unknown array kind " + std::to_string(kind), kindAt);
    auto arrayType = static_cast<BinaryArrayType>(kind);
    size_t rankAt = pos_;
    int32_t rank = I32();
    bool rectangular = arrayType == BinaryArrayType::Rectangular || arrayType == BinaryArrayType::RectangularOffset;
    // Only the rectangular kinds may have more than one dimension; a single or jagged array must
    // state rank 1.
    if (rank < 1 || rank > 32 || (!rectangular && rank != 1)) Fail("array rank " + std::to_string(rank) + " out of range", rankAt);
    uint64_t total = 1;
    for (int32_t i = 0; i < rank; ++i) {
      total *= static_cast<uint64_t>(Count("array length"));
      // Checked after each factor, so both operands stay below 2^31 and the product fits in 64
      // bits. Lengths of 65536 and 65536 give 2^32 and are refused. A length of 0 makes the whole
      // array empty.
      if (total > 0x7FFFFFFF) Fail("array larger than 2^31 - 1 elements", rankAt);
    }
    bool offsets = arrayType == BinaryArrayType::SingleOffset || arrayType == BinaryArrayType::JaggedOffset ||
                   arrayType == BinaryArrayType::RectangularOffset;
    if (offsets)
      for (int32_t i = 0; i < rank; ++i) I32();  // lower bounds: not needed
    size_t typeAt = pos_;
    uint8_t b = U8();
    if (b > static_cast<uint8_t>(BinaryType::PrimitiveArray)) Fail("unknown item type " + std::to_string(b), typeAt);
    MemberType item{static_cast<BinaryType>(b), PrimitiveType::None};
    AdditionalInfo(item);
    // Primitive items are stored back to back without record bytes, so they cannot be read through
    // Slot as the other item types are.
    if (item.type == BinaryType::Primitive) return PrimitiveArray(id, item.prim, total, at);
    return ObjectArray(id, rank, total, at, depth);
  }

  uint32_t PrimitiveArray(int32_t id, PrimitiveType p, uint64_t length, size_t at) {
    int size = PrimitiveSize(p);
    size_t start = pos_;
    if (size > 0) {
      // The length is at most 2^31 - 1 and the size at most 8, so the product cannot overflow 64
      // bits.
      Need(length * static_cast<uint64_t>(size), "an array");
      pos_ += static_cast<size_t>(length * static_cast<uint64_t>(size));
    } else {
      Need(length, "an array");  // each element takes a byte at least
      for (uint64_t i = 0; i < length; ++i) PrimitiveValue(p);
    }
    return AddNode(id, PrimitiveArrayNode{p, length, in_.subspan(start, pos_ - start)}, at);
  }

  // Reads slots until `length` elements are accounted for; a null run counts for several at once.
  // With length 5, a record, a run of 3 nulls and a record give items at indexes 0 and 4.
  uint32_t ObjectArray(int32_t id, int32_t rank, uint64_t length, size_t at, int depth) {
    ObjectArrayNode node{rank, length, {}};
    for (uint64_t i = 0; i < length;) {
      uint64_t run = 0;
      size_t slotAt = pos_;
      Value v = Slot(depth, &run);
      if (run > 0) {
        // `i` is below `length` here, so the subtraction cannot wrap. In an array of 5 with i at
        // 1, a run of 4 still fits and a run of 5 fails.
        if (run > length - i) Fail("run of nulls past the end of the array", slotAt);
        i += run;
        continue;
      }
      if (v.kind != ValueKind::Null) node.items.emplace_back(i, v);
      ++i;
    }
    return AddNode(id, std::move(node), at);
  }

  std::span<const uint8_t> in_;
  size_t pos_ = 0;
  Graph graph_;
  std::unordered_map<int32_t, std::string> libraries_;
  std::unordered_map<int32_t, uint32_t> layoutOf_;  // id of a full class record -> its layout
  std::vector<std::pair<int32_t, size_t>> references_;
};

// ---------------------------------------------------------------------------
// Stage 2: the graph into records, by member name.
// ---------------------------------------------------------------------------

class Converter {
 public:
  // The budget is fixed from the input size: 1000 bytes of input allow 16000 + 4194304 = 4210304
  // bytes of record. fieldMaps_ gets its full size here and is never resized, so references
  // returned by FieldMap stay valid through nested Fill calls. The graph is held by reference and
  // must outlive the converter.
  Converter(const Graph& g, size_t inputSize)
      : g_(g), budget_(inputSize * kExpansionFactor + kExpansionAllowance), fieldMaps_(g.layouts.size()) {}

  MainData Root() {
    auto it = g_.objects.find(g_.rootId);
    if (it == g_.objects.end()) Fail("the root object " + std::to_string(g_.rootId) + " is missing");
    const ClassNode* root = std::get_if<ClassNode>(&g_.nodes[it->second]);
    if (!root) Fail("the root object is not a class record");
    const std::string& name = g_.layouts[root->layout].name;
    if (name != kRecordName<MainData>) Fail("the root object is a " + name + ", not a MainData");
    MainData data;
    Fill(*root, data);
    return data;
  }

 private:
  // Called before the matching allocation or copy. An object referred to many times is charged for
  // each copy, so a small stream cannot multiply one large string or array without limit.
  // Comparing before subtracting keeps the unsigned budget from wrapping.
  void Charge(uint64_t bytes) {
    if (bytes > budget_) Fail("the decoded record grows beyond " + std::to_string(kExpansionFactor) + " times the stream");
    budget_ -= bytes;
  }

  // Only for values of kind Node or Reference. Callers deal with Null and Primitive first, since
  // neither has a node to return.
  const Node& Resolve(const Value& v) const {
    if (v.kind == ValueKind::Node) return g_.nodes[v.node];
    return g_.nodes[g_.objects.at(v.id)];  // every reference was checked to resolve
  }

  [[noreturn]] static void Wrong(const char* member, const char* expected) {
    Fail(std::string("member ") + member + " does not hold " + expected);
  }

  // For each member of T, the index of the stream member of that name, or -1.
  template <Record T>
  const std::vector<int32_t>& FieldMap(uint32_t layoutIndex) {
    // Built on first use and kept per layout, so many objects of one class pay for name matching
    // once. One map per layout is enough because callers check the class name before Fill, which
    // ties a layout to a single T.
    std::vector<int32_t>& map = fieldMaps_[layoutIndex];
    if (map.empty()) {
      const Layout& layout = g_.layouts[layoutIndex];
      T sample{};
      size_t next = 0;  // streams normally keep the declared order: look there first
      ForEachMember(sample, [&](const char* name, const auto&) {
        int32_t found = -1;
        // With stream members A, B, C and record members A, C, the map becomes 0, 2: A matches at
        // 0, then C is not at 1 and the scan finds it at 2. A member the stream lacks gives -1 and
        // leaves `next` where it was, so the members after it can still match at once.
        if (next < layout.members.size() && layout.members[next] == name) {
          found = static_cast<int32_t>(next);
        } else {
          for (size_t i = 0; i < layout.members.size(); ++i)
            if (layout.members[i] == name) found = static_cast<int32_t>(i);
        }
        if (found >= 0) next = static_cast<size_t>(found) + 1;
        map.push_back(found);
      });
    }
    return map;
  }

  template <Record T>
  void Fill(const ClassNode& node, T& out) {
    Charge(sizeof(T));
    // Must come before the members are read: a member missing from the stream is skipped below,
    // and the Read overloads that accept null return without writing, so both keep the value set
    // here.
    ZeroMembers(out);
    const std::vector<int32_t>& map = FieldMap<T>(node.layout);
    size_t field = 0;
    ForEachMember(out, [&](const char* name, auto& member) {
      int32_t index = map[field++];
      if (index >= 0) Read(node.values[static_cast<size_t>(index)], member, name);
    });
  }

  template <Record T>
  void ReadRecord(const Value& v, T& out, const char* member) {
    // The class name is checked before Fill, since matching by member name alone would accept an
    // unrelated class and leave its unmatched members at zero.
    const ClassNode* node = std::get_if<ClassNode>(&Resolve(v));
    if (!node || g_.layouts[node->layout].name != kRecordName<T>) Wrong(member, kRecordName<T>);
    Fill(*node, out);
  }

  // Types must match exactly, with no conversion: an Int16 is refused where an Int32 is expected.
  // Null is refused as well, so bool, float and int32_t members need a real value whenever the
  // stream has the member.
  static void Expect(const Value& v, PrimitiveType p, const char* member) {
    if (v.kind != ValueKind::Primitive || v.prim != p)
      Fail(std::string("member ") + member + " is not a " + std::string(PrimitiveName(p)));
  }

  void Read(const Value& v, bool& out, const char* member) {
    Expect(v, PrimitiveType::Boolean, member);
    out = v.bits != 0;
  }
  void Read(const Value& v, float& out, const char* member) {
    Expect(v, PrimitiveType::Single, member);
    out = std::bit_cast<float>(static_cast<uint32_t>(v.bits));
  }
  void Read(const Value& v, int32_t& out, const char* member) {
    Expect(v, PrimitiveType::Int32, member);
    out = static_cast<int32_t>(static_cast<uint32_t>(v.bits));
  }

  // An enumeration: a record of any class name with an Int32 "value__".
  // A null value type reads as zero, as .NET stores null into a value field.
  template <class E>
    requires std::is_enum_v<E>
  void Read(const Value& v, E& out, const char* member) {
    if (v.kind == ValueKind::Null) return;
    if (v.kind == ValueKind::Primitive) Wrong(member, "an enumeration");
    const ClassNode* node = std::get_if<ClassNode>(&Resolve(v));
    if (!node) Wrong(member, "an enumeration");
    const Layout& layout = g_.layouts[node->layout];
    for (size_t i = 0; i < layout.members.size(); ++i) {
      if (layout.members[i] != kEnumValueMember) continue;
      int32_t raw = 0;
      Read(node->values[i], raw, member);
      out = static_cast<E>(raw);
      return;
    }
    Wrong(member, "an enumeration");
  }

  template <class V>
    requires std::is_same_v<V, SerializableColor> || std::is_same_v<V, SerializableVector3> ||
             std::is_same_v<V, SerializableQuaternion>
  void Read(const Value& v, V& out, const char* member) {
    if (v.kind == ValueKind::Null) return;
    if (v.kind == ValueKind::Primitive) Wrong(member, kRecordName<V>);
    ReadRecord(v, out, member);
  }

  void Read(const Value& v, std::optional<std::string>& out, const char* member) {
    if (v.kind == ValueKind::Null) return;
    if (v.kind == ValueKind::Primitive) Wrong(member, "a string");
    const StringNode* s = std::get_if<StringNode>(&Resolve(v));
    if (!s) Wrong(member, "a string");
    // The size of the string object is charged on top of its text, so that many references to an
    // empty string still use up the budget.
    Charge(s->text.size() + sizeof(std::string));
    out = s->text;
  }

  void Read(const Value& v, std::optional<std::vector<uint8_t>>& out, const char* member) {
    if (v.kind == ValueKind::Null) return;
    if (v.kind == ValueKind::Primitive) Wrong(member, "a byte array");
    const PrimitiveArrayNode* a = std::get_if<PrimitiveArrayNode>(&Resolve(v));
    if (!a || a->prim != PrimitiveType::Byte) Wrong(member, "a byte array");
    Charge(a->raw.size() + sizeof(std::vector<uint8_t>));
    out.emplace(a->raw.begin(), a->raw.end());
  }

  template <Record T>
  void Read(const Value& v, std::optional<T>& out, const char* member) {
    if (v.kind == ValueKind::Null) return;
    if (v.kind == ValueKind::Primitive) Wrong(member, kRecordName<T>);
    // emplace creates the record in place, so a non-null value always gives an engaged optional,
    // while null leaves it as ZeroMembers did.
    ReadRecord(v, out.emplace(), member);
  }

  // An array of records: the first `count` elements of a one-dimensional object array.
  template <Record T>
  void ReadElements(const Value& v, std::vector<std::optional<T>>& out, const char* member, int64_t count) {
    const ObjectArrayNode* a = std::get_if<ObjectArrayNode>(&Resolve(v));
    if (!a || a->rank != 1) Wrong(member, "an array of records");
    // A negative count means the whole array. A list passes its own size, which may be smaller
    // than the array: size 2 with an array of 4 takes the first two elements and ignores the spare
    // ones.
    uint64_t n = count < 0 ? a->length : static_cast<uint64_t>(count);
    if (n > a->length) Fail(std::string("member ") + member + " counts more entries than its array holds");
    // Charged before the resize because a null run of five bytes can claim up to 2^31 - 1
    // elements, each of which would take a full optional in the vector.
    Charge(n * sizeof(std::optional<T>) + sizeof(out));
    out.resize(static_cast<size_t>(n));
    for (const auto& [index, element] : a->items) {
      // Items are in rising index order, so the first one past the count ends the work. Indexes
      // that have no item stay empty optionals, which is how null elements appear in the result.
      if (index >= n) break;
      if (element.kind == ValueKind::Primitive) Wrong(member, "an array of records");
      ReadRecord(element, out[static_cast<size_t>(index)].emplace(), member);
    }
  }

  void Read(const Value& v, MaterialDataArray& out, const char* member) {
    if (v.kind == ValueKind::Null) return;
    if (v.kind == ValueKind::Primitive) Wrong(member, "an array of records");
    ReadElements(v, out.emplace(), member, -1);
  }

  // The generic list: the first _size entries of _items.
  void Read(const Value& v, ChildElementDataList& out, const char* member) {
    if (v.kind == ValueKind::Null) return;
    if (v.kind == ValueKind::Primitive) Wrong(member, "a list");
    const ClassNode* node = std::get_if<ClassNode>(&Resolve(v));
    if (!node || !g_.layouts[node->layout].name.starts_with(kListClassPrefix)) Wrong(member, "a list");
    const Layout& layout = g_.layouts[node->layout];
    const Value* items = nullptr;
    int32_t size = 0;
    // Goes through all members without stopping early, since _size may stand before or after
    // _items. A missing _size counts as 0, and other members are ignored.
    for (size_t i = 0; i < layout.members.size(); ++i) {
      if (layout.members[i] == "_items") items = &node->values[i];
      if (layout.members[i] == "_size") Read(node->values[i], size, "_size");
    }
    if (size < 0) Fail(std::string("member ") + member + " has a negative size");
    // The list is created before the items are looked at, so a list object without items and with
    // size 0 becomes an empty list, distinct from a null member.
    std::vector<std::optional<ChildElementData>>& list = out.emplace();
    if (!items || items->kind == ValueKind::Null) {
      if (size != 0) Fail(std::string("member ") + member + " counts entries but has no items");
      return;
    }
    if (items->kind == ValueKind::Primitive) Wrong(member, "a list");
    ReadElements(*items, list, member, size);
  }

  const Graph& g_;
  uint64_t budget_;
  std::vector<std::vector<int32_t>> fieldMaps_;  // per layout
};

}  // namespace

MainData DecodeGraph(std::span<const uint8_t> bytes) {
  // The graph is a named local because Converter keeps a reference to it; it lives until Root has
  // returned the finished record.
  Graph graph = Parser(bytes).Run();
  return Converter(graph, bytes.size()).Root();
}

MainData Decode(std::span<const uint8_t> bytes) {
  // DecodeDirect may leave `data` half written when it returns false, so that record is dropped
  // and DecodeGraph starts from a fresh one.
  MainData data;
  if (DecodeDirect(bytes, data)) return data;
  // Any other form, and every damaged stream: the graph path decodes it or
  // says what is wrong.
  return DecodeGraph(bytes);
}

}  // namespace slimetoy::nrbf
