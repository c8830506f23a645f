#include "data/SerializableVector3.h"

#include "data/FloatText.h"

namespace slimetoy {

std::string SerializableVector3::ToString() const {
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "[" + string.
  std::string out = "[";
  out += FormatFloat(x);
  out += ", ";
  out += FormatFloat(y);
  out += ", ";
  out += FormatFloat(z);
  out += "]";
  return out;
}

}  // namespace slimetoy
