/*
 * Converts PNG and JPEG bytes to Texture2D pixels and back, through libpng's simplified API and
 * libjpeg. Decoding tells the formats apart by their leading bytes, holds the size in the header
 * against the pixel limit before making room for pixels, reads RGBA rows from the top and flips
 * them into the texture, which is written last, so a damaged image leaves it as it was. Encoding
 * flips the rows the other way first. libjpeg's errors jump back into ReadJpeg or EncodeJpeg,
 * which release the codec object and then throw FormatError.
 */
#include "engine/gfx/ImageCodec.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <string>

#include <jpeglib.h>

#include "engine/core/Errors.h"

namespace engine {

namespace {

// Both formats pass through here before their size is narrowed to int, so the casts to int
// elsewhere rely on the kMaxSize bound. `kind` only names the format in the message.
void CheckLimit(uint64_t w, uint64_t h, uint64_t maxPixels, const char* kind) {
  if (w == 0 || h == 0)
    throw FormatError(std::string(kind) + " image has no pixels");
  // The sides are tested first: the product is computed only once both are at most kMaxSize, so
  // sizes from a forged header cannot overflow it.
  if (w > static_cast<uint64_t>(Texture2D::kMaxSize) || h > static_cast<uint64_t>(Texture2D::kMaxSize) ||
      w * h > maxPixels)
    throw FormatError(std::string(kind) + " image of " + std::to_string(w) + " x " + std::to_string(h) +
                      " pixels is larger than allowed (" + std::to_string(maxPixels) + " pixels, sides up to " +
                      std::to_string(Texture2D::kMaxSize) + ")");
}

// Texture rows run bottom-up; image rows top-down.
void StoreFlipped(const std::vector<uint8_t>& topDown, int w, int h, Texture2D& tex) {
  // Resizes first, so the pixel array fetched next has room for w x h.
  tex.Reinitialize(w, h);
  auto& px = tex.MutablePixels32();
  const size_t row = static_cast<size_t>(w) * 4;
  // With h = 3, image row 0 lands in texture row 2. The destination offset counts pixels and the
  // source offset bytes, hence w in one and row in the other; the copy relies on a pixel being
  // four bytes in RGBA order.
  for (int y = 0; y < h; ++y)
    std::memcpy(px.data() + static_cast<size_t>(h - 1 - y) * w, topDown.data() + static_cast<size_t>(y) * row, row);
  tex.Apply();
}

// The inverse of StoreFlipped, used by both encoders. A texture that released its pixels after
// upload has nothing to copy, so it is refused before its rows are read.
std::vector<uint8_t> TopDownRgba(const Texture2D& tex) {
  if (!tex.HasPixelData())
    throw InvalidOperationError("Texture '" + tex.name + "' no longer holds its pixels (released after upload)");
  const int w = tex.Width(), h = tex.Height();
  const auto& px = tex.PixelData();
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::memcpy(out.data() + static_cast<size_t>(y) * row, px.data() + static_cast<size_t>(h - 1 - y) * w, row);
  return out;
}

// --- JPEG error handling: libjpeg reports through a callback that must not
// return, so it jumps back to the call site, which then throws.
struct JpegError {
  // Must stay the first member: libjpeg hands the callback a pointer to this part, and
  // JpegErrorExit casts it back to the whole JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  // JMSG_LENGTH_MAX is the buffer size libjpeg's format_message expects.
  char message[JMSG_LENGTH_MAX];
};

// Formats the text before jumping, so the caller can still read it from JpegError after destroying
// the codec object. The function that called setjmp must not have returned by then.
void JpegErrorExit(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings (level -1) mean corrupt or truncated data: treat them as errors so
// a damaged file is refused instead of decoding into grey.
void JpegEmitMessage(j_common_ptr info, int level) {
  // Levels of 0 and above are trace messages and are dropped. Only the decoder installs this
  // callback; the encoder keeps libjpeg's own.
  if (level < 0) JpegErrorExit(info);
}

// libpng takes the memory for a chunk by its declared length before it reads
// the chunk (a 76-byte file with an eXIf chunk "of 700 MB" made it ask for
// 700 MB). A chunk that runs past the end of the data belongs to no whole
// file, so refuse it before libpng sees it: then no chunk asks for more than
// the data holds.
void CheckPngChunks(std::span<const uint8_t> d) {
  // Starting at 8 needs at least 8 bytes of data, or the subtraction in the loop condition would
  // wrap around. Both routes into BeginPng test IsPng first, which ensures it.
  size_t at = 8;  // after the signature
  while (d.size() - at >= 8) {
    // PNG lengths are big-endian. The casts come before the shifts because a byte would otherwise
    // be promoted to signed int, where a value of 128 or more shifted by 24 does not fit.
    const uint32_t length = static_cast<uint32_t>(d[at]) << 24 | static_cast<uint32_t>(d[at + 1]) << 16 |
                            static_cast<uint32_t>(d[at + 2]) << 8 | d[at + 3];
    const std::string type(reinterpret_cast<const char*>(d.data() + at + 4), 4);
    // Compares with what is left after the chunk's 8 bytes of length and type. The loop condition
    // keeps this subtraction from going below zero.
    if (length > d.size() - at - 8)
      throw FormatError("PNG chunk \"" + type + "\" of " + std::to_string(length) +
                        " bytes runs past the end of the data (" + std::to_string(d.size() - at - 8) + " bytes left)");
    // Reached after the length test, so IEND is checked too. Whatever follows it is not looked at.
    if (type == "IEND") return;
    // An IHDR chunk with 13 bytes of data takes 25, so the second chunk starts at byte 33.
    at += 8 + static_cast<size_t>(length) + 4;  // length, type, data, CRC
    // Also keeps the unsigned subtraction in the loop condition from wrapping to a huge value.
    if (at > d.size()) return;  // a CRC cut short: libpng reports it
  }
}

// Reads a PNG's header into `image` (freed again on failure; else the caller
// frees it): its chunks within the data, its size within the limit.
void BeginPng(std::span<const uint8_t> data, png_image& image, uint64_t maxPixels) {
  // Runs before `image` is touched, so a throw here leaves nothing to free.
  CheckPngChunks(data);
  // libpng wants the struct zeroed and its version set before the read begins.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    std::string why = image.message;
    png_image_free(&image);
    throw FormatError("Cannot read PNG image: " + why);
  }
  try {
    // Only the header has been read so far. libpng's read state already exists, though, and the
    // caller takes it over only on a normal return, so a refusal has to free it here.
    CheckLimit(image.width, image.height, maxPixels, "PNG");
  } catch (...) {
    png_image_free(&image);
    throw;
  }
}

// Reads a JPEG's size and, with `pixels`, its RGBA rows (top row first) when
// the size is within the limit: at full size, or with `maxSide` > 0 at the
// largest of libjpeg's eighths that fits it (else the smallest), its size
// then in outWidth/outHeight. FormatError for damaged data.
void ReadJpeg(std::span<const uint8_t> data, uint64_t maxPixels, std::vector<uint8_t>* pixels, uint64_t& width,
              uint64_t& height, int maxSide = 0, uint64_t* outWidth = nullptr, uint64_t* outHeight = nullptr) {
  // Whatever changes between setjmp and a jump lives behind this pointer,
  // so its value is defined after the jump and no destructor is skipped.
  struct State {
    jpeg_decompress_struct info;
    JpegError err;
    std::vector<uint8_t> pixels;
    uint64_t width = 0, height = 0;
    uint64_t outWidth = 0, outHeight = 0;
  };
  auto st = std::make_unique<State>();
  // jpeg_std_error fills in all the default callbacks, so the two replacements have to follow it.
  st->info.err = jpeg_std_error(&st->err.mgr);
  st->err.mgr.error_exit = JpegErrorExit;
  st->err.mgr.emit_message = JpegEmitMessage;
  jpeg_create_decompress(&st->info);
  // Gives 0 on the first pass. An error inside libjpeg comes back to this point with 1, skips the
  // decoding block and goes on to the shared clean-up below.
  const bool failed = setjmp(st->err.jump) != 0;
  if (!failed) {
    jpeg_decompress_struct& info = st->info;
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    st->width = info.image_width;
    st->height = info.image_height;
    // An oversized image is noted, not thrown on, because the decoder still has to be destroyed.
    // The pixels then stay empty and the real size is returned, so callers must run CheckLimit on
    // it afterwards.
    const bool tooLarge = st->width * st->height > maxPixels || st->width > static_cast<uint64_t>(Texture2D::kMaxSize) ||
                          st->height > static_cast<uint64_t>(Texture2D::kMaxSize);
    if (pixels && !tooLarge && st->width > 0 && st->height > 0) {
      // Gives four bytes a pixel with an opaque alpha, the layout StoreFlipped expects. It has to
      // be set after jpeg_read_header, which chooses a default, and before jpeg_start_decompress.
      info.out_color_space = JCS_EXT_RGBA;
      const uint64_t side = std::max(st->width, st->height);
      if (maxSide > 0 && side > static_cast<uint64_t>(maxSide)) {
        // Looks for the largest num / 8 that fits, rounding up as libjpeg does. A side of 4000
        // with maxSide 1000 ends at num = 2, giving 1000; with maxSide 300 it stops at num = 1,
        // giving 500, and DecodeJpegScaled shrinks the rest.
        unsigned num = 7;
        while (num > 1 && (side * num + 7) / 8 > static_cast<uint64_t>(maxSide)) --num;
        info.scale_num = num;
        info.scale_denom = 8;
      }
      jpeg_start_decompress(&info);
      // The output size is known only after jpeg_start_decompress has applied the scale.
      st->outWidth = info.output_width;
      st->outHeight = info.output_height;
      const size_t row = static_cast<size_t>(info.output_width) * 4;
      st->pixels.resize(row * info.output_height);
      // jpeg_read_scanlines advances output_scanline itself, which both ends the loop and picks
      // the next row's place in the buffer.
      while (info.output_scanline < info.output_height) {
        JSAMPROW line = st->pixels.data() + static_cast<size_t>(info.output_scanline) * row;
        jpeg_read_scanlines(&info, &line, 1);
      }
      jpeg_finish_decompress(&info);
    }
  }
  // Runs on success and failure alike, and before the throw, which would otherwise leak the
  // decoder. The error text lives in `st` and outlasts it.
  jpeg_destroy_decompress(&st->info);
  if (failed) throw FormatError(std::string("Cannot decode JPEG image: ") + st->err.message);
  // The results are handed out only past the throw, so on failure the caller's variables keep
  // their values.
  width = st->width;
  height = st->height;
  if (outWidth) *outWidth = st->outWidth;
  if (outHeight) *outHeight = st->outHeight;
  if (pixels) *pixels = std::move(st->pixels);
}

// Averages `factor` x `factor` blocks of top-down RGBA rows into one pixel.
std::vector<uint8_t> BoxReduce(const std::vector<uint8_t>& px, int w, int h, int factor, int& outW, int& outH) {
  // Rounds down, so columns and rows beyond the last whole block are left out: width 5 with factor
  // 2 gives 2 and drops the fifth column. A side shorter than the factor still gives one pixel.
  outW = std::max(1, w / factor);
  outH = std::max(1, h / factor);
  std::vector<uint8_t> out(static_cast<size_t>(outW) * outH * 4);
  for (int y = 0; y < outH; ++y)
    for (int x = 0; x < outW; ++x)
      for (int c = 0; c < 4; ++c) {
        // n counts the pixels really inside the image, at least the block's first, so the division
        // is never by zero. Adding n / 2 rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4
        // = 3.
        uint32_t sum = 0, n = 0;
        for (int dy = 0; dy < factor && y * factor + dy < h; ++dy)
          for (int dx = 0; dx < factor && x * factor + dx < w; ++dx, ++n)
            sum += px[(static_cast<size_t>(y * factor + dy) * w + (x * factor + dx)) * 4 + c];
        out[(static_cast<size_t>(y) * outW + x) * 4 + c] = static_cast<uint8_t>((sum + n / 2) / n);
      }
  return out;
}

}  // namespace

// The length test comes first so that the comparison never reads past short data; png_sig_cmp
// returns 0 on a match.
bool ImageCodec::IsPng(std::span<const uint8_t> d) {
  return d.size() >= 8 && png_sig_cmp(d.data(), 0, 8) == 0;
}

bool ImageCodec::IsJpeg(std::span<const uint8_t> d) { return d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }

// Reads the declared size straight from the bytes, without libpng and without a limit: zero or
// huge values are returned as they stand, for the caller to judge.
ImageCodec::Size ImageCodec::PngSize(std::span<const uint8_t> d) {
  // Signature, then the IHDR chunk: length (13), "IHDR", width, height.
  if (!IsPng(d) || d.size() < 24 || std::memcmp(d.data() + 12, "IHDR", 4) != 0)
    throw FormatError("Data is not a PNG image");
  auto be32 = [&](size_t at) {
    return uint64_t{d[at]} << 24 | uint64_t{d[at + 1]} << 16 | uint64_t{d[at + 2]} << 8 | uint64_t{d[at + 3]};
  };
  // Width starts at byte 16, after 8 bytes of signature, 4 of length and 4 of type; height ends at
  // byte 24, hence the minimum size above.
  return {be32(16), be32(20)};
}

void ImageCodec::DecodePngInto(std::span<const uint8_t> data, Texture2D& tex, uint64_t maxPixels) {
  if (!IsPng(data)) throw FormatError("Data is not a PNG image");
  png_image image;
  BeginPng(data, image, maxPixels);
  // Makes libpng convert palette, grey and 16-bit images to 8-bit RGBA. PNG_IMAGE_SIZE works from
  // the format, so this must be set before the buffer is sized.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::string why = image.message;
    png_image_free(&image);
    throw FormatError("Cannot decode PNG image: " + why);
  }
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  png_image_free(&image);
  StoreFlipped(pixels, w, h, tex);
}

