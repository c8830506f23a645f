// The recipes of the shipped looks: one line per texture set, named as the
// slime descriptions name them (Textures/<name>, <name>_Normal, <name>_Metal).
// Change a seed or a colour here and the build regenerates that look.
#include "tools/assetgen/Raster.h"
#include "tools/assetgen/SlimeLooks.h"

namespace slimetoy::assetgen {

// Builds the table on the first call and hands back the same list afterwards; C++ runs the
// initialisation of a function-local static once, even when threads race for it. The reference
// stays valid until static objects are destroyed at exit, so callers need no copy. MakeLook turns
// one row into an albedo and a normal map, plus a metal map where the last field is true. Rows
// that stop before that field leave it at the default of LookRecipe.
const std::vector<LookRecipe>& ShippedLooks() {
  using P = Pattern;
  // The numbers a and b mean whatever the row's pattern makes of them: 120 and 0.6 give Glitter
  // 120 cells per tile with flakes in about 60% of them, while 1 and 0.7 give Swirl one run
  // through the palette and a warp of 0.7. Zero mostly selects a default written in the pattern
  // function, but in Marble a zero b means no sparkles. Palette order matters: Beads takes entry 0
  // as glue, and the Mirror rows repeat their first colour last so the ramp closes without a seam.
  // TieDye can leave its palette empty because it computes its hues.
  static const std::vector<LookRecipe> looks = {
      // name, pattern, seed, size, palette, a, b, normal strength, metal
      {"GlitterPink", P::Glitter, 11, 512, {Hex(0xF7A8CD), Hex(0xE6DEFF)}, 120, 0.6f, 1.2f},
      {"GlitterRose", P::Glitter, 46, 512, {Hex(0xF2BBA9), Hex(0xFFE3A6)}, 120, 0.6f, 1.2f},
      {"SwirlPastel", P::Swirl, 12, 512, {Hex(0xF9B8D6), Hex(0xB6EFD9), Hex(0xCFBBF5), Hex(0xFFF0AE)}, 1, 0.7f, 1.6f},
      {"Galaxy", P::Galaxy, 13, 512, {Hex(0x130D3A), Hex(0x41287E), Hex(0xC45EB8), Hex(0xC4DAFF)}, 80, 0, 1.2f},
      {"Butter", P::Butter, 14, 512, {Hex(0xFFE59A), Hex(0xE9BF5E), Hex(0xFFF9DC)}, 0, 0, 2.2f},
      {"Cloud", P::Cloud, 15, 512, {Hex(0xA9D3F6), Hex(0xFFFFFF), Hex(0xC3D0EE)}, 1.0f, 0, 2.4f},
      {"CandyStripes", P::Stripes, 16, 512, {Hex(0xFF86B3), Hex(0xFFF7FA), Hex(0xFFB3CF), Hex(0xFFF7FA)}, 4, 0.05f,
       1.8f},
      {"Gold", P::Mirror, 17, 512,
       {Hex(0xB9822C), Hex(0xE8B950), Hex(0xFFE9A6), Hex(0xFFFBEA), Hex(0xE8B950), Hex(0xA7732A), Hex(0xB9822C)}, 3, 0,
       0.6f, true},
      {"Chrome", P::Mirror, 18, 512,
       {Hex(0x7E8494), Hex(0xC9CEDB), Hex(0xFFFFFF), Hex(0xE3E7F2), Hex(0x8D93A3), Hex(0x5D6270), Hex(0x7E8494)}, 3, 0,
       0.5f, true},
      {"BrushedRose", P::Metal, 47, 512, {Hex(0xDDA28C), Hex(0xFFE2D4)}, 0.25f, 0, 0.8f, true},
      {"Holo", P::Holo, 19, 512, {Hex(0xE6E6FA)}, 2, 0.42f, 1.4f, true},
      {"GlowJelly", P::Jelly, 20, 512, {Hex(0x1D5C4A), Hex(0x8CFFC0), Hex(0xB8FFDA)}, 16, 0, 2.0f},
      {"Beads", P::Beads, 21, 512,
       {Hex(0xEDF5FF), Hex(0xFFFFFF), Hex(0xFFCFE6), Hex(0xCCE6FF), Hex(0xD5FFE8), Hex(0xFFF2C2)}, 18, 0, 2.6f},
      {"OceanJelly", P::Jelly, 22, 512, {Hex(0x6FCFE4), Hex(0xE8FFFF), Hex(0xC8F4FF)}, 12, 0, 1.6f},
      {"Bubblegum", P::Fizz, 23, 512, {Hex(0xFF9ACB), Hex(0xFFE3F1)}, 18, 0, 2.2f},
      {"Matcha", P::Marble, 24, 512, {Hex(0xA5C886), Hex(0xBCD89E), Hex(0xF6F1DC)}, 4, 0, 1.8f},
      {"Lava", P::Lava, 25, 512, {Hex(0x4A0F14), Hex(0xE8461E), Hex(0xFFD65C)}, 7, 0, 2.4f},
      {"Mermaid", P::Scales, 26, 512, {Hex(0x7FE2D2), Hex(0x82B6F2), Hex(0xC69CF2), Hex(0xF2AADE)}, 10, 0, 1.8f, true},
      {"Snow", P::Snow, 27, 512, {Hex(0xF2F7FF), Hex(0xB9D0F2)}, 110, 0, 2.0f},
      {"Chocolate", P::Swirl, 28, 512, {Hex(0x6E3D27), Hex(0x9C6446), Hex(0x5A2F1F)}, 2, 0.6f, 1.6f},
      {"PeachJelly", P::Jelly, 29, 512, {Hex(0xFFD2B6), Hex(0xFFF1E6), Hex(0xFFE7D8)}, 14, 0, 1.6f},
      {"TieDye", P::TieDye, 30, 512, {}, 3, 0.55f, 1.4f},
      {"Honey", P::Jelly, 31, 512, {Hex(0xF3B142), Hex(0xFFE28C), Hex(0xFFF0C2)}, 10, 0, 1.4f},
      {"LavenderFizz", P::Fizz, 32, 512, {Hex(0xC8B4F2), Hex(0xF5EFFF)}, 24, 0, 2.2f},
      {"Sherbet", P::Confetti, 33, 512,
       {Hex(0xFFD1DC), Hex(0xFFE8C9), Hex(0xFF6FA3), Hex(0x6FD4FF), Hex(0xFFE066), Hex(0x8DE38D), Hex(0xB98CFF)}, 26, 0,
       2.4f},
      {"StrawberryMilk", P::Marble, 34, 512, {Hex(0xFFC3D5), Hex(0xFFD8E4), Hex(0xFFFFFF)}, 5, 6, 1.6f},
      {"Lemonade", P::Jelly, 35, 512, {Hex(0xFFF0A0), Hex(0xFFFFFF), Hex(0xFFF8D2)}, 12, 0, 1.4f},
      {"Crystal", P::Facets, 36, 512, {Hex(0x6C49BA), Hex(0xBBA2F2), Hex(0xEADFFF)}, 9, 0, 1.2f, true},
      {"CottonCandy", P::Cloud, 37, 512, {Hex(0xFFC2DF), Hex(0xC8E5FF), Hex(0xE9C9F1)}, 1.2f, 0, 2.4f},
      {"NeonPink", P::Marble, 38, 512, {Hex(0xFF4FA4), Hex(0xFF7FC1), Hex(0xFFE1F1)}, 5, 10, 1.8f},
      {"Unicorn", P::Swirl, 39, 512,
       {Hex(0xFFB4C8), Hex(0xFFD9AA), Hex(0xFFF4AA), Hex(0xBAF1CA), Hex(0xB2D9FF), Hex(0xD6BAFF)}, 1, 0.9f, 1.4f},
      {"StarryNight", P::Galaxy, 40, 512, {Hex(0x0B1131), Hex(0x1F3B7A), Hex(0x42A4CC), Hex(0xFFF3B4)}, 90, 0, 1.2f},
      {"PearlSheen", P::Holo, 41, 512, {Hex(0xFFF8F4)}, 2, 0.16f, 1.0f, true},
      {"GoldLeaf", P::Speckle, 42, 512, {Hex(0xFFF3D8), Hex(0xE9C262), Hex(0xD6A23F)}, 22, 0.35f, 1.6f},
      {"Cookies", P::Speckle, 43, 512, {Hex(0xF5EFE7), Hex(0x3B2B25), Hex(0x5B4135), Hex(0x2A1D19)}, 30, 0.55f, 2.0f},
      {"MintChip", P::Speckle, 44, 512, {Hex(0xB8F0D8), Hex(0x4B2D21), Hex(0x3A2219)}, 34, 0.45f, 2.0f},
      {"RainbowStripes", P::Stripes, 45, 512,
       {Hex(0xFFB3C6), Hex(0xFFD6A8), Hex(0xFFF3A6), Hex(0xBBF0C6), Hex(0xB3D8FF), Hex(0xD5BBFF)}, 2, 0.25f, 1.2f},
  };
  // Sharing the list by const reference keeps seeds and palettes read-only. Rows can be reordered
  // without changing a picture, since MakeLook reads nothing but the recipe it is given.
  return looks;
}

}  // namespace slimetoy::assetgen
