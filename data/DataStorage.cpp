/*
 * Resolves slime names to files and converts between those files, MainData and share strings. A
 * name means the user's copy when one exists, otherwise the shipped file; GetSlimeData and
 * GetVerifiedShareString also turn to the shipped file when the user's copy does not decode. Bytes
 * read from a file or share string become a record only through CreateSlimeDataFromBytes, which
 * applies the budgets. Icons take a separate route that reports budget, read and decoding errors
 * in the result.
 */
#include "data/DataStorage.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <filesystem>

#include "data/NrbfDecoder.h"
#include "data/NrbfEncoder.h"
#include "data/ShareString.h"
#include "data/SlimeDataFormatError.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Preload.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"
#include "util/Base64.h"
#include "util/ReadFromFile.h"

namespace slimetoy {
namespace {

using Clock = std::chrono::system_clock;

// 2100-01-01 00:00:00 UTC.
constexpr Clock::time_point kYear2100{std::chrono::seconds(4102444800)};

// Keeps the last two decimal digits and pads with a zero: 7 gives "07", 123 gives "23". The value
// must not be negative. The third array element ends the string for the conversion on return.
std::string TwoDigits(int v) {
  char s[3] = {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10), 0};
  return s;
}

// The icon beside a slime file: ".../Slimes/NAME.sdata" -> ".../Icons/NAME.jpg".
std::string IconPathFor(const std::string& slimePath) {
  // Going up two levels drops the file name and its folder, so the slime must lie exactly one
  // folder below the data folder. Only the last extension is removed: "a.b.sdata" becomes
  // "a.b.jpg".
  std::filesystem::path p(slimePath);
  std::filesystem::path base = p.parent_path().parent_path();
  return engine::files::Join(base.string(), "Icons/" + p.stem().string() + ".jpg");
}

// A slime file, read only when it keeps the slime file budget; otherwise
// the error names the budget (and no bytes are read).
commonutils_io::ReadResult ReadSlimeFile(const std::string& path) {
  commonutils_io::ReadResult read = commonutils_io::ReadFromFile(path, budgets::kSlimeFileBytes.limit);
  if (read.tooLargeSize) {
    read.error = OverBudget(budgets::kSlimeFileBytes, "The slime file " + path, read.tooLargeSize);
    engine::log::Error(read.error);
  }
  return read;
}

}  // namespace

DataStorage::IconImage DataStorage::ReadIconImage(const std::string& path) {
  return ReadIconImage(path, static_cast<int>(budgets::kIconSide.limit));
}

DataStorage::IconImage DataStorage::ReadIconImage(const std::string& path, int side) {
  // Requests outside the range are adjusted, not refused: 0 becomes 1, and 1000 becomes 256.
  side = std::clamp(side, 1, static_cast<int>(budgets::kIconSide.limit));
  IconImage out;
  commonutils_io::ReadResult read = commonutils_io::ReadFromFile(path, budgets::kIconFileBytes.limit);
  if (read.tooLargeSize) {
    out.error = OverBudget(budgets::kIconFileBytes, "The icon file", read.tooLargeSize);
    return out;
  }
  if (!read.Ok()) {
    out.error = read.error;
    return out;
  }
  try {
    // A JPEG is decoded scaled down to the budget; a PNG cannot be.
    if (engine::ImageCodec::IsPng(read.bytes)) {
      // The size is read before any pixels are decoded, so an oversized PNG costs no image memory.
      // The longer side counts: 300 by 20 is refused.
      const engine::ImageCodec::Size size = engine::ImageCodec::PngSize(read.bytes);
      if (std::max(size.width, size.height) > budgets::kIconSide.limit) {
        out.error = OverBudget(budgets::kIconSide, "The PNG icon", std::max(size.width, size.height)) +
                    " (only JPEG icons are scaled down)";
        return out;
      }
    }
    auto image = std::make_shared<engine::Texture2D>(2, 2, false);
    // Only a JPEG has reduced decoding: a PNG within the budget is kept whole.
    const bool png = engine::ImageCodec::IsPng(read.bytes);
    // For a PNG the caller's side has no effect: one of 200 pixels requested at 64 still comes
    // back at 200.
    engine::ImageCodec::DecodeFittedInto(read.bytes, *image, png ? static_cast<int>(budgets::kIconSide.limit) : side);
    // Assigned only after decoding has succeeded, so a failed decode hands out the error and not
    // the 2 by 2 placeholder.
    out.image = std::move(image);
  } catch (const engine::Error& e) {
    out.error = e.what();
  }
  return out;
}

std::string DataStorage::GetPersistentFname(const std::string& name) {
  return engine::files::Join(engine::Paths::UserDataDir(), "Slimes/" + name + ".sdata");
}

