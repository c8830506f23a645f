// Checking a share string before anything of it reaches the live slime or
// the disk: it must be URL-safe Base64, inflate within the file store's
// limit, decode as a slime, and name only materials, textures and a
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

// The whole check. Blanks and line breaks anywhere in the text are ignored
// (a share string wrapped over lines is still the same string).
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
