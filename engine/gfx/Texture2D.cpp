/*
 * Keeps a texture's pixels on the CPU as 8-bit RGBA, converts them to and from float colours, and
 * lets an image arrive later from a decode. DecodeLater stores a shared Pending job and drops the
 * current pixels; StartDecoding offers the job to a worker, and the first pixel access either runs
 * it itself or waits for the worker, then takes the result. Whoever moves the job's stage from
 * Waiting to Running under its mutex runs it, so it is decoded at most once. Reinitialize and
 * ReleasePixelData drop the job unresolved. The pixel setters leave the version alone, so Apply
 * must follow them.
 */
#include "engine/gfx/Texture2D.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <cmath>

#include "engine/core/Errors.h"
#include "engine/core/Workers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {
// A NaN channel would make the 8-bit conversion undefined: store it as 0.
Rgba32 Quantize(Rgba c) {
  auto fix = [](float v) { return std::isnan(v) ? 0.0f : v; };
  return ToRgba32({fix(c.r), fix(c.g), fix(c.b), fix(c.a)});
}

// The SSE2 loops load a whole Rgba from the address of its r and treat four Rgba32 as one 16-byte
// block; padding or extra members would break both.
static_assert(sizeof(Rgba) == 4 * sizeof(float) && sizeof(Rgba32) == 4, "pixels are packed r, g, b, a");

// k / 255 for every 8-bit channel value: ToRgba by table.
struct ChannelTable {
  float v[256];
  ChannelTable() {
    for (int k = 0; k < 256; ++k) v[k] = ToRgba(Rgba32{static_cast<uint8_t>(k), 0, 0, 0}).r;
  }
};
const ChannelTable& Channels() {
  static const ChannelTable table;
  return table;
}

