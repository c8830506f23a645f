/*
 * Keeps a slime's label as a small JSON file and reads it back. Paths come from
 * GetPersistentLabelFname, whose empty result marks an unusable name: Save throws on it, while
 * Load and Delete treat it as no label. Text goes through Clean on writing and again on reading,
 * so a file edited by hand meets the same limits.
 */
#include "data/SlimeLabel.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "util/CommonUtils.h"
#include "util/Utf8Text.h"

namespace slimetoy {
namespace {

bool IsPlainFileName(std::string_view name) {
  // The explicit length 3 keeps the NUL in the searched set.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string SlimeLabel::GetPersistentLabelFname(const std::string& name) {
  if (!IsPlainFileName(name)) return {};
  return engine::files::Join(engine::Paths::UserDataDir(), "Slimes/" + name + ".label.json");
}

std::string SlimeLabel::Clean(std::string_view label) {
  const std::string text = DecodeUtf8(label);
  std::string kept;
  kept.reserve(text.size());
  for (unsigned char c : text) kept += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
  kept = CommonUtils::Trim(kept);
  size_t codePoints = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (IsContinuationByte(static_cast<unsigned char>(kept[i]))) continue;
    // Here i is the first byte of the code point over the limit, so the cut never splits a
    // character: 40 two-byte letters are cut at byte 64, leaving 32. The cut can expose a trailing
    // blank, hence the second Trim.
    if (++codePoints > kMaxLength) {
      kept.resize(i);
      return CommonUtils::Trim(kept);
    }
  }
  return kept;
}

std::string SlimeLabel::FileText(std::string_view label) {
  const std::string text = Clean(label);
  // dump throws on ill-formed UTF-8, so the text must be cleaned first.
  return text.empty() ? std::string() : nlohmann::json{{"label", text}}.dump() + "\n";
}

void SlimeLabel::Save(const std::string& name, std::string_view label) {
  const std::string path = GetPersistentLabelFname(name);
  if (path.empty()) throw engine::ArgumentError("Not a slime file name: \"" + name + "\"");
  const std::string text = FileText(label);
  if (text.empty()) {
    engine::files::Remove(path);
    return;
  }
  engine::files::WriteAtomic(path, text);
}

std::string SlimeLabel::Load(const std::string& name) {
  const std::string path = GetPersistentLabelFname(name);
  if (path.empty() || !engine::files::Exists(path)) return {};
  std::error_code size;
  // On failure file_size returns the largest value, so the error code must be checked too.
  if (std::filesystem::file_size(path, size) > kMaxFileSize && !size) {
    engine::log::Warning("Label file too large, not read: " + path);
    return {};
  }
  std::string bytes;
  try {
    bytes = engine::files::ReadText(path);
  } catch (const engine::Error& e) {
    engine::log::Warning("Unreadable label file " + path + ": " + e.what());
    return {};
  }
  // Without exceptions, bad JSON yields a discarded value, which fails is_object below.
  const nlohmann::json j = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object() || !j.contains("label") || !j["label"].is_string()) {
    engine::log::Warning("Not a label file: " + path);
    return {};
  }
  return Clean(j["label"].get<std::string>());
}

bool SlimeLabel::Delete(const std::string& name) {
  const std::string path = GetPersistentLabelFname(name);
  return !path.empty() && engine::files::Remove(path);
}

}  // namespace slimetoy
