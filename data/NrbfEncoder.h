// Writes a MainData as one MS-NRBF stream, in the form .NET's BinaryFormatter
// writes this object graph (layouts first seen in full, later by id; value
// types inline; objects by reference, in the order first referenced).
#pragma once

#include <cstdint>
#include <vector>

#include "data/MainData.h"

namespace slimetoy::nrbf {

std::vector<uint8_t> Encode(const MainData& data);

}  // namespace slimetoy::nrbf
