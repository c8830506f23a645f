// CommonUtils.ReadFromFile: a blocking read of a whole file by URL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture2D;
}  // namespace engine

namespace slimetoy::commonutils_io {

struct ReadResult {
  std::vector<uint8_t> bytes;  // the file's bytes; empty when the read failed
  std::string error;           // empty when the read succeeded
  uint64_t tooLargeSize = 0;   // the file's size when it was over the reader's limit (nothing read), else 0
  bool Ok() const { return error.empty(); }
  // The bytes as UTF-8 text (ill-formed sequences become U+FFFD).
  std::string Text() const;
  // The bytes decoded as a PNG or JPEG image (no mipmaps); null when they are
  // not one, or the image is larger than the image codec's default limit.
  std::shared_ptr<engine::Texture2D> Image() const;
};

// The URL that ReadFromFile reads: `fname` unchanged when it begins with
// "File:" or "jar:" (exact case), else "File://" + fname.
std::string FileUrl(const std::string& fname);

// Reads the whole file at FileUrl(fname). "file:" URLs (any case, with or
// without "//" and "localhost") name a path on disk; "jar:" URLs address
// files inside an app package, which this platform does not have, so they
// fail with an error text. A file larger than `maxBytes` is not read (an
// error, and tooLargeSize set); neither is a FIFO or a device. Never throws
// for a failed read.
ReadResult ReadFromFile(const std::string& fname, uint64_t maxBytes = UINT64_MAX);

}  // namespace slimetoy::commonutils_io