std::vector<uint8_t> ImageCodec::EncodePng(const Texture2D& tex) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(tex.Width());
  image.height = static_cast<png_uint_32>(tex.Height());
  image.format = PNG_FORMAT_RGBA;
  const std::vector<uint8_t> rows = TopDownRgba(tex);
  png_alloc_size_t size = 0;
  // With no memory given, this call only works out the encoded size; the second one writes into a
  // buffer of that size. A row stride of 0 means tightly packed rows.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), 0, nullptr))
    throw FormatError(std::string("Cannot encode PNG image: ") + image.message);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rows.data(), 0, nullptr))
    throw FormatError(std::string("Cannot encode PNG image: ") + image.message);
  out.resize(size);
  return out;
}

void ImageCodec::DecodeJpegInto(std::span<const uint8_t> data, Texture2D& tex, uint64_t maxPixels) {
  DecodeJpegScaled(data, tex, maxPixels, 0);
}

// A JPEG that is too large is shrunk while decoding, but a PNG has no such step and is refused.
// maxPixels applies to the image's full size, even for a JPEG that would end up small.
void ImageCodec::DecodeFittedInto(std::span<const uint8_t> data, Texture2D& tex, int maxSide, uint64_t maxPixels) {
  if (maxSide < 1) throw ArgumentError("DecodeFittedInto: the side must be at least 1");
  if (IsPng(data)) {
    const Size size = PngSize(data);
    if (size.width > static_cast<uint64_t>(maxSide) || size.height > static_cast<uint64_t>(maxSide))
      throw FormatError("PNG image of " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                        " pixels is larger than the " + std::to_string(maxSide) + " pixels it is drawn at");
    return DecodePngInto(data, tex, maxPixels);
  }
  if (IsJpeg(data)) return DecodeJpegScaled(data, tex, maxPixels, maxSide);
  throw FormatError("Image data is neither PNG nor JPEG");
}

