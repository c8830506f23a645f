// Reads one MS-NRBF stream whose root object is a MainData. Accepts any valid
// encoding of the graph (class records with or without member types,
// ClassWithId, forward references, null runs, shared strings, any library
// names); members are matched by name, unknown members skipped, missing ones
// left at zero.
//
// The usual form (what our writer and BinaryFormatter write for a slime) is
// decoded in one pass straight into the record; any other form, and every
// damaged stream, is read by a second path through a graph of the records,
// which gives every error its message (data/NrbfDecodePaths.h).
//
// Safe on untrusted bytes: each path reads every byte once (a stream the first
// path hands over is read at most twice), nothing is allocated beyond what
// the remaining input can hold, nesting is bounded, and the decoded record
// may not expand beyond a fixed multiple of the input (shared objects are
// copied into the value records). Every failure throws SlimeDataFormatError;
// no partial record is returned.
#pragma once

#include <cstdint>
#include <span>

#include "data/MainData.h"

namespace slimetoy::nrbf {

MainData Decode(std::span<const uint8_t> bytes);

// Limits of the decoder, for tests and callers that want to know them.
inline constexpr int kMaxNesting = 64;  // records inside records
// The decoded record may take at most this many bytes per input byte, plus kExpansionAllowance.
inline constexpr size_t kExpansionFactor = 16;
inline constexpr size_t kExpansionAllowance = size_t{4} << 20;

}  // namespace slimetoy::nrbf
