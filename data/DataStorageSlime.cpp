// The DataStorage operations that capture from or apply to the live slime.
#include "data/DataStorage.h"
#include "data/MainData.h"
#include "data/MissingMaterialElementException.h"

namespace slimetoy {

void DataStorage::Save(const std::string& path, SlimeSimulation& slimer) {
  SaveSlimeData(path, MainData(slimer));
}

void DataStorage::Load(const std::string& name, SlimeSimulation& slimer) {
  MainData data = GetSlimeData(name);
  data.Apply(slimer);
}

void DataStorage::CreateSlimeFromBase64Compressed(const std::string& b64str, SlimeSimulation& slimer) {
  MainData data = CreateSlimeDataFromBase64Compressed(b64str);
  // Share strings come from elsewhere: an asset this install lacks is an error,
  // not a warning, so a half-matching slime is never shown.
  struct Raise {
    Raise() { MissingMaterialElementException::isEnabled = true; }
    ~Raise() { MissingMaterialElementException::isEnabled = false; }
  } raise;
  data.Apply(slimer);
}

}  // namespace slimetoy
