// The two ways Decode reads a stream, for the tests that hold them to the same
// results. Decode tries the direct path and falls back to the graph path.
#pragma once

#include <cstdint>
#include <span>

#include "data/MainData.h"

namespace slimetoy::nrbf {

// Decodes straight into `out` when the stream has the form our writer and
// BinaryFormatter give a slime's graph (every record of a known class, each
// object referred to once, strings shared by backward references). Returns
// false, with `out` unspecified, for any other stream, valid or not: those go
// to the graph path, which decodes them or names what is wrong. When it
// returns true, `out` equals what the graph path decodes.
bool DecodeDirect(std::span<const uint8_t> bytes, MainData& out);

// Reads any valid stream into a graph of records first, then into the record
// by member name; every failure throws SlimeDataFormatError with its reason.
MainData DecodeGraph(std::span<const uint8_t> bytes);

}  // namespace slimetoy::nrbf
