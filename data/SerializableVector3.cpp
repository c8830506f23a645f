#include "data/SerializableVector3.h"

#include "data/FloatText.h"

namespace slimetoy {

std::string SerializableVector3::ToString() const {
  return "[" + FormatFloat(x) + ", " + FormatFloat(y) + ", " + FormatFloat(z) + "]";
}

}  // namespace slimetoy
