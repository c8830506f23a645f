// The DataStorage operations that capture from or apply to the live slime.
#include "data/DataStorage.h"
#include "data/MainData.h"
#include "data/ShareImport.h"

namespace slimetoy {

void DataStorage::Save(const std::string& path, SlimeSimulation& slimer) {
  SaveSlimeData(path, MainData(slimer));
}

void DataStorage::Load(const std::string& name, SlimeSimulation& slimer) {
  MainData data = GetSlimeData(name);
  data.Apply(slimer);
}

void DataStorage::CreateSlimeFromBase64Compressed(const std::string& b64str, SlimeSimulation& slimer) {
  ApplySharedSlime(CreateSlimeDataFromBase64Compressed(b64str), slimer);
}

}  // namespace slimetoy
