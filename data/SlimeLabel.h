// SlimeLabel: the user's own words for one of their slimes ("My First
// Slime"), given in the workshop and shown under the slime's icon in the
// gallery. Kept beside the slime file in the user slime folder as a small
// JSON file of its own, "Slimes/NAME.label.json" = {"label": "My First Slime"},
// so the slime file's format stays as it is. A label is only ever text:
// never part of a file name or a path.
#pragma once

#include <string>
#include <string_view>

namespace slimetoy {

class SlimeLabel {
 public:
  // Longest label kept, in code points (the label field allows as many).
  static constexpr size_t kMaxLength = 32;
  // Label files larger than this are not read.
  static constexpr size_t kMaxFileSize = 4096;

  // user data + "Slimes/" + name + ".label.json"; "" for a name that is not
  // a plain file name (empty, ".", "..", or with a folder separator).
  static std::string GetPersistentLabelFname(const std::string& name);
  // The label as it is kept: well-formed UTF-8 without control characters,
  // blanks around it removed, at most kMaxLength code points.
  static std::string Clean(std::string_view label);
  // The label file's text for `label` ("" for a blank label: no file).
  static std::string FileText(std::string_view label);
  // Writes the cleaned label beside the user slime `name` (whole, atomically);
  // an empty label removes the file. Throws engine::IoError when it cannot be written.
  static void Save(const std::string& name, std::string_view label);
  // The user slime's label, "" when it has none. A file that cannot be read
  // or is not a label file gives "" with a warning naming it.
  static std::string Load(const std::string& name);
  // Removes the label file of `name`; false when there was none.
  static bool Delete(const std::string& name);
};

}  // namespace slimetoy
