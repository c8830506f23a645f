/*
 * Turns pasted text into a decoded slime record, or into a refusal that carries a message for the
 * user. The checks run from cheap to costly: length and characters of the text, then unpacking
 * under a size limit, then decoding the record, then looking up the assets it names. The first
 * stage to fail ends the run, so later stages can rely on what earlier ones established. Applying
 * a slime is a separate step that runs none of these checks itself.
 */
#include "data/ShareImport.h"

#include <exception>

#include "data/Budgets.h"
#include "data/ChildElement.h"
#include "data/DataStorage.h"
#include "data/MissingMaterialElementException.h"
#include "data/RawDeflate.h"
#include "data/ShareString.h"
#include "data/SlimeDataFormatError.h"
#include "engine/core/Errors.h"
#include "engine/core/NodeTemplate.h"
#include "engine/core/Resources.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Texture2D.h"

namespace slimetoy {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// This is the URL-safe Base64 alphabet, so text in the standard alphabet is refused once it
// contains "+" or "/".
bool IsShareChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Leaves the record of the result unset, so callers must test Ok() before they read data.
ShareCheck Refuse(ShareRefusal why, std::string message) {
  ShareCheck check;
  check.refusal = why;
  check.message = std::move(message);
  return check;
}

// The character as the user would type it: printable ASCII as itself, else its code.
std::string Shown(char c) {
  // Where char is signed, a byte from 0x80 up is negative and would index kHex out of range. As
  // unsigned, 0xC3 splits into 12 and 3 and reads "byte 0xC3".
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x21 && u < 0x7F) return std::string("\"") + c + "\"";
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[u >> 4] + kHex[u & 15];
}

// Returns a phrase that completes "This slime needs ...", or nullopt when nothing is missing. An
// absent record needs nothing.
std::optional<std::string> MissingOfMaterial(const std::optional<MaterialData>& m, const char* what) {
  if (!m) return std::nullopt;
  // As MaterialData::GetMaterial resolves it: "" is no material, a missing name names none that exists.
  if (!m->name || !m->name->empty()) {
    const std::string name = m->name.value_or("");
    if (!m->name || !engine::Resources::Load<engine::Material>(std::string(DataStorage::MATERIAL_PATH) + name))
      return std::string("the ") + what + " \"" + name + "\"";
  }
  auto texture = [](const std::optional<std::string>& tx) -> std::optional<std::string> {
    if (!tx || tx->empty() || engine::Resources::FindTexture(*tx)) return std::nullopt;
    return "the texture \"" + *tx + "\"";
  };
  // Only the main texture is excused by an embedded picture; the other three are looked up
  // regardless.
  if (!m->userTexturePng)  // a user texture travels inside the record
    if (auto miss = texture(m->mainTx)) return miss;
  for (const auto* tx : {&m->normalTx, &m->detailAlbedoTx, &m->metallicTx})
    if (auto miss = texture(*tx)) return miss;
  return std::nullopt;
}

}  // namespace

// Stops at the first missing asset: both slime materials come first, then each decoration's
// template before its materials. Null entries in the list are skipped.
std::optional<std::string> FindMissingAsset(const MainData& data) {
  if (auto miss = MissingOfMaterial(data.slimeMat1, "material")) return miss;
  if (auto miss = MissingOfMaterial(data.slimeMat2, "material")) return miss;
  if (!data.decoData) return std::nullopt;
  for (const auto& set : *data.decoData) {
    if (!set) continue;
    // An absent name differs from an empty one here, so it still requires the template. The path
    // is the same for every decoration; the name serves only the message.
    if (set->childObject != std::string() && !engine::Resources::Load<engine::NodeTemplate>(ChildElement::kTemplatePath))
      return "the decoration template \"" + set->childObject.value_or("") + "\"";
    if (set->childMaterials)
      for (const auto& m : *set->childMaterials)
        if (auto miss = MissingOfMaterial(m, "decoration material")) return miss;
  }
  return std::nullopt;
}