// maxSide 0: full size.
void ImageCodec::DecodeJpegScaled(std::span<const uint8_t> data, Texture2D& tex, uint64_t maxPixels, int maxSide) {
  if (!IsJpeg(data)) throw FormatError("Data is not a JPEG image");
  std::vector<uint8_t> pixels;
  uint64_t width = 0, height = 0, outWidth = 0, outHeight = 0;
  ReadJpeg(data, maxPixels, &pixels, width, height, maxSide, &outWidth, &outHeight);
  // Must come before the pixels are used: for an image over the limit ReadJpeg returns an empty
  // buffer and an output size of 0 x 0.
  CheckLimit(width, height, maxPixels, "JPEG");
  int w = static_cast<int>(outWidth), h = static_cast<int>(outHeight);
  if (maxSide > 0 && std::max(w, h) > maxSide) {
    // Rounds the division up so the result fits: 500 pixels for a maxSide of 300 gives 799 / 300 =
    // 2, and BoxReduce then makes 250.
    const int factor = (std::max(w, h) + maxSide - 1) / maxSide;
    int rw = 0, rh = 0;
    std::vector<uint8_t> reduced = BoxReduce(pixels, w, h, factor, rw, rh);
    pixels = std::move(reduced);
    w = rw;
    h = rh;
  }
  StoreFlipped(pixels, w, h, tex);
}

