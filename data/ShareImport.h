// Checking a share string before anything of it reaches the live slime or
// the disk: it must be URL-safe Base64, inflate within the file store's
// limit, decode as a slime within the budgets (data/Budgets.h), and name only materials, textures and a
// decoration template that this install has. The verdict carries the decoded
// record, or what is wrong in words a user can act on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/MainData.h"

namespace slimetoy {

class SlimeSimulation;

enum class ShareRefusal { None, Empty, NotShareString, Corrupt, TooLarge, MissingAsset };

struct ShareCheck {
  ShareRefusal refusal = ShareRefusal::None;
  std::string message;            // "" when accepted
  std::optional<MainData> data;   // the decoded slime when accepted
  bool Ok() const { return refusal == ShareRefusal::None; }
};

// The one reading of a share string as a user pastes or types it, for the
// import dialog and `slimetoy-cli import` alike: blanks and line breaks
// anywhere are ignored (a string wrapped over lines is still the same
// string), and so are "=" at its end (Base64 padding some tools add); what
// is left must be URL-safe Base64 without padding: letters, digits, "-"
// and "_", of a length Base64 can have. Text over the share string budget
// is refused before it is copied. On success `base64` holds the characters
// to decode and the check is Ok (with no data yet).
ShareCheck ReadShareText(std::string_view text, std::string& base64);
// The refusal's message for a share string of `length` characters, over the
// share string length budget.
std::string ShareStringTooLong(uint64_t length);
// ReadShareText, then inflated (within the slime file budget), decoded and
// held to the slime budgets (CheckSlimeBudgets): the record, or why not.
ShareCheck DecodeShareText(std::string_view text);
// The whole check: DecodeShareText, then every asset the slime names.
ShareCheck CheckShareString(std::string_view text);

// The first asset the record names that the resource store cannot give, as
// words ("the material \"Slime9\"", "the texture \"Noise\"", "the decoration
// template \"ChildObject\""); nullopt when it has them all.
std::optional<std::string> FindMissingAsset(const MainData& data);

// Applies a record that came from a share string: an asset it names that
// this install lacks raises MissingMaterialElementException instead of
// loading with a warning (raising is switched off again afterwards).
void ApplySharedSlime(const MainData& data, SlimeSimulation& slimer);

}  // namespace slimetoy
