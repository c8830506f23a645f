// Hand-made MS-NRBF streams for the decoder tests: raw records, so a test can
// write what no well-behaved writer would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/NrbfFormat.h"

namespace nrbf_test {

using slimetoy::nrbf::BinaryType;
using slimetoy::nrbf::PrimitiveType;
using slimetoy::nrbf::RecordType;

// Appends to one byte vector, and each method returns the builder so that calls chain. Counts, ids
// and record order are taken as given, so the caller alone decides whether the stream is well
// formed.
class StreamBuilder {
 public:
  std::vector<uint8_t> bytes;

  StreamBuilder& U8(uint8_t v) { return bytes.push_back(v), *this; }
  StreamBuilder& Rec(RecordType t) { return U8(static_cast<uint8_t>(t)); }
  StreamBuilder& Type(BinaryType t) { return U8(static_cast<uint8_t>(t)); }
  StreamBuilder& Prim(PrimitiveType t) { return U8(static_cast<uint8_t>(t)); }
  StreamBuilder& I32(int32_t v) {
    // Little-endian, low byte first: 1 becomes 01 00 00 00. The cast to unsigned makes the shift
    // bring in zeros for negative values.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  StreamBuilder& F32(float v) {
    uint32_t u;
    static_assert(sizeof u == sizeof v);
    // Copies the bits instead of converting the number, so 1.0f is written as 00 00 80 3F.
    __builtin_memcpy(&u, &v, 4);
    return I32(static_cast<int32_t>(u));
  }
  StreamBuilder& Text(std::string_view s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    // The length goes out seven bits at a time, low group first, with the top bit set while more
    // follows: 300 gives AC 02. An empty text is the single byte 0.
    while (n >= 0x80) {
      bytes.push_back(static_cast<uint8_t>(n | 0x80));
      n >>= 7;
    }
    bytes.push_back(static_cast<uint8_t>(n));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  StreamBuilder& Raw(const std::vector<uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }

  // Header with root id 1, then library 2 ("Lib").
  StreamBuilder& Header(int32_t rootId = 1) {
    Rec(RecordType::SerializationHeader).I32(rootId).I32(-1).I32(1).I32(0);
    return *this;
  }
  StreamBuilder& Library(int32_t id, std::string_view name = "Some.Library") {
    return Rec(RecordType::BinaryLibrary).I32(id).Text(name);
  }
  // ClassWithMembersAndTypes header with all-primitive members of one type.
  StreamBuilder& ClassHeader(int32_t id, std::string_view name, const std::vector<std::string>& members,
                             PrimitiveType p, int32_t lib) {
    Rec(RecordType::ClassWithMembersAndTypes).I32(id).Text(name).I32(static_cast<int32_t>(members.size()));
    // The three lists run in parallel: all names, then all binary types, then all primitive types.
    // Member values are left for the caller to append after the library id.
    for (const std::string& m : members) Text(m);
    for (size_t i = 0; i < members.size(); ++i) Type(BinaryType::Primitive);
    for (size_t i = 0; i < members.size(); ++i) Prim(p);
    return I32(lib);
  }
  StreamBuilder& End() { return Rec(RecordType::MessageEnd); }
};

}  // namespace nrbf_test
