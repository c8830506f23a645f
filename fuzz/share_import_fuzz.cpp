// Fuzzes share-string import: URL-safe Base64, bounded raw inflate, then the
// slime file decoder, as DataStorage::CreateSlimeDataFromBase64Compressed
// runs them, and the import dialog's whole check (CheckShareString, with the
// asset look-ups in a small asset folder). Any input must import or raise a
// format error, and the check must give a slime or a message, never both,
// and a slime only within the budgets.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/Budgets.h"
#include "data/DataStorage.h"
#include "data/NrbfDecoder.h"
#include "data/ShareImport.h"
#include "data/ShareString.h"
#include "engine/core/Errors.h"
#include "engine/core/Resources.h"
#include "fuzz/FuzzAssets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  fuzzsupport::AssetFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    std::vector<uint8_t> bytes = slimetoy::DecodeShareString(text, slimetoy::DataStorage::kMaxShareInflatedSize);
    slimetoy::nrbf::Decode(bytes);
  } catch (const engine::FormatError&) {  // SlimeDataFormatError included
  }
  // The one reading of the text: what it passes on is URL-safe Base64 only.
  std::string base64;
  if (slimetoy::ReadShareText(text, base64).Ok() &&
      base64.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") != std::string::npos)
    std::abort();
  slimetoy::ShareCheck check = slimetoy::CheckShareString(text);
  if (check.Ok() != check.data.has_value() || check.Ok() != check.message.empty()) std::abort();
  if (check.Ok()) slimetoy::CheckSlimeBudgets(*check.data);  // throws (and so fails) if a budget let it through
  engine::Resources::UnloadUnusedAssets();
  return 0;
}