// Quantize over a whole image. With SSE2 four pixels at a time: NaN to 0,
// clamped to [0, 1], times 255, rounded to the nearest integer with halves to
// even (the rounding mode nearbyint uses too): the same bytes.
void QuantizeAll(const Rgba* in, Rgba32* out, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), scale = _mm_set1_ps(255.0f);
  auto channelsOf = [&](const Rgba& c) {
    __m128 v = _mm_loadu_ps(&c.r);
    // A lane compares unordered with itself only when it is NaN; the and-not then clears that lane
    // to 0.
    v = _mm_andnot_ps(_mm_cmpunord_ps(v, v), v);
    // Clamping comes before the conversion because a float outside the int range has no usable
    // integer result. 0.5 gives 127.5, which rounds to the even 128.
    return _mm_cvtps_epi32(_mm_mul_ps(_mm_min_ps(_mm_max_ps(v, zero), one), scale));
  };
  for (; i + 4 <= n; i += 4) {
    // Values are already 0 to 255, so the two saturating packs (32 to 16, then 16 to 8 bits) only
    // narrow them and keep the pixel order.
    const __m128i lo = _mm_packs_epi32(channelsOf(in[i]), channelsOf(in[i + 1]));
    const __m128i hi = _mm_packs_epi32(channelsOf(in[i + 2]), channelsOf(in[i + 3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  // Takes the last one to three pixels after the SSE2 loop, or the whole image without SSE2.
  for (; i < n; ++i) out[i] = Quantize(in[i]);
}
}  // namespace

// Held by shared_ptr from both the texture and the worker's task, so either may let go first. The
// stage only moves forward, and the result fields are read only once it is Done.
struct Texture2D::Pending {
  enum class Stage { Waiting, Running, Done };
  int width = 0, height = 0;
  bool mipmaps = true;
  std::function<void(Texture2D&)> decode;
  std::function<void(const std::string&)> failed;
  std::mutex mutex;
  std::condition_variable done;
  Stage stage = Stage::Waiting;
  std::vector<Rgba32> pixels;  // the result, once Done
  std::string error;           // or why there is none

  // Runs the decode (by whoever set the stage to Running).
  void Run() {
    std::vector<Rgba32> out;
    std::string why;
    try {
      // Decoding into a private texture keeps the worker away from the owner, which other code may
      // be using or destroying meanwhile.
      Texture2D scratch(1, 1, mipmaps);
      decode(scratch);
      if (scratch.Width() != width || scratch.Height() != height)
        throw FormatError("the image is " + std::to_string(scratch.Width()) + " x " + std::to_string(scratch.Height()) +
                          ", its header said " + std::to_string(width) + " x " + std::to_string(height));
      out = std::move(scratch.pixels_);
    } catch (const std::exception& e) {
      why = e.what();
      // An empty error means success to TakePending, so a failure must carry some text.
      if (why.empty()) why = "decoding failed";
    }
    {
      // The result and the Done stage are published under one lock: a waiter that sees Done also
      // sees the pixels or the error.
      std::lock_guard<std::mutex> lock(mutex);
      pixels = std::move(out);
      error = std::move(why);
      stage = Stage::Done;
    }
    done.notify_all();
  }
};

void Texture2D::DecodeLater(int width, int height, std::function<void(Texture2D&)> decode,
                            std::function<void(const std::string&)> failed) {
  // Checked before any member changes, so a rejected size leaves the texture as it was.
  CheckSize(width, height);
  auto p = std::make_shared<Pending>();
  p->width = width;
  p->height = height;
  p->mipmaps = mipmaps_;
  p->decode = std::move(decode);
  p->failed = std::move(failed);
  width_ = width;
  height_ = height;
  // Swapping with an empty vector gives the memory back, which clear() would not promise.
  std::vector<Rgba32>().swap(pixels_);
  pending_ = std::move(p);
  ++version_;
}

void Texture2D::StartDecoding() {
  // Without worker threads the decode waits for the first use (a texture
  // the scene never draws is never decoded).
  if (!pending_ || workers::Count() == 0) return;
  // Captures the job and not the texture, which may be gone or hold another job by the time a
  // worker gets here.
  workers::Run([p = pending_] {
    {
      std::lock_guard<std::mutex> lock(p->mutex);
      if (p->stage != Pending::Stage::Waiting) return;
      p->stage = Pending::Stage::Running;
    }
    p->Run();
  });
}

void Texture2D::TakePending() const {
  // Detached first, so that pixel access from the failed callback finds nothing pending and does
  // not enter here again.
  std::shared_ptr<Pending> p = std::move(pending_);
  pending_.reset();
  bool mine = false;
  {
    std::unique_lock<std::mutex> lock(p->mutex);
    if (p->stage == Pending::Stage::Waiting) {
      p->stage = Pending::Stage::Running;
      mine = true;
    } else {
      p->done.wait(lock, [&] { return p->stage == Pending::Stage::Done; });
    }
  }
  // Run takes the mutex itself, so the lock above has to be released by now.
  if (mine) p->Run();
  // No lock is needed: the stage is Done, and nothing writes the job after that.
  if (p->error.empty()) {
    pixels_ = std::move(p->pixels);
  } else {
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), Rgba32{});
    if (p->failed) p->failed(p->error);
  }
  // The content changed from none to an image, or to transparent black on failure, so a copy
  // cached under the old version is out of date.
  ++version_;
}

uint64_t Texture2D::NextId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

void Texture2D::CheckSize(int width, int height) {
  if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
    throw ArgumentError("Texture size " + std::to_string(width) + " x " + std::to_string(height) +
                        " is outside 1 .. " + std::to_string(kMaxSize));
}

Texture2D::Texture2D(int width, int height, bool mipmaps) : width_(width), height_(height), mipmaps_(mipmaps) {
  CheckSize(width, height);
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Rgba32{});
}

// Reading through PixelData finishes a pending decode of the source first, so the copy never
// shares its job. The id and version are not listed and start afresh.
Texture2D::Texture2D(const Texture2D& o)
    : name(o.name), isReadable(o.isReadable), releasePixelsOnUpload(o.releasePixelsOnUpload),
      filterMode(o.filterMode), wrapMode(o.wrapMode), width_(o.width_), height_(o.height_), mipmaps_(o.mipmaps_),
      pixels_(o.PixelData()) {}

void Texture2D::Reinitialize(int width, int height) { Reinitialize(width, height, mipmaps_); }

void Texture2D::Reinitialize(int width, int height, bool mipmaps) {
  CheckSize(width, height);
  pending_.reset();  // a new image: the one to come is not wanted any more
  width_ = width;
  height_ = height;
  mipmaps_ = mipmaps;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Rgba32{});
  ++version_;
}

void Texture2D::CheckReadable() const {
  if (!isReadable)
    throw InvalidOperationError("Texture '" + name + "' is not readable; make a readable copy first");
}

