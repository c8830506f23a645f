#include "create/DataCreator.h"

#include "app/FingerPanel.h"
#include "app/GameManager.h"

namespace slimetoy {

void DataCreator::OnCreate() { instance = this; }

void DataCreator::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void DataCreator::OnFingerUp() {
  if (state != State::ProtoStir && state != State::ColorStir && state != State::ChildrenStir) return;
  if (FingerPanel* hint = FingerPanel::Instance()) hint->StirSample(4);
}

int DataCreator::GetCompletedCreationCount() const { return GameManager::GetEventCount("CreateDone"); }

}  // namespace slimetoy
