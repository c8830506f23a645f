// The slime file store: where slime files and icons live, names of new user
// slimes, saving, loading and share strings. Stateless.
//
// A slime is known by its name (file base name). User files live under the
// user data folder, shipped ones under the asset folder; the user's file wins.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "data/Budgets.h"
#include "data/MainData.h"

namespace engine {
class Texture2D;
}  // namespace engine

namespace slimetoy {

class SlimeSimulation;

class DataStorage {
 public:
  // Resource store prefix of the materials that records name.
  static constexpr const char* MATERIAL_PATH = "Materials/";
  // Share strings larger than this once inflated are refused: they hold a
  // slime file, so the slime file budget (data/Budgets.h).
  static constexpr size_t kMaxShareInflatedSize = budgets::kSlimeFileBytes.limit;

  // --- paths and names ---
  static std::string GetPersistentFname(const std::string& name);      // user data + "Slimes/" + name + ".sdata"
  static std::string GetAssetFname(const std::string& name);           // assets + "Slimes/" + name + ".sdata"
  // The user file when it exists, else the shipped file's path (existing or not).
  static std::string SolveSlimeFilename(const std::string& name);
  static std::string GetPersistentIconFname(const std::string& name);  // user data + "Icons/" + name + ".jpg"
  static std::string GetAssetIconFname(const std::string& name);       // assets + "Icons/" + name + ".jpg"
  static std::string GetPersistentFilePath();                          // user data + "Slimes/"
  static std::string GetPersistentIconPath();                          // user data + "Icons/"
  // Local time of day as HHmmss, plus the seven 100-ns fraction digits when the fraction is not zero.
  static std::string GetUniqueID();
  static std::string GetUniqueID(std::chrono::system_clock::time_point now);
  // prefix + whole seconds from now (UTC) to 2100-01-01 00:00:00 UTC, truncated toward zero, + suffix.
  static std::string GetSortableFilename(const std::string& prefix, const std::string& suffix);
  static std::string GetSortableFilename(const std::string& prefix, const std::string& suffix,
                                         std::chrono::system_clock::time_point now);
  // "_custom_" + GetUniqueID() + seconds to 2100.
  static std::string CreateUserFname();

  // --- files ---
  // Writes `data` to `path` (a full path from GetPersistentFname or
  // GetAssetFname) and, when `iconJpeg` is not empty, the icon bytes to the
  // matching icon path (the "Icons/" folder beside the "Slimes/" folder).
  // Each file is written whole to a temporary file and renamed into place.
  // An empty path logs the error "Missing file name" and writes nothing.
  static void Save(const std::string& path, const MainData& data, std::span<const uint8_t> iconJpeg = {});
  // The write itself (empty path: error "Missing file name", nothing written). Throws engine::IoError.
  static void SaveSlimeData(const std::string& path, const MainData& data);
  // Resolves, reads and decodes the named slime; throws SlimeDataFormatError
  // (after logging it) when the file is missing, empty or undecodable. A
  // user file that cannot be decoded gives way to the shipped file of the
  // same name when there is one (warning naming both files).
  static MainData GetSlimeData(const std::string& name);
  // Decodes a slime file's bytes; `name` is not used. Logs and throws
  // SlimeDataFormatError, and SlimeBudgetError (one) for bytes over the
  // slime file budget or a record over the texture or decoration budgets.
  static MainData CreateSlimeDataFromBytes(std::span<const uint8_t> bytes, const std::string& name = {});

  // An icon file (user or shipped) as the gallery draws it: a file over
  // the icon file budget is not read, and the image is decoded no larger
  // than the icon side budget (ImageCodec::DecodeFittedInto). The error
  // text is empty when `image` is set.
  struct IconImage {
    std::shared_ptr<engine::Texture2D> image;
    std::string error;
  };
  static IconImage ReadIconImage(const std::string& path);
  // The same, decoded no larger than `side` pixels (at most the budget's).
  static IconImage ReadIconImage(const std::string& path, int side);

  // --- a user slime as one set: slime file, icon and label ---
  // Writes the user slime `name` as one set: "Slimes/NAME.sdata", the icon
  // "Icons/NAME.jpg" and the label "Slimes/NAME.label.json" (a blank label:
  // none, and an old one removed). The gallery lists a user slime by its
  // slime file, which is put in place last: all three are written to
  // temporary files first, a marker "Slimes/NAME.saving" is made, the icon
  // and the label are renamed into place, then the slime file, and the
  // marker goes. A kill at any step leaves, after RecoverInterruptedSaves
  // at the next start, either the whole set or none of it (an existing set
  // of that name, replaced, is either kept whole or gone). A failure removes
  // whatever this call wrote and throws engine::IoError (ArgumentError for a
  // name that is not a plain file name). Returns the slime file's path.
  static std::string SaveSlimeSet(const std::string& name, const MainData& data, std::span<const uint8_t> iconJpeg,
                                  std::string_view label);
  // At start-up, before the user slimes are listed: each set a killed
  // SaveSlimeSet left marked is finished (its slime file is in place: the
  // marker goes) or undone (no slime file: its icon and label go). Logs each
  // and returns their names. A marker naming another live process that was
  // made within the last minutes is a save in progress in another instance
  // on the same folder, and is left alone. Temporary files are
  // RemoveInterruptedWrites' part.
  static std::vector<std::string> RecoverInterruptedSaves();

  // --- the live slime ---
  // Captures `slimer` (MainData(SlimeSimulation)) and writes it to `path`.
  static void Save(const std::string& path, SlimeSimulation& slimer);
  // GetSlimeData(name), then applies the record to `slimer`. Throws
  // SlimeDataFormatError (nothing applied) when the file cannot be decoded.
  static void Load(const std::string& name, SlimeSimulation& slimer);

  // --- share strings ---
  // URL-safe Base64 of the raw-DEFLATE (level 6) bytes of the slime file that
  // SolveSlimeFilename(name) selects. Throws engine::FileNotFoundError
  // "Unable to open file: " + name when it cannot be read.
  static std::string GetBase64CompressedSlimeData(const std::string& name);
  // The share string of the file the named slime loads from, once that file
  // is known to decode (a damaged user copy gives way to the shipped file, as
  // in GetSlimeData), so no one is handed a string that import refuses.
  // engine::FileNotFoundError "Unable to open file: " + name when there is no
  // file; SlimeDataFormatError "Cannot share NAME: ..." when it does not decode.
  static std::string GetVerifiedShareString(const std::string& name);
  // Decodes a share string into a record (the import without applying it).
  // Throws engine::FormatError for malformed Base64, corrupt or oversized
  // compressed data, and SlimeDataFormatError for an undecodable slime.
  static MainData CreateSlimeDataFromBase64Compressed(const std::string& b64str);
  // Decodes a share string and applies it to `slimer` with missing assets
  // raised as MissingMaterialElementException (always reset afterwards).
  static void CreateSlimeFromBase64Compressed(const std::string& b64str, SlimeSimulation& slimer);

  // Base64 (with "/") or Base64NoSlash label text; "" with the warning
  // "Invalid label format: " + label when it is not Base64.
  static std::string DecodeSlimeLabel(const std::string& encodedLabel);
};

}  // namespace slimetoy
