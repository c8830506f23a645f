// The label stage and the hand-over: the finished slime's picture, the label
// field (filled in on the first creation), the done panel, and the done
// control, which has GameManager save the live slime as a new user slime
// (the label kept beside it) and switch to it; a save that fails keeps the
// workshop at the done panel for another try.
#include <string>

#include "app/FingerPanel.h"
#include "app/GameManager.h"
#include "create/DataCreator.h"
#include "data/SlimeLabel.h"
#include "gallery/DataUIElement.h"
#include "gallery/UIGallery.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "util/CommonUtils.h"

namespace slimetoy {
namespace {

bool OnboardingNotDone(const GameManager* gm) {
  return gm && gm->GetOnboardState() <= GameManager::OnboardState::FirstCreate;
}

// A user slime's row in the gallery shows its label on the row's line
// "SlimeLabel"; shipped slimes' rows, and slimes without a label, show none.
void ShowLabelInRow(engine::SceneNode& row, const DataUIElement& entry, UIGallery::Group group) {
  engine::SceneNode* line = row.Find("SlimeLabel");
  auto* text = line ? line->GetComponent<engine::ui::Text>() : nullptr;
  if (!text) return;
  text->text = group == UIGallery::Group::User ? SlimeLabel::Load(entry.name) : std::string();
  line->SetActive(!text->text.empty());
}

}  // namespace

void DataCreator::ShowLabelsInGallery() {
  UIGallery* gallery = UIGallery::Instance();
  if (!gallery) return;
  // Also labels the rows the gallery built before the workshop was created.
  gallery->AddRowExtension(ShowLabelInRow);
}

void DataCreator::ShowLabelSelection() {
  for (const char* name : {"SlimeImage", "DoneSlimeImage"})
    if (engine::SceneNode* node = Part(name))
      if (auto* image = node->GetComponent<engine::ui::RawImage>()) image->texture = slimeIcon;
  SetState(State::LabelSelect);
  // The decorations' heading and bar are done: the label card has its own.
  InitStirPanel(false, "");
  CommonUtils::SetActive(CreateLabelPanel, true);
  if (OnboardingNotDone(slimer)) {
    if (engine::SceneNode* input = Part("LabelInput"))
      if (auto* field = input->GetComponent<engine::ui::InputField>()) field->SetTextWithoutNotify(FIRST_SLIME_LABEL);
    OnChangeLabelText(FIRST_SLIME_LABEL);
  }
}

void DataCreator::OnChangeLabelText(const std::string& label) {
  if (engine::SceneNode* display = Part("DisplayText"))
    if (auto* text = display->GetComponent<engine::ui::Text>()) text->text.clear();
  const bool named = !CommonUtils::Trim(label).empty();
  ShowPart("CreateLabelOkButton", named);
  ShowPart("CreateLabelSkipButton", !named);
}

void DataCreator::OnCreateLabelComplete() {
  CommonUtils::SetActive(CreateLabelPanel, false);
  ShowPart("CreateDonePanel", true);
  PlaySound("DoneSound");
  if (OnboardingNotDone(slimer))
    if (FingerPanel* hint = FingerPanel::Instance()) hint->Point(Part("CreateDoneButton"), 3, true);
}

void DataCreator::OnCreateDone() {
  // The done control acts once, in an open workshop.
  if (state != State::LabelSelect || !slimer) return;
  SetState(State::Inactive);
  std::string label;
  if (engine::SceneNode* input = Part("LabelInput"))
    if (auto* field = input->GetComponent<engine::ui::InputField>()) label = CommonUtils::Trim(field->text());
  try {
    if (!slimer->InitSlimeAndSave(label)) {
      // Not saved, and the user has been told why: the finished slime stays
      // in the bowl with the done card, so done can be pressed again once
      // the disk has room (or the creation cancelled).
      SetState(State::LabelSelect);
      return;
    }
  } catch (const engine::Error& e) {
    // Saved, but what follows the save failed: reported, and the workshop closes.
    engine::log::Error(std::string("After saving the new slime: ") + e.what());
  }
  CommonUtils::SetActive(MainPanel, false);
  CommonUtils::SetActive(slimer->CreateBowl.Get(), false);
  slimer->SetViewMode(GameManager::SlimeViewMode::FullScreen);
  slimer->OnChangeSlime(slimer->slimeName.value_or(GameManager::DEFAULT_SLIME_NAME), "create");
}

}  // namespace slimetoy