std::string DataStorage::GetAssetFname(const std::string& name) {
  return engine::files::Join(engine::Paths::AssetDir(), "Slimes/" + name + ".sdata");
}

// Only existence is tested here, not content. When neither file exists the asset path is returned,
// and the failure shows up when it is read.
std::string DataStorage::SolveSlimeFilename(const std::string& name) {
  std::string user = GetPersistentFname(name);
  return engine::files::Exists(user) ? user : GetAssetFname(name);
}

std::string DataStorage::GetPersistentIconFname(const std::string& name) {
  return engine::files::Join(engine::Paths::UserDataDir(), "Icons/" + name + ".jpg");
}

std::string DataStorage::GetAssetIconFname(const std::string& name) {
  return engine::files::Join(engine::Paths::AssetDir(), "Icons/" + name + ".jpg");
}

std::string DataStorage::GetPersistentFilePath() { return engine::files::Join(engine::Paths::UserDataDir(), "Slimes/"); }

std::string DataStorage::GetPersistentIconPath() { return engine::files::Join(engine::Paths::UserDataDir(), "Icons/"); }

std::string DataStorage::GetUniqueID() { return GetUniqueID(Clock::now()); }

// Builds the ID from the local time of day plus the fraction of the second in units of 100
// nanoseconds. 09:05:07.25 has 2500000 such ticks and gives "0905072500000"; exactly 09:05:07
// gives just "090507". There is no date in it, so the same ID can come up on another day.
std::string DataStorage::GetUniqueID(Clock::time_point now) {
  auto seconds = std::chrono::floor<std::chrono::seconds>(now);
  auto ticks = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(now - seconds).count();
  std::time_t t = Clock::to_time_t(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  std::string id = TwoDigits(local.tm_hour) + TwoDigits(local.tm_min) + TwoDigits(local.tm_sec);
  if (ticks != 0) {
    std::string fraction = std::to_string(ticks);
    // Flooring to the second keeps ticks between 0 and 9999999, at most seven digits, so the
    // padding length cannot go below zero. 12 ticks become "0000012".
    id += std::string(7 - fraction.size(), '0') + fraction;
  }
  return id;
}

std::string DataStorage::GetSortableFilename(const std::string& prefix, const std::string& suffix) {
  return GetSortableFilename(prefix, suffix, Clock::now());
}

std::string DataStorage::GetSortableFilename(const std::string& prefix, const std::string& suffix,
                                             Clock::time_point now) {
  // The count shrinks as time passes, so with equal prefixes a later name sorts first. At Unix
  // time 1700000000 it is 2402444800, a minute later 2402444740. Text order matches number order
  // only while the digit count stays the same, which is ten until fewer than 1000000000 seconds
  // remain.
  auto left = std::chrono::duration_cast<std::chrono::seconds>(kYear2100 - now);  // truncates toward zero
  std::string name = prefix + std::to_string(left.count());
  if (!suffix.empty()) name += suffix;
  return name;
}

// The seconds left until 2100 supply the date that the time-of-day ID lacks.
std::string DataStorage::CreateUserFname() { return GetSortableFilename("_custom_" + GetUniqueID(), ""); }

void DataStorage::Save(const std::string& path, const MainData& data, std::span<const uint8_t> iconJpeg) {
  if (path.empty()) {
    engine::log::Error("Missing file name");
    return;
  }
  // The slime goes first, so an exception while encoding or writing it leaves the icon untouched.
  // An empty icon span keeps whatever icon file is already there.
  SaveSlimeData(path, data);
  if (!iconJpeg.empty()) engine::files::WriteAtomic(IconPathFor(path), iconJpeg.data(), iconJpeg.size());
}

void DataStorage::SaveSlimeData(const std::string& path, const MainData& data) {
  if (path.empty()) {
    engine::log::Error("Missing file name");
    return;
  }
  // Encoding finishes before the write starts, so a record that fails to encode does not touch the
  // existing file.
  engine::files::WriteAtomic(path, nrbf::Encode(data));
}

// A preloaded record is looked up under the resolved path, so the preloading side must use the
// same path. It is moved out and returned without the checks that a file goes through below.
MainData DataStorage::GetSlimeData(const std::string& name) {
  std::string path = SolveSlimeFilename(name);
  engine::log::Info("Loading slime data from: " + path);
  // Decoded already when the main scene loaded in the background.
  if (auto preloaded = engine::Preload::Take<MainData>(path)) return std::move(*preloaded);
  auto decode = [&name](const std::string& file) {
    commonutils_io::ReadResult read = ReadSlimeFile(file);
    // SlimeBudgetError is a SlimeDataFormatError, so an oversized user copy also leads to the
    // shipped file below.
    if (read.tooLargeSize) throw SlimeBudgetError(read.error);  // logged by the read
    return CreateSlimeDataFromBytes(read.bytes, name);
  };
  try {
    return decode(path);
  } catch (const SlimeDataFormatError&) {
    // A damaged user copy must not hide the slime the app ships under that
    // name: otherwise a bad user "Slime1" leaves nothing to fall back to.
    std::string shipped = GetAssetFname(name);
    if (path == shipped || !engine::files::Exists(shipped)) throw;
    engine::log::Warning("The user's copy of the slime " + name + " cannot be decoded: " + path +
                         "; loading the shipped file " + shipped + " instead");
    engine::log::Info("Loading slime data from: " + shipped);
    // This runs outside the try block, so a shipped file that fails as well reports its error to
    // the caller.
    return decode(shipped);
  }
}

// Callers need to catch only SlimeDataFormatError for bad bytes. Its handler comes first and
// rethrows the same object, so a SlimeBudgetError keeps its type; other standard exceptions are
// wrapped. The fallback in GetSlimeData depends on this.
MainData DataStorage::CreateSlimeDataFromBytes(std::span<const uint8_t> bytes, const std::string&) {
  try {
    // Needed although ReadSlimeFile checks the size too, because bytes from a share string arrive
    // without passing through it.
    if (bytes.size() > budgets::kSlimeFileBytes.limit)
      throw SlimeBudgetError(OverBudget(budgets::kSlimeFileBytes, "The slime file", bytes.size()));
    MainData data = nrbf::Decode(bytes);
    CheckSlimeBudgets(data);
    return data;
  } catch (const SlimeDataFormatError& e) {
    engine::log::Error(e.what());
    throw;
  } catch (const std::exception& e) {  // anything else the decoder hit is still an undecodable file
    std::string message = std::string("Invalid slime data: ") + e.what();
    engine::log::Error(message);
    throw SlimeDataFormatError(message);
  }
}

// Encodes the file's bytes as stored, without testing that they decode; GetVerifiedShareString
// does that test.
std::string DataStorage::GetBase64CompressedSlimeData(const std::string& name) {
  commonutils_io::ReadResult read = ReadSlimeFile(SolveSlimeFilename(name));
  if (!read.Ok()) throw engine::FileNotFoundError("Unable to open file: " + name);
  return EncodeShareString(read.bytes);
}

std::string DataStorage::GetVerifiedShareString(const std::string& name) {
  auto decodes = [](const std::vector<uint8_t>& bytes) {
    try {
      // Applies the same decoding and budget checks as an import. The record is thrown away, and
      // the string is made from the file's own bytes rather than from a new encoding.
      CheckSlimeBudgets(nrbf::Decode(bytes));
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  const std::string path = SolveSlimeFilename(name);
  commonutils_io::ReadResult read = ReadSlimeFile(path);
  if (!read.Ok()) throw engine::FileNotFoundError("Unable to open file: " + name);
  if (decodes(read.bytes)) return EncodeShareString(read.bytes);
  const std::string shipped = GetAssetFname(name);
  // Skipped when the name already resolved to the shipped file, which has just failed. If the
  // fallback fails too, the error below names the first path.
  if (path != shipped && engine::files::Exists(shipped)) {
    commonutils_io::ReadResult fallback = ReadSlimeFile(shipped);
    if (fallback.Ok() && decodes(fallback.bytes)) return EncodeShareString(fallback.bytes);
  }
  throw SlimeDataFormatError("Cannot share " + name + ": its file " + path +
                             " is damaged (it does not decode as a slime), so its share string could not be imported");
}

MainData DataStorage::CreateSlimeDataFromBase64Compressed(const std::string& b64str) {
  // Inflation is bounded by its own limit first; the result then meets the same checks as a slime
  // file.
  return CreateSlimeDataFromBytes(DecodeShareString(b64str, kMaxShareInflatedSize));
}

std::string DataStorage::DecodeSlimeLabel(const std::string& encodedLabel) {
  try {
    // A slash can occur only in ordinary Base64, so its presence selects the decoder.
    if (encodedLabel.find('/') != std::string::npos) return commonutils_io::Base64Decode(encodedLabel);
    return commonutils_io::Base64NoSlashDecode(encodedLabel);
  } catch (const engine::FormatError&) {
    engine::log::Warning("Invalid label format: " + encodedLabel);
    // Callers cannot tell this result from a label that decodes to nothing; only the warning marks
    // the difference.
    return "";
  }
}

}  // namespace slimetoy
