// Budgets for data that comes from outside the program (share strings,
// files in the data folder): each a named limit, refused with a message that
// names it, checked before the memory for the data is taken. The table of
// budgets, with what the shipped slimes and the workshop need, is in
// data/README.md; keep the two together.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/SlimeDataFormatError.h"

namespace slimetoy {

struct MainData;

struct Budget {
  std::string_view name;  // as the messages say it
  uint64_t limit;
  std::string_view unit;  // "pixels", "bytes", ...
};

namespace budgets {

inline constexpr Budget kTextureSide{"largest embedded texture side", 1024, "pixels"};
inline constexpr Budget kSlimeTextureBytes{"decoded texture bytes of one slime", uint64_t{16} << 20, "bytes"};
inline constexpr Budget kDecorations{"decorations of one slime", 2000, "decorations"};
inline constexpr Budget kShareStringLength{"share string length", uint64_t{1} << 20, "characters"};
inline constexpr Budget kSlimeFileBytes{"slime file size", uint64_t{4} << 20, "bytes"};
inline constexpr Budget kIconFileBytes{"icon file size", uint64_t{1} << 20, "bytes"};
inline constexpr Budget kIconSide{"icon side", 256, "pixels"};

}  // namespace budgets

// "<what> of <actual> <unit>, over the budget "<name>" (<limit> <unit>)",
// short enough for the import dialog's message ("<actual> <unit>, ..."
// when `what` is empty; bytes from 1 MB up in MB).
std::string OverBudget(const Budget& budget, std::string_view what, uint64_t actual);

// A slime that decodes but asks for more than a budget allows.
class SlimeBudgetError : public SlimeDataFormatError {
 public:
  using SlimeDataFormatError::SlimeDataFormatError;
};

// The budgets a decoded record must keep before anything of it is applied:
// the embedded textures (their sizes read from the PNG headers, nothing
// decoded) and the decorations over all sets. Throws SlimeBudgetError.
void CheckSlimeBudgets(const MainData& data);

}  // namespace slimetoy
