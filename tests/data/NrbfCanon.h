// The canonical value listing of a MainData that the Mono peer prints too:
// one "path=value" line per member, floats as bit patterns, strings as Base64
// of their UTF-8 bytes, byte arrays as length and FNV-1a hash. Two records
// have the same listing exactly when every member is bit-for-bit the same.
#pragma once

#include <string>

#include "data/MainData.h"

namespace nrbf_test {

std::string Canon(const slimetoy::MainData& data);

}  // namespace nrbf_test