std::vector<uint8_t> ImageCodec::EncodeJpeg(const Texture2D& tex, int quality) {
  if (quality < 1 || quality > 100)
    throw ArgumentError("JPEG quality must be 1 .. 100, not " + std::to_string(quality));
  struct State {
    jpeg_compress_struct info;
    JpegError err;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
  };
  // Taken before the compressor exists, since TopDownRgba can throw and there is nothing to
  // release yet.
  const std::vector<uint8_t> rows = TopDownRgba(tex);
  const size_t rowBytes = static_cast<size_t>(tex.Width()) * 4;
  auto st = std::make_unique<State>();
  st->info.err = jpeg_std_error(&st->err.mgr);
  st->err.mgr.error_exit = JpegErrorExit;
  jpeg_create_compress(&st->info);
  const bool failed = setjmp(st->err.jump) != 0;
  if (!failed) {
    jpeg_compress_struct& info = st->info;
    // Given a null buffer, libjpeg allocates the output itself with malloc, which is why it is
    // released with std::free. The length is final only after jpeg_finish_compress, so the bytes
    // are copied out after that.
    jpeg_mem_dest(&info, &st->buffer, &st->size);
    info.image_width = static_cast<JDIMENSION>(tex.Width());
    info.image_height = static_cast<JDIMENSION>(tex.Height());
    // The input layout must be described before jpeg_set_defaults, which derives the file's colour
    // space from it, and the quality set after, since the defaults reset it. JPEG stores no alpha,
    // so the fourth byte is lost.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
      // libjpeg's row type is not const, but writing scanlines only reads from it.
      JSAMPROW line = const_cast<uint8_t*>(rows.data()) + static_cast<size_t>(info.next_scanline) * rowBytes;
      jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
  }
  jpeg_destroy_compress(&st->info);
  std::vector<uint8_t> out;
  if (st->buffer) {
    if (!failed) out.assign(st->buffer, st->buffer + st->size);
    std::free(st->buffer);
  }
  if (failed) throw FormatError(std::string("Cannot encode JPEG image: ") + st->err.message);
  return out;
}

