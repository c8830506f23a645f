// DataUIElement: the gallery's value record of one known slime, handed to
// the change and delete operations of GameManager. A plain value: copied,
// never shared.
#pragma once

#include <string>
#include <string_view>

namespace slimetoy {

struct DataUIElement {
  std::string name;                // slime name: file base name, no folder, no extension
  bool isUser = false;             // the name begins with "__user_"
  bool isDeletionAllowed = false;  // a slime file of that name is in the user slime folder

  DataUIElement() = default;
  // Derives isUser from the "__user_" prefix.
  DataUIElement(std::string slimeName, bool deletionAllowed);

  // The preference "SlimeUnlocked" + name; -1 when absent. Only 1 means unlocked.
  int isUnlocked() const;
  // Stores 1 under "SlimeUnlocked" + name.
  void SetSlimeUnlocked() const;
  // The preference key of the lock.
  std::string UnlockKey() const { return "SlimeUnlocked" + name; }

  // Whether a user slime file name is listed. Every name is; should the
  // check itself fail, the error "Metadata error: NAME, error: MESSAGE" is
  // logged and the file is left out.
  static bool ParseName(std::string_view fileName);
};

}  // namespace slimetoy
