// UTF-8 text from untrusted bytes.
#pragma once

#include <string>
#include <string_view>

namespace slimetoy {

// The bytes as UTF-8 text, every ill-formed subsequence replaced by U+FFFD
// (as .NET decodes UTF-8), so the result is always well-formed.
std::string DecodeUtf8(std::string_view bytes);

}  // namespace slimetoy
