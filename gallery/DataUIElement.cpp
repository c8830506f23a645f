#include "gallery/DataUIElement.h"

#include <utility>

#include "engine/core/Prefs.h"

namespace slimetoy {

DataUIElement::DataUIElement(std::string slimeName, bool deletionAllowed)
    : name(std::move(slimeName)), isUser(name.starts_with("__user_")), isDeletionAllowed(deletionAllowed) {}

int DataUIElement::isUnlocked() const { return engine::Prefs::GetInt(UnlockKey(), -1); }

void DataUIElement::SetSlimeUnlocked() const { engine::Prefs::SetInt(UnlockKey(), 1); }

// No metadata is kept in a user slime's file name, so nothing can fail yet.
bool DataUIElement::ParseName(std::string_view /*fileName*/) { return true; }

}  // namespace slimetoy