void ImageCodec::DecodeInto(std::span<const uint8_t> data, Texture2D& tex, uint64_t maxPixels) {
  if (IsPng(data)) return DecodePngInto(data, tex, maxPixels);
  if (IsJpeg(data)) return DecodeJpegInto(data, tex, maxPixels);
  throw FormatError("Image data is neither PNG nor JPEG");
}

// Applies the same limits as decoding, so an oversized image is refused here too. width and height
// are written only on success.
void ImageCodec::ReadSize(std::span<const uint8_t> data, int& width, int& height, uint64_t maxPixels) {
  uint64_t w = 0, h = 0;
  if (IsPng(data)) {
    png_image image;
    BeginPng(data, image, maxPixels);
    w = image.width;
    h = image.height;
    png_image_free(&image);
  } else if (IsJpeg(data)) {
    // Without a pixel buffer ReadJpeg stops after the header, so damage further into the file goes
    // unnoticed here.
    ReadJpeg(data, maxPixels, nullptr, w, h);
    CheckLimit(w, h, maxPixels, "JPEG");
  } else {
    throw FormatError("Image data is neither PNG nor JPEG");
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
}

std::shared_ptr<Texture2D> ImageCodec::DecodePng(std::span<const uint8_t> data, uint64_t maxPixels) {
  // The 1 x 1 size is only a start: StoreFlipped gives the texture the image's size. If decoding
  // throws, the texture is dropped with the pointer.
  auto tex = std::make_shared<Texture2D>(1, 1, false);
  DecodePngInto(data, *tex, maxPixels);
  return tex;
}

std::shared_ptr<Texture2D> ImageCodec::DecodeJpeg(std::span<const uint8_t> data, uint64_t maxPixels) {
  auto tex = std::make_shared<Texture2D>(1, 1, false);
  DecodeJpegInto(data, *tex, maxPixels);
  return tex;
}

}  // namespace engine
