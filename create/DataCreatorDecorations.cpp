// The decoration stage. A decoration option names a slime description whose
// first decoration set becomes the slime's current set; when the set has
// materials, a colour panel previews its material slots and offers the
// decoration colours (one of which keeps the decoration's own). Then the
// decorations grow onto the slime while the user stirs (one creation step a
// frame) or taps (two more steps a tap), each new one with a drip and a bump;
// at the end the slime's icon is rendered and the label stage opens.
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/FingerPanel.h"
#include "app/GameManager.h"
#include "create/DataCreator.h"
#include "create/UIElementButton.h"
#include "data/DataStorage.h"
#include "data/FloatText.h"
#include "data/MainData.h"
#include "data/MaterialData.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/NodeRef.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Texture2D.h"
#include "engine/input/FingerInput.h"
#include "engine/ui/Effects.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "sim/ParameterTakeover.h"
#include "ui/SliderEaser.h"
#include "util/CommonUtils.h"
#include "util/Easings.h"

namespace slimetoy {
namespace {

namespace mathf = engine::mathf;

// This is both the number of preview slots and the size a decoration colour's list must have: the
// preview fade and the confirm skip a colour record of another size. A set with fewer materials
// leaves its spare slots hidden; materials past the third get no colour from the panel.
constexpr int kSlots = 3;  // material slots a decoration colour colours

// Slot 0 gives "C0", the name by which the preview nodes are searched.
std::string SlotName(int slot) { return std::string("C").append(std::to_string(slot)); }

void StirHint(float delay) {
  if (FingerPanel* hint = FingerPanel::Instance()) hint->StirSample(delay);
}

// ">>>>>>> new H: 0.5, S: 0.5, V: 0.5" and the like.
std::string HsvText(float h, float s, float v) {
  return "H: " + FormatFloat(h) + ", S: " + FormatFloat(s) + ", V: " + FormatFloat(v);
}

// An Image wins over a RawImage when a node has both; a node with neither is left as it is.
void SetImage(engine::SceneNode& node, std::shared_ptr<engine::Texture2D> texture, engine::Rgba color) {
  if (auto* image = node.GetComponent<engine::ui::Image>()) {
    image->SetTexture(std::move(texture));
    image->color = color;
  } else if (auto* raw = node.GetComponent<engine::ui::RawImage>()) {
    raw->texture = std::move(texture);
    raw->color = color;
  }
}

// How long a new decoration takes to pop to its size, seconds.
constexpr float kPopDuration = 0.28f;

// A decoration at `f` times the size it has on the surface (its stretch included).
void ScaleDecoration(ChildData& cd, float f) {
  // The serial is compared as well as the pointer because the record can outlive its node.
  if (!cd.go || !engine::SceneNode::IsAlive(cd.go, cd.goSerial)) return;
  // Stretch acts on x and y only. With a default scale of 0.2 on each axis, stretchX 1.5, stretchY
  // 1 and f 0.5, the node gets 0.15, 0.1, 0.1. f may pass 1 while a decoration overshoots during
  // its pop.
  const engine::Vec3 full = cd.allowStretch ? engine::Vec3{cd.stretchX * cd.defLocalScale.x,
                                                           cd.stretchY * cd.defLocalScale.y, cd.defLocalScale.z}
                                            : cd.defLocalScale;
  cd.go->SetLocalScale(full * f);
}

}  // namespace

// --- Previews ------------------------------------------------------------------------

void DataCreator::DuplicateDecoPreviews() {
  engine::SceneNode* previews = MainPanel ? CommonUtils::FindDeepChild(MainPanel, "PreviewChilds") : nullptr;
  if (!previews) return;
  engine::Scene& scene = previews->GetScene();
  // Each copy goes below its own layer, not below the node being walked, so the list of layers
  // does not grow during the loop.
  for (engine::SceneNode* layer : previews->Children()) {
    engine::SceneNode& copy = scene.Instantiate(*layer, layer);
    // The copy keeps the layer's name so that a search by slot name finds both and gives them the
    // same texture and colour.
    copy.SetName(layer->Name());
    // Rotation and scale are local, so neutral values make the copy follow its layer exactly; the
    // layer's own values would otherwise count twice.
    copy.SetLocalRotation(engine::Quat::Identity());
    copy.SetLocalScale({1, 1, 1});
    if (auto* rt = copy.GetComponent<engine::ui::RectTransform>()) rt->StretchToParent();
    // The effects stay on the outer layer alone, which leaves the copy a plain picture on top of
    // it.
    for (auto* shadow : copy.GetComponents<engine::ui::Shadow>()) scene.Destroy(shadow);
    for (auto* outline : copy.GetComponents<engine::ui::Outline>()) scene.Destroy(outline);
  }
}

// --- Choosing a decoration -------------------------------------------------------------

void DataCreator::OnCreateChildren(UIElementButton& button) {
  // A locked option only leads to the offer; the choice record and the slime stay untouched.
  if (button.isUnlocked() != 1) {
    OfferRewardVideo(button);
    return;
  }
  UIElementDeco* deco = button.Deco();
  if (!deco || !slimer) return;
  PlaySound("SelectSound");
  selectedDecoElement = deco;
  StartScroll();
  selectedDecoColor = nullptr;
  createChild = deco->name;
  decos.push_back(deco->name);
  // The choice of no decoration is recognised by its button label, not its name. The name has
  // already gone into decos, but the empty createChild makes the code below skip the set and go
  // straight to the stir.
  if (deco->buttonLabel == "ChildDecoNone") createChild.clear();
  createChildOverrideSound = deco->childOverrideSound;

  if (!createChild.empty()) {
    Slime& slime = slimer->Simulation();
    // The set is put on the live slime before the user confirms, so the panel works on its real
    // materials. OnCancelChildColor takes it off again.
    DataStorage::GetSlimeData(createChild).ApplyChildrenTemp(slime);
    ChildElement* cur = slime.CurDeco();
    if (cur && !cur->childMaterials.empty()) {
      engine::SceneNode* panel = Part("CreateChildrenColorPanel");
      if (!panel) return;
      const bool single = deco->childSingleColor;
      CommonUtils::SetActive(CommonUtils::FindDeepChild(panel, "ChildColorScollRect"), !single);
      CommonUtils::SetActive(CommonUtils::FindDeepChild(panel, "TitleChoose"), !single);
      CommonUtils::SetActive(CommonUtils::FindDeepChild(panel, "TitleNoChoose"), single);

      // The default button's record is refilled with this decoration's colours on each visit, so
      // choosing it fades the preview back to them. It is resized to three first, since
      // ChangeChildColorGrad ignores other sizes.
      UIElementButton* defaultButton = CommonUtils::DeepChild<UIElementButton>(MainPanel, "CreateDecoColorButton-Default");
      UIElementDecoColor* defaults = defaultButton ? defaultButton->DecoColor() : nullptr;
      if (defaults && defaults->colors.size() != kSlots) defaults->colors.resize(kSlots);
      engine::SceneNode* preview = CommonUtils::FindDeepChild(panel, "Preview");
      // Maps childScale 1 to 6 onto a preview scale of 0.4 to 1; a childScale of 3.5 gives 0.7.
      const float scale = mathf::Lerp(0.4f, 1, (cur->childScale - 1) / 5);
      for (int i = 0; i < kSlots; ++i) {
        std::shared_ptr<engine::Texture2D> texture;
        engine::Rgba color{0, 0, 0, 0};
        if (i < static_cast<int>(cur->childMaterials.size()) && cur->childMaterials[static_cast<size_t>(i)]) {
          const engine::Material& material = *cur->childMaterials[static_cast<size_t>(i)];
          texture = material.MainTexture();
          // With automatic colour the final tint is worked out from the slime only at the stir, so
          // the preview shows the bare texture under white. Otherwise the material's own colour is
          // shown, made opaque even if the material is translucent.
          color = deco->childAutoColor ? engine::Rgba::White() : MaterialData::ColorOf(material);
          if (!deco->childAutoColor) color.a = 1;
        }
        if (defaults) defaults->colors[static_cast<size_t>(i)] = color;
        for (engine::SceneNode* node : CommonUtils::FindDeepChildren(preview, SlotName(i))) {
          // Only a node that holds an inner copy is scaled; the copy inherits it. Scaling both at
          // 0.7 would shrink the copy to 0.49.
          if (node->ChildCount() > 0) node->SetLocalScale(engine::Vec3{1, 1, 1} * scale);
          // Alpha starts at 0 so that the fade started by the preselected default button brings
          // the picture in.
          SetImage(*node, texture, {color.r, color.g, color.b, 0});
          node->SetActive(texture != nullptr);
        }
      }
      if (defaults) defaultButton->SetElementData(*defaults, "");
      panel->SetActive(true);
      // Preselecting the default gives selectedDecoColor a value even if the user confirms without
      // touching a colour.
      if (defaultButton) OnChangeChildColor(*defaultButton);
      return;  // the stage waits for the user's colours
    }
  }
  OnCreateChildColorDone();
}

void DataCreator::OnChangeChildColor(UIElementButton& colorButton) {
  if (engine::SceneNode* panel = Part("CreateChildrenColorPanel"))
    if (auto* sound = panel->GetComponent<engine::AudioSource>()) sound->Play();
  engine::SceneNode& own = colorButton.Node();
  if (engine::SceneNode* parent = own.Parent())
    for (engine::SceneNode* sibling : parent->Children())
      for (engine::SceneNode* child : sibling->Children())
        if (child->Name() == "Selector") child->SetActive(sibling == &own);
  // Set before the task starts, because the fade reads its target from this field and not from an
  // argument. Fades already running pick up the new target too.
  selectedDecoColor = colorButton.DecoColor();
  StartTask(ChangeChildColorGrad(), "ChangeChildColorGrad");
}

engine::FrameTask DataCreator::ChangeChildColorGrad() {
  engine::SceneNode* panel = Part("CreateChildrenColorPanel");
  engine::SceneNode* preview = panel ? CommonUtils::FindDeepChild(panel, "Preview") : nullptr;
  // The nodes are held as references that are looked up again each frame, since the panel's nodes
  // may be destroyed while the fade waits.
  std::vector<engine::NodeRef> slots[kSlots];
  for (int i = 0; i < kSlots; ++i)
    for (engine::SceneNode* node : CommonUtils::FindDeepChildren(preview, SlotName(i))) slots[i].emplace_back(node);
  const float t0 = engine::Time::Now();
  constexpr float kDuration = 0.5f;
  co_await engine::NextFrame{};
  for (;;) {
    const float now = engine::Time::Now();
    // The weight is f squared, so the fade starts gently: after 0.25 s f is 0.5 and the weight
    // 0.25. It blends from the colour shown at that moment, not from a stored start colour.
    const float f = (now - t0) / kDuration;
    // Each fade reads the latest choice, so quick taps all end on the last one.
    if (const UIElementDecoColor* target = selectedDecoColor; target && target->colors.size() == kSlots)
      for (int i = 0; i < kSlots; ++i)
        for (const engine::NodeRef& ref : slots[i])
          if (engine::SceneNode* node = ref.Get())
            if (auto* graphic = node->GetComponent<engine::ui::Graphic>())
              graphic->color = engine::Rgba::Lerp(graphic->color, target->colors[static_cast<size_t>(i)], f * f);
    // Tested after the colours are written, so the last pass runs with f at 1 or more.
    if (now - t0 >= kDuration) co_return;
    co_await engine::NextFrame{};
  }
}

void DataCreator::OnCancelChildColor() {
  if (!slimer) return;
  Slime& slime = slimer->Simulation();
  // Removes the last set, the one OnCreateChildren added for the preview; earlier decorations of
  // the slime stay.
  if (slime.childData && !slime.childData->empty()) slime.childData->pop_back();
}

void DataCreator::OnCreateChildColorDone() {
  SetState(State::ChildrenStir);
  bool autoColor = false;
  if (selectedDecoColor) {
    decosColors.push_back(selectedDecoColor->name);
    // Automatic colour needs both a decoration that allows it and the default colour chosen; an
    // explicit colour always wins over it.
    autoColor = selectedDecoElement && selectedDecoElement->childAutoColor && selectedDecoColor->defaultColor;
    ChildElement* cur = slimer ? slimer->Simulation().CurDeco() : nullptr;
    if (!selectedDecoColor->defaultColor && cur && selectedDecoColor->colors.size() == kSlots) {
      // A set of two materials takes the first two colours; in a set of five the last two keep
      // their own.
      const size_t n = std::min<size_t>(cur->childMaterials.size(), kSlots);
      for (size_t i = 0; i < n; ++i)
        if (engine::Material* material = cur->childMaterials[i].get()) {
          engine::Rgba c = selectedDecoColor->colors[i];
          // Only red, green and blue come from the option, so a translucent decoration stays
          // translucent.
          c.a = MaterialData::ColorOf(*material).a;
          MaterialData::SetColorOf(*material, c);
        }
    }
  }
  // At the entry factor of 5 this asks for 50 creation steps.
  StartTask(CreateChildObjectsWithAnimation(createChild, static_cast<int>(StirDurationFactor * 10), autoColor, false),
            "CreateChildObjectsWithAnimation");
}

void DataCreator::ChangePhysicsSpeedByChild(GameManager& slimer, const MainData& decoData) {
  float& speed = slimer.Simulation().parameters.physicsSpeed;
  // The old speed is copied first because both limits are measured from it. From 1, a decoration
  // speed of 0.5 gives 0.8, 0 gives 0.6, and 2 is held at 1. The effect adds up over decorations:
  // two at speed 0 bring 1 down to 0.36.
  const float p = speed;
  speed = std::clamp(mathf::Lerp(p, decoData.physicsSpeed, 0.4f), 0.6f * p, p);
}

// --- The stir ------------------------------------------------------------------------

engine::FrameTask DataCreator::CreateChildObjectsWithAnimation(std::string childname, int frames, bool autoColor,
                                                               bool overrideSound) {
  (void)overrideSound;  // always false; nothing depends on it
  GameManager* gm = slimer;
  if (!gm) co_return;
  Slime& slime = gm->Simulation();
  ShowPart("CreateChildrenPanel", false);
  ShowPart("CreateChildrenColorPanel", false);

  // Taken over after the pull, which stays.
  ParameterTakeover takeover;
  // Declared outside the try block, like the takeover, so that the clean-up below can still finish
  // the creation and restore the parameters after a failure.
  engine::FrameTask enumerator;
  // A failure is kept here and rethrown last, so the clean-up and the next stage are not skipped.
  std::exception_ptr failure;
  try {
    if (!childname.empty()) {
      co_await engine::NextFrame{};
      MainData decoData = DataStorage::GetSlimeData(childname);
      // A fresh set in the decoration's own colours, to be turned to the slime's.
      if (autoColor) decoData.ApplyChildrenTemp(slime);
      if (decoData.ChildCount() > 0) ChangePhysicsSpeedByChild(*gm, decoData);
    }

    if (gm->audioSlimeMove)
      gm->audioSlimeMove->pitch = static_cast<float>(gm->audioSlimeMove->pitch) * engine::Random::Range(0.8f, 1.2f);
    // These are the four parameters the stir overwrites below; one added there must be listed here
    // too, or it would not come back.
    takeover = TakeOverParameters({SlimeParameter::relativeMovementConstraint, SlimeParameter::isFixedDuringSwipe,
                                   SlimeParameter::physicsSpeed, SlimeParameter::fingerPressStrength});
    // The saved speed already includes the slowing by this decoration.
    const float ps = takeover.Saved().physicsSpeed;
    if (StirSlider) StirSlider->Set(0, false);
    StirHint(3);
    InitStirPanel(true, "TextChildren");

    if (autoColor) {
      // The first material takes the slime's hue; the others keep their distance to it.
      const auto [H, S, V] = CommonUtils::GetColorHSV(slime.parameters.textureOverrideColor);
      engine::log::Info(">>>>>>> new " + HsvText(H, S, V));
      if (ChildElement* cur = slime.CurDeco()) {
        float h0 = 0;
        for (size_t i = 0; i < cur->childMaterials.size(); ++i) {
          engine::Material* material = cur->childMaterials[i].get();
          if (!material) continue;
          const engine::Rgba own = MaterialData::ColorOf(*material);
          auto [h, s, v] = CommonUtils::GetColorHSV(own);
          if (i == 0) h0 = h;
          // The first three characters, "H: ", are cut off because the message already has them.
          engine::log::Info(">>>>>>> child H before: " + HsvText(h, s, v).substr(3));
          // With the slime's hue at 0.9 and materials at 0.6 and 0.8, the first becomes 0.9 and
          // the second 1.1, which the next line wraps to 0.1; their distance of 0.2 survives.
          h = h - h0 + H;
          h -= std::floor(h);
          // A tiny negative hue can round to exactly 1 when wrapped; 1 and 0 are the same hue.
          if (h >= 1) h = 0;
          // The slime's saturation shifts the material's around a neutral 0.5: at 0.5 nothing
          // changes, at 0.6 a material at 0.3 rises to 0.5. Brightness is treated the same way.
          s = mathf::Clamp01(s + 2 * S - 1);
          v = mathf::Clamp01(v + 2 * V - 1);
          engine::log::Info(">>>>>>> child H after : " + HsvText(h, s, v).substr(3));
          engine::Rgba c = CommonUtils::HSVToRGB(h, s, v);
          c.a = own.a;
          MaterialData::SetColorOf(*material, c);
        }
      }
    }

    slime.parameters.relativeMovementConstraint = 0.01f;
    slime.parameters.fingerPressStrength = 0;
    // A slow slime is raised to 0.38 for the stir; a faster one keeps its speed.
    slime.parameters.physicsSpeed = std::max(ps, 0.38f);
    slime.parameters.isFixedDuringSwipe = false;

    // The creation is stepped by hand with Resume instead of being started as a task, so it
    // advances only when the loop below allows it.
    enumerator = slime.CreateChildObjects(frames);
    float lastAudioTime = 0;
    size_t curChildCount = 0;
    // For 50 frames this is 2. A tap runs these steps and then falls through to the pass's
    // ordinary Resume, so it advances the creation by 3 in all.
    const int tapSteps = frames / 40 + 1;
    for (;;) {
      const ChildElement* cur = slime.CurDeco();
      if (!cur || cur->childCount == 0) break;
      // Without a finger stirring, the set grows only by taps on the slime.
      while (!(slime.IsFingerActive() || CommonUtils::isEditorLeftShift() || !IsActive())) {
        bool tapped = false;
        for (const engine::Finger* finger : engine::FingerInput::Fingers())
          if (finger->Down() && Slime::IsTouchingSlime(*finger)) tapped = true;
        if (!tapped) {
          co_await engine::NextFrame{};
          continue;
        }
        for (int i = 0; i < tapSteps && IsActive(); ++i) enumerator.Resume();
        break;
      }
      // False means the creation has finished.
      if (!enumerator.Resume()) break;

      // One step may add several decorations. They share one drip and one bump, taken from the
      // newest, while PopIn covers the whole new range.
      if (std::vector<ChildData>* made = slime.CurChildrenIfAny(); made && made->size() > curChildCount) {
        const ChildData& newest = made->back();
        const float now = engine::Time::Now();
        // Drips do not overlap and start more than 1.2 s apart, however fast decorations appear.
        if (gm->audioDrip && !gm->audioDrip->isPlaying() && now - lastAudioTime > 1.2f) {
          if (newest.go && engine::SceneNode::IsAlive(newest.go, newest.goSerial)) {
            const engine::Vec3 at = newest.go->Position();
            CommonUtils::SetWorldPosVals(gm->audioDrip->Node(), at.x, at.y);
          }
          gm->audioDrip->pitch = engine::Random::Range(0.8f, 1.2f);
          gm->audioDrip->Play();
          lastAudioTime = now;
        }
        slime.Kick(newest.v, engine::Vec3{0, 0, 0.2f});
        // Indices and the generation are passed, not pointers, because the list can grow or be
        // rebuilt while the pop runs.
        if (IsActive())
          StartTask(PopIn(static_cast<size_t>(slime.currentDecoIndex), curChildCount, made->size(),
                          slime.childrenGeneration),
                    "PopIn");
        curChildCount = made->size();
      }
      const std::vector<ChildData>* made = slime.CurChildrenIfAny();
      if (StirSlider) {
        if (made && slime.ChildObjectCount() != 0) {
          // 20 of 80 decorations put the bar at 0.25.
          StirSlider->Set(static_cast<float>(made->size()) / static_cast<float>(slime.ChildObjectCount()), true);
        } else {
          StirSlider->Set(0, false);
          StirHint(3);
        }
      }
      // After a wind-down there is no wait here or in the finger loop, so the remaining steps run
      // through within the same frame.
      if (!CommonUtils::isEditorLeftShift() && IsActive()) co_await engine::NextFrame{};
    }

    const ChildElement* cur = slime.CurDeco();
    // Lets the eased bar reach its end before the stage closes; a cancel ends the wait, and a set
    // without decorations skips it.
    if (cur && cur->childCount > 0)
      while (IsActive() && StirSlider && !StirSlider->Finish()) co_await engine::NextFrame{};
  } catch (...) {
    failure = std::current_exception();
  }

  // A creation left half way would hold the creation flag for good: finish it.
  while (enumerator.Resume()) {
  }
  // Restored here rather than at the task's end, so that the picture and the next stage see the
  // slime's own parameters.
  takeover.Restore();
  slime.DisableFingers();
  // The picture shows every decoration at its size, also those still popping in.
  if (std::vector<ChildData>* made = slime.CurChildrenIfAny())
    for (ChildData& cd : *made) ScaleDecoration(cd, 1);
  // A failed picture is logged and does not hold up the creation.
  try {
    slimeIcon = gm->RenderSlimeIcon(GameManager::ICON_SIZE);
  } catch (const engine::Error& e) {
    engine::log::Error(std::string("The slime's picture could not be rendered: ") + e.what());
  }
  // A cancelled stir opens no further stage; a failed one still moves on before the error is
  // passed up.
  if (IsActive()) OpenStageAfter(State::ChildrenStir);
  if (failure) std::rethrow_exception(failure);
}

engine::FrameTask DataCreator::PopIn(size_t setIndex, size_t first, size_t last, uint64_t generation) {
  const float t0 = engine::Time::Now();
  for (;;) {
    const float t = engine::Time::Now() - t0;
    // The ease overshoots, so a decoration grows slightly past its size and settles back.
    const float f = Easings::Apply(0, 1, t, kPopDuration, EaseFunc::BackEaseOut, 1.6f);
    Slime* slime = slimer ? &slimer->Simulation() : nullptr;
    // The sets were rebuilt meanwhile: these decorations are gone.
    if (!slime || !slime->children || slime->childrenGeneration != generation || setIndex >= slime->children->size())
      co_return;
    // Fetched anew each frame, since growth of the list may move its elements. Pops for different
    // ranges can run side by side.
    std::vector<ChildData>& list = (*slime->children)[setIndex];
    for (size_t i = first; i < last && i < list.size(); ++i) ScaleDecoration(list[i], std::max(0.0f, f));
    if (t >= kPopDuration) co_return;
    co_await engine::NextFrame{};
  }
}

}  // namespace slimetoy
