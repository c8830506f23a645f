/*
 * Builds the text form of a colour from its four channels, alpha last.
 */
#include "data/SerializableColor.h"

#include "data/FloatText.h"

namespace slimetoy {

std::string SerializableColor::ToString() const {
  return "Color(" + FormatFloat(r) + ", " + FormatFloat(g) + ", " + FormatFloat(b) + ", " + FormatFloat(a) + ")";
}

}  // namespace slimetoy
