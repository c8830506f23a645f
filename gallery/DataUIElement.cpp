#include "gallery/DataUIElement.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace slimetoy {
namespace {

// A user slime's file name carries no metadata yet, so every name passes.
// Metadata read from the name (a date, a label) would be checked here and
// raise for a name it cannot read.
bool CheckName(std::string_view /*fileName*/) { return true; }

}  // namespace

DataUIElement::DataUIElement(std::string slimeName, bool deletionAllowed)
    : name(std::move(slimeName)), isUser(name.starts_with("__user_")), isDeletionAllowed(deletionAllowed) {}

int DataUIElement::isUnlocked() const { return engine::Prefs::GetInt(UnlockKey(), -1); }

void DataUIElement::SetSlimeUnlocked() const { engine::Prefs::SetInt(UnlockKey(), 1); }

bool DataUIElement::ParseName(std::string_view fileName) {
  try {
    return CheckName(fileName);
  } catch (const std::exception& e) {
    engine::log::Error("Metadata error: " + std::string(fileName) + ", error: " + e.what());
    return false;
  }
}

}  // namespace slimetoy
