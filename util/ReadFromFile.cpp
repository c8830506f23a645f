/*
 * Turns a name into a URL, reduces a file URL to a disk path and reads that file into a
 * ReadResult, with read failures kept as error text instead of thrown. Text and Image later decode
 * the stored bytes, anew on each call.
 */
#include "util/ReadFromFile.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"
#include "util/Utf8Text.h"

namespace slimetoy::commonutils_io {
namespace {

bool StartsWithNoCase(const std::string& s, std::string_view prefix) {
  // Only s is lowered, so prefix must be given in lower case; the size test keeps std::equal
  // inside s.
  return s.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), s.begin(),
                    [](char p, char c) { return std::tolower(static_cast<unsigned char>(c)) == p; });
}

}  // namespace

std::string ReadResult::Text() const {
  return DecodeUtf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::shared_ptr<engine::Texture2D> ReadResult::Image() const {
  auto tex = std::make_shared<engine::Texture2D>(1, 1, false);
  try {
    engine::ImageCodec::DecodeInto(bytes, *tex);
  } catch (const engine::Error&) {
    return nullptr;
  }
  return tex;
}

std::string FileUrl(const std::string& fname) {
  if (fname.starts_with("File:") || fname.starts_with("jar:")) return fname;
  return "File://" + fname;
}

ReadResult ReadFromFile(const std::string& fname, uint64_t maxBytes) {
  std::string url = FileUrl(fname);
  ReadResult result;
  if (!StartsWithNoCase(url, "file:")) {
    result.error = "Unsupported URL (no app package on this platform): " + url;
    return result;
  }
  std::string path = url.substr(5);
  if (path.starts_with("//")) {
    path.erase(0, 2);
    if (StartsWithNoCase(path, "localhost/")) path.erase(0, 9);
  }
  try {
    result.bytes = engine::files::ReadBytes(path, maxBytes);
  } catch (const engine::files::FileTooLargeError& e) {
    // Keeps the size as well, which the general handler below cannot supply.
    result.error = e.what();
    result.tooLargeSize = e.size;
  } catch (const std::exception& e) {
    result.bytes.clear();
    result.error = e.what();
  }
  return result;
}

}  // namespace slimetoy::commonutils_io
