/*
 * Compresses and expands whole buffers in memory with zlib. Compression sizes its output up front
 * and runs in one call, while expansion works chunk by chunk because the final size is unknown and
 * must stay under the caller's limit. Both release the zlib state before they throw or return a
 * result.
 */
#include "data/RawDeflate.h"

#include <zlib.h>

#include <string>

#include "engine/core/Errors.h"

namespace slimetoy {
namespace {

constexpr int kRawWindowBits = -15;  // negative: no zlib header or trailer

// zlib may leave msg null, in which case the numeric code is reported.
std::string ZlibMessage(const z_stream& z, int code) {
  return z.msg ? std::string(z.msg) : "zlib error " + std::to_string(code);
}

}  // namespace

std::vector<uint8_t> DeflateRaw(std::span<const uint8_t> bytes, int level) {
  // zlib counts the available input in a 32-bit uInt, so larger sizes are refused before the cast.
  if (bytes.size() > 0x7FFFFFFF) throw engine::ArgumentError("Data too large to compress");
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw engine::Error("Cannot start the compressor");
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(bytes.size())));
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);  // the bound guarantees one call finishes
  size_t produced = z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw engine::Error("Compression failed: zlib error " + std::to_string(rc));
  out.resize(produced);
  return out;
}

std::vector<uint8_t> InflateRaw(std::span<const uint8_t> bytes, size_t maxSize) {
  if (bytes.size() > 0x7FFFFFFF) throw InflateLimitError("Compressed data too large");
  z_stream z{};
  if (inflateInit2(&z, kRawWindowBits) != Z_OK) throw engine::Error("Cannot start the decompressor");
  std::vector<uint8_t> out;
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  uint8_t chunk[16384];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      // Z_BUF_ERROR means no progress was possible: the output chunk is empty on each call, so the
      // input must have run out.
      std::string why = rc == Z_BUF_ERROR ? "the compressed data is cut off" : ZlibMessage(z, rc);
      inflateEnd(&z);
      throw engine::FormatError("Invalid compressed data: " + why);
    }
    size_t got = sizeof chunk - z.avail_out;
    // Checked before appending, so the result never grows past maxSize. With a limit of 20000, a
    // first full chunk of 16384 passes and a second throws; exactly 20000 bytes is accepted.
    if (out.size() + got > maxSize) {
      inflateEnd(&z);
      throw InflateLimitError("Compressed data expands to more than " + std::to_string(maxSize) +
                                " bytes; refusing it");
    }
    out.insert(out.end(), chunk, chunk + got);
  }
  // Input left over once the stream has ended.
  bool trailing = z.avail_in != 0;
  inflateEnd(&z);
  if (trailing) throw engine::FormatError("Invalid compressed data: data after the end of the compressed stream");
  return out;
}

}  // namespace slimetoy
