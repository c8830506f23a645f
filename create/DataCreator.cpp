#include "create/DataCreator.h"

#include "app/FingerPanel.h"
#include "app/GameManager.h"

namespace slimetoy {

void DataCreator::OnCreate() {
  instance = this;
  slimer = Node().GetComponent<GameManager>();
}

void DataCreator::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void DataCreator::OnCreateAfterAd() {
  SetState(State::ProtoSelect);
  if (slimer) slimer->StartTask(slimer->DelayedHideBusyPanelCR(), "DelayedHideBusyPanelCR");
}

void DataCreator::OnCreateCancel() {
  SetState(State::Inactive);
  if (slimer) slimer->RevertToPreviousState();
}

void DataCreator::OnFingerUp() {
  if (state != State::ProtoStir && state != State::ColorStir && state != State::ChildrenStir) return;
  if (FingerPanel* hint = FingerPanel::Instance()) hint->StirSample(4);
}

int DataCreator::GetCompletedCreationCount() const { return GameManager::GetEventCount("CreateDone"); }

}  // namespace slimetoy