std::string ShareStringTooLong(uint64_t length) {
  return "That share string is too long: " + OverBudget(budgets::kShareStringLength, "its length", length) + ".";
}

// On success base64 holds the text without blanks or end padding. After a refusal it may hold
// partly processed text.
ShareCheck ReadShareText(std::string_view text, std::string& base64) {
  base64.clear();
  // Checked on the text as given, before a copy of it is made.
  if (text.size() > budgets::kShareStringLength.limit)
    return Refuse(ShareRefusal::TooLarge, ShareStringTooLong(text.size()));
  base64.reserve(text.size());
  for (char c : text)
    if (!IsBlank(c)) base64 += c;
  if (base64.empty()) return Refuse(ShareRefusal::Empty, "Paste a share string first.");
  // Some tools pad Base64 with "=": harmless at the end only.
  while (!base64.empty() && base64.back() == '=') base64.pop_back();
  for (char c : base64)
    if (!IsShareChar(c))
      return Refuse(ShareRefusal::NotShareString,
                    "That is not a share string: " + Shown(c) +
                        " is never in one (they hold only letters, digits, \"-\" and \"_\").");
  // Four characters carry three bytes, and a remainder of two or three carries one or two. A
  // remainder of one, as with 5 characters, has just 6 bits and cannot complete a byte. Empty at
  // this point means the text was nothing but "=".
  if (base64.size() % 4 == 1 || base64.empty())
    return Refuse(ShareRefusal::NotShareString,
                  "That is not a whole share string: it is cut off or has extra characters.");
  return ShareCheck{};
}

ShareCheck DecodeShareText(std::string_view text) {
  std::string s;
  if (ShareCheck read = ReadShareText(text, s); !read.Ok()) return read;
  std::vector<uint8_t> bytes;
  // InflateLimitError derives from FormatError, so its handler must stay first; otherwise
  // oversized data would be reported as damaged.
  try {
    bytes = DecodeShareString(s, DataStorage::kMaxShareInflatedSize);
  } catch (const InflateLimitError&) {
    return Refuse(ShareRefusal::TooLarge, "That share string is too large: it unpacks to more than " +
                                              std::to_string(DataStorage::kMaxShareInflatedSize >> 20) +
                                              " MB (the budget \"" + std::string(budgets::kSlimeFileBytes.name) +
                                              "\"), far more than any slime.");
  } catch (const engine::FormatError&) {
    return Refuse(ShareRefusal::Corrupt, "That share string is damaged: its data does not unpack.");
  }
  ShareCheck check;
  try {
    check.data = DataStorage::CreateSlimeDataFromBytes(bytes);
  } catch (const SlimeBudgetError& e) {
    return Refuse(ShareRefusal::TooLarge, std::string("That share string asks too much: ") + e.what() + ".");
  } catch (const SlimeDataFormatError&) {
    return Refuse(ShareRefusal::Corrupt, "That share string is damaged: it does not hold a slime.");
  }
  return check;
}

ShareCheck CheckShareString(std::string_view text) {
  ShareCheck check = DecodeShareText(text);
  // A refused check holds no record, so returning here keeps the dereference below valid.
  if (!check.Ok()) return check;
  if (auto missing = FindMissingAsset(*check.data))
    return Refuse(ShareRefusal::MissingAsset,
                  "This slime needs " + *missing + ", which this version of the toy does not have.");
  return check;
}

void ApplySharedSlime(const MainData& data, SlimeSimulation& slimer) {
  // Share strings come from elsewhere: an asset this install lacks is an
  // error, not a warning, so a half-matching slime is never shown.
  struct Raise {
    // The flag is static and outlives this call; the destructor clears it even when Apply throws.
    Raise() { MissingMaterialElementException::isEnabled = true; }
    ~Raise() { MissingMaterialElementException::isEnabled = false; }
  } raise;
  data.Apply(slimer);
}

}  // namespace slimetoy