std::vector<Rgba> Texture2D::GetPixels() const {
  CheckReadable();
  Resolve();
  std::vector<Rgba> out(pixels_.size());
  size_t i = 0;
#if defined(__SSE2__)
  // c / 255 of each channel, four channels at a time (a correctly rounded
  // division, the same as ToRgba's).
  const __m128 scale = _mm_set1_ps(255.0f);
  const __m128i zero = _mm_setzero_si128();
  for (; i + 4 <= pixels_.size(); i += 4) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels_.data() + i));
    // Interleaving with zero bytes widens each channel to 16 bits; the second interleave below
    // widens to 32 bits for the float conversion.
    const __m128i lo = _mm_unpacklo_epi8(bytes, zero), hi = _mm_unpackhi_epi8(bytes, zero);
    _mm_storeu_ps(&out[i].r, _mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)), scale));
    _mm_storeu_ps(&out[i + 1].r, _mm_div_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)), scale));
    _mm_storeu_ps(&out[i + 2].r, _mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)), scale));
    _mm_storeu_ps(&out[i + 3].r, _mm_div_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)), scale));
  }
#endif
  const float* c = Channels().v;
  for (; i < pixels_.size(); ++i) {
    const Rgba32 p = pixels_[i];
    out[i] = {c[p.r], c[p.g], c[p.b], c[p.a]};
  }
  return out;
}

void Texture2D::SetPixels(const std::vector<Rgba>& pixels) {
  CheckReadable();
  Resolve();
  if (pixels.size() != pixels_.size())
    throw ArgumentError("Texture '" + name + "': " + std::to_string(pixels.size()) + " pixels given, " +
                        std::to_string(pixels_.size()) + " expected");
  QuantizeAll(pixels.data(), pixels_.data(), pixels.size());
}

const std::vector<Rgba32>& Texture2D::GetPixels32() const {
  CheckReadable();
  Resolve();
  return pixels_;
}

void Texture2D::SetPixels32(const std::vector<Rgba32>& pixels) {
  CheckReadable();
  Resolve();
  if (pixels.size() != pixels_.size())
    throw ArgumentError("Texture '" + name + "': " + std::to_string(pixels.size()) + " pixels given, " +
                        std::to_string(pixels_.size()) + " expected");
  pixels_.assign(pixels.begin(), pixels.end());
}

std::vector<Rgba32>& Texture2D::MutablePixels32() {
  Resolve();
  // Only the pixels come back here; isReadable stays false after a release until someone sets it.
  if (pixels_.empty()) pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), Rgba32{});
  return pixels_;
}

void Texture2D::ReleasePixelData() {
  // Dropped so that a later access cannot bring pixels back; a worker already on the job finishes
  // it for nobody.
  pending_.reset();
  std::vector<Rgba32>().swap(pixels_);
  isReadable = false;
}

namespace {
int WrapCoord(int v, int size, TextureWrapMode mode) {
  if (v >= 0 && v < size) return v;
  switch (mode) {
    case TextureWrapMode::Clamp:
      return v < 0 ? 0 : size - 1;
    case TextureWrapMode::Mirror: {
      int period = 2 * size;
      // The remainder of a negative number is negative in C++, hence the added period. With size 4
      // the period is 8: -1 becomes 7 and mirrors to 0, while 5 mirrors to 2, so edge pixels
      // appear twice in a row.
      int m = ((v % period) + period) % period;
      return m < size ? m : period - 1 - m;
    }
    case TextureWrapMode::Repeat:
    default:
      // With size 4, -1 gives -1, then 3: the last pixel.
      return ((v % size) + size) % size;
  }
}
}  // namespace

Rgba Texture2D::GetPixel(int x, int y) const {
  CheckReadable();
  Resolve();
  x = WrapCoord(x, width_, wrapMode);
  y = WrapCoord(y, height_, wrapMode);
  return ToRgba(pixels_[static_cast<size_t>(x) + static_cast<size_t>(y) * width_]);
}

void Texture2D::SetPixel(int x, int y, Rgba c) {
  CheckReadable();
  Resolve();
  // Writes do not follow wrapMode as GetPixel does; a coordinate outside the image is an error.
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    throw OutOfRangeError("Texture '" + name + "': pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                          ") outside " + std::to_string(width_) + " x " + std::to_string(height_));
  pixels_[static_cast<size_t>(x) + static_cast<size_t>(y) * width_] = Quantize(c);
}

}  // namespace engine
