// The base and colour stages. The base stage replaces the slime by the
// chosen base, pours it into the bowl and lets it settle over three stirred
// thirds; the colour stage drops a coloured spot into the middle of the
// slime, lets it spread while the user stirs, shows the slime in the new
// colour and dissolves the spot. Both advance only while a finger works the
// slime (the spot's first half also creeps on slowly without one); the
// slime parameters they stir with are taken over for the stage
// (ParameterTakeover) and come back when it ends however it ends.
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <memory>
#include <vector>

#include "app/FingerPanel.h"
#include "app/GameManager.h"
#include "create/DataCreator.h"
#include "create/UIElementButton.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Texture2D.h"
#include "sim/ParameterTakeover.h"
#include "ui/SliderEaser.h"
#include "util/CommonUtils.h"

namespace slimetoy {
namespace {

namespace mathf = engine::mathf;
using engine::Vec3;

void StirHint(float delay) {
  if (FingerPanel* hint = FingerPanel::Instance()) hint->StirSample(delay);
}

float PitchOf(const engine::AudioSource* source) { return source ? static_cast<float>(source->pitch) : 1.0f; }
void SetPitch(engine::AudioSource* source, float pitch) {
  if (source) source->pitch = pitch;
}

// The spot's texture scaled by k about its centre (k > 1: a smaller spot).
void ScaleSpot(engine::Material& spot, float k) {
  spot.SetMainTextureScale({k, k});
  spot.SetMainTextureOffset({(1 - k) * 0.5f, (1 - k) * 0.5f});
}

// How much of the spot shows over the slime (its colour's alpha; its edge is
// soft, the material's "_EdgeSoftness"): whole as it lands, thinning as it
// spreads so the slime shows through, gone as it dissolves.
constexpr float kSpreadOpacity = 0.85f;
// Its edge's soft band (texture alpha either side of the cutoff): the
// material's own as it spreads, narrow once the edge has sharpened.
constexpr float kSharpEdge = 0.04f;
void SpotOpacity(engine::Material& spot, float a) {
  engine::Rgba c = spot.GetColor("_Color");
  c.a = a;
  spot.SetColor(c);
}

}  // namespace

// --- Base --------------------------------------------------------------------------

void DataCreator::OnCreateProto(UIElementButton& button) {
  if (button.isUnlocked() != 1) {
    OfferRewardVideo(button);
    return;
  }
  UIElementProto* proto = button.Proto();
  if (!proto) return;
  PlaySound("SelectSound");
  SetState(State::ProtoStir);
  StartTask(CreateProtoWithAnimation(*proto, StirDurationFactor * 2), "CreateProtoWithAnimation");
}

engine::FrameTask DataCreator::CreateProtoWithAnimation(UIElementProto cep, float duration) {
  GameManager* gm = slimer;
  if (!gm) co_return;
  Slime& slime = gm->Simulation();
  ShowPart("CreateProtoPanel", false);
  co_await engine::NextFrame{};

  // Taken over once the base is in; its own values come back at the end.
  ParameterTakeover takeover;
  std::shared_ptr<engine::Material> mat;
  float nv = 0;
  const Vec3 pos{0, 0, 0};
  std::exception_ptr failure;
  try {
    gm->ChangeSlime(cep.name);
    slime.ChangeSlimeColor(cep.color);
    createProto = cep.name;

    auto* renderer = Node().GetComponent<engine::MeshRenderer>();
    mat = renderer ? renderer->sharedMaterial() : nullptr;
    takeover = TakeOverParameters({SlimeParameter::relativeMovementConstraint, SlimeParameter::isFixedDuringSwipe,
                                   SlimeParameter::physicsSpeed, SlimeParameter::refractionLevel,
                                   SlimeParameter::tightnessFactor});
    const SlimeParameters& own = takeover.Saved();
    const float ps = own.physicsSpeed, rl = own.refractionLevel, tf = own.tightnessFactor;
    SlimeParameters& p = slime.parameters;
    const float aup = PitchOf(gm->audioSlimeMove);
    const float startPitch = 0.8f * aup;
    nv = mat ? mat->GetFloat("_BumpScale") : 0;

    if (StirSlider) StirSlider->Set(0, false);
    StirHint(3);

    // The relief starts flat and grows in while the base is stirred.
    const float startNormalValue = 0;
    if (mat) mat->SetFloat("_BumpScale", startNormalValue);
    SetPitch(gm->audioSlimeMove, startPitch);

    const Vec3 startPos = pos + Vec3{0, 0, 6.5f};
    const float PART_DURATION = duration / 3;
    p.relativeMovementConstraint = 0.06f;
    p.isFixedDuringSwipe = false;
    p.physicsSpeed = 1;
    p.refractionLevel = 1.2f;
    p.tightnessFactor = 1;
    const Vec3 partFill = Vec3::Lerp(startPos, pos, 0.75f);

    if (IsActive()) {
      co_await engine::NextFrame{};
      if (IsActive()) co_await engine::NextFrame{};
    }

    // The pour: 2 s of real time, no finger needed.
    float d4 = 0;
    if (gm->audioPour) gm->audioPour->Play();
    while (d4 < 2 && IsActive()) {
      d4 += engine::Time::Delta();
      if (CommonUtils::isEditorLeftShift()) d4 += 5;
      Node().SetPosition(Vec3::Lerp(startPos, partFill, std::sqrt(d4 / 2)));
      co_await engine::NextFrame{};
    }

    InitStirPanel(true, "TextProto");
    float total = 0;
    // One stirred step of a third: the clocks run while a finger works the slime.
    auto advance = [&]() {
      if (slime.IsFingerActive()) {
        d4 += engine::Time::Delta();
        total += engine::Time::Delta();
      }
      if (CommonUtils::isEditorLeftShift()) d4 += 5;
    };
    auto showProgress = [&]() {
      if (StirSlider) StirSlider->Set(total / duration, true);
    };

    // First third: stirring, nothing changes yet.
    d4 = 0;
    while (d4 < PART_DURATION && IsActive()) {
      advance();
      showProgress();
      co_await engine::NextFrame{};
    }

    // Second third: the refraction clears, the slime sinks halfway in, the relief comes.
    d4 = 0;
    while (d4 < PART_DURATION && IsActive()) {
      advance();
      const float u = d4 / PART_DURATION;
      p.refractionLevel = mathf::Lerp(1.2f, rl, u);
      Node().SetPosition(Vec3::Lerp(partFill, (pos + partFill) / 2, CommonUtils::EaseSigmoid(u, 10, 0.5f)));
      SetPitch(gm->audioSlimeMove, mathf::Lerp(startPitch, aup, u * 0.5f));
      if (mat) mat->SetFloat("_BumpScale", mathf::Lerp(startNormalValue, nv * 0.7f, u));
      showProgress();
      co_await engine::NextFrame{};
    }
    if (mat) mat->SetFloat("_BumpScale", nv);
    p.refractionLevel = rl;

    // Last third: the base's own feel returns and the slime settles.
    d4 = 0;
    while (d4 < PART_DURATION && IsActive()) {
      advance();
      const float u = d4 / PART_DURATION;
      p.physicsSpeed = mathf::Lerp(1, std::max(ps, 0.38f), u);
      SetPitch(gm->audioSlimeMove, mathf::Lerp(startPitch, aup, u * 0.5f + 0.5f));
      p.tightnessFactor = mathf::Lerp(1, tf, u);
      if (mat) mat->SetFloat("_BumpScale", mathf::Lerp(nv * 0.7f, nv, u));
      Node().SetPosition(Vec3::Lerp((pos + partFill) / 2, pos, CommonUtils::EaseSigmoid(u, 10, 0.5f)));
      showProgress();
      co_await engine::NextFrame{};
    }

    while (IsActive() && StirSlider && !StirSlider->Finish()) co_await engine::NextFrame{};
  } catch (...) {
    failure = std::current_exception();
  }

  takeover.Restore();
  if (mat) mat->SetFloat("_BumpScale", nv);
  Node().SetPosition(pos);
  slime.DisableFingers();
  if (IsActive()) OpenStageAfter(State::ProtoStir);
  if (failure) std::rethrow_exception(failure);
}

engine::Rgba DataCreator::SwatchOf(const UIElementColor& option) const {
  if (!slimer) return option.buttonColor;
  engine::Rgba mean = slimer->Simulation().TintedTextureMean(option.buttonColor);
  const auto* renderer = Node().GetComponent<engine::MeshRenderer>();
  if (std::shared_ptr<engine::Material> mat = renderer ? renderer->sharedMaterial() : nullptr) {
    const engine::Rgba c = mat->GetColor("_Color");
    mean = {mean.r * c.r, mean.g * c.g, mean.b * c.b, 1};
  }
  return mean;
}

void DataCreator::ShowHonestSwatches() {
  // The tint is a shift of the base's own colours, not a colour to paint:
  // each swatch shows what it makes of this base.
  for (const auto& [record, button] : elementsToButtons)
    if (const auto* color = dynamic_cast<const UIElementColor*>(record); color && color->name != "ColorNone")
      button->ShowSwatch(SwatchOf(*color));
}

void DataCreator::OpenColorSelection() {
  SetState(State::ColorSelect);
  // The base's heading and bar are done: the colour card has its own heading.
  InitStirPanel(false, "");
  ShowHonestSwatches();
  ShowPart("CreateColorPanel", true);
  StartScroll();
}

// --- Colour --------------------------------------------------------------------------

void DataCreator::OnCreateColor(UIElementButton& button) {
  UIElementColor* color = button.Color();
  if (!color) return;
  if (color->name == "ColorNone") {
    PlaySound("SelectSound");
    InitStirPanel(false, "");
    StartTask(CreateColorNoneCR(), "CreateColorNoneCR");
    return;
  }
  if (button.isUnlocked() != 1) {
    OfferRewardVideo(button);
    return;
  }
  PlaySound("SelectSound");
  createColor = color->buttonColor;
  SetState(State::ColorStir);
  StartTask(CreateColorWithAnimation(createColor, StirDurationFactor * 2), "CreateColorWithAnimation");
}

engine::FrameTask DataCreator::CreateColorNoneCR() {
  ShowPart("CreateColorPanel", false);
  // The stage is skipped: the slime keeps the base's tint.
  if (slimer) createColor = slimer->Simulation().parameters.textureOverrideColor;
  OpenStageAfter(State::ColorStir);
  co_return;
}

engine::FrameTask DataCreator::CreateColorWithAnimation(engine::Rgba newColor, float duration) {
  GameManager* gm = slimer;
  if (!gm) co_return;
  Slime& slime = gm->Simulation();
  ParameterTakeover takeover = TakeOverParameters(
      {SlimeParameter::relativeMovementConstraint, SlimeParameter::physicsSpeed, SlimeParameter::isFixedDuringSwipe});
  const float ps = takeover.Saved().physicsSpeed;
  if (StirSlider) StirSlider->Set(0, false);
  StirHint(3);
  ShowPart("CreateColorPanel", false);

  auto* rend = Node().GetComponent<engine::MeshRenderer>();
  std::shared_ptr<engine::Material> colormat;
  std::exception_ptr failure;
  try {
    std::shared_ptr<engine::Material> mat = rend ? rend->sharedMaterial() : nullptr;
    std::shared_ptr<engine::Texture2D> tx = mat ? mat->MainTexture() : nullptr;
    if (!tx) throw engine::InvalidOperationError("The slime's material has no main texture to colour");
    // The new colour's pixels, kept for later: the slime shows its old
    // colour until the spot has spread.
    const std::vector<engine::Rgba> before = tx->GetPixels();
    slime.ChangeSlimeColor(newColor);
    const std::vector<engine::Rgba> pixelsAfter = tx->GetPixels();
    tx->SetPixels(before);
    tx->Apply();

    if (IsActive()) co_await engine::NextFrame{};

    if (rend->materials.size() >= 2) {
      engine::log::Warning("Expected material count is 1");
    } else {
      slime.parameters.relativeMovementConstraint = 0.06f;
      slime.parameters.isFixedDuringSwipe = false;
      slime.parameters.physicsSpeed = std::max(ps, 0.38f);

      const float MAX_ALPHA = 0.6f;
      std::shared_ptr<engine::Material> spot = engine::Resources::Load<engine::Material>("Materials/Spot");
      if (!spot) throw engine::FileNotFoundError("The spot material \"Materials/Spot\" is missing");
      colormat = std::make_shared<engine::Material>(*spot);
      const auto [h, s, v] = CommonUtils::GetColorHSV(newColor);
      colormat->SetColor(CommonUtils::HSVToRGB(h, s * 1.7f, (v - 0.2f) * 2));
      SpotOpacity(*colormat, 1);
      colormat->SetFloat("_Cutoff", 0.6f);
      colormat->SetInt("_ZWrite", 1);
      colormat->EnableKeyword("_ALPHATEST_ON");
      rend->materials.push_back(colormat);

      float d3 = 0;
      const float PART_DURATION = duration * 0.5f;
      const float softEdge = colormat->GetFloat("_EdgeSoftness");
      // The slime bumps where the spot lands, with a drip.
      slime.Kick(slime.CentreVertex(), Vec3{0, 0, 0.2f});
      if (gm->audioDrip) {
        const Vec3 at = Node().Position();
        CommonUtils::SetWorldPosVals(gm->audioDrip->Node(), at.x, at.y);
        gm->audioDrip->Play();
      }

      // The spot grows, 1 s of real time.
      while (d3 < 1 && IsActive()) {
        ScaleSpot(*colormat, mathf::Lerp(20, 4, std::pow(d3, 0.04f)));
        co_await engine::NextFrame{};
        d3 += engine::Time::Delta();
        if (CommonUtils::isEditorLeftShift()) d3 += 5;
      }

      // First half: the spot spreads, slowly even without a finger, and its edge sharpens.
      InitStirPanel(true, "TextColor");
      float total = 0;
      d3 = 0;
      while (d3 < PART_DURATION && IsActive()) {
        const float step = slime.IsFingerActive() ? engine::Time::Delta() : 0.05f * engine::Time::Delta();
        total += step;
        d3 += step;
        if (CommonUtils::isEditorLeftShift()) d3 += 5;
        const float u = d3 / PART_DURATION;
        ScaleSpot(*colormat, mathf::Lerp(4, 0.6f, CommonUtils::EaseSigmoid(u, 3, -1)));
        SpotOpacity(*colormat, mathf::Lerp(1, kSpreadOpacity, u));
        const float sharpened = mathf::Clamp01((d3 - 0.75f * PART_DURATION) / (0.25f * PART_DURATION));
        colormat->SetFloat("_Cutoff", mathf::Lerp(MAX_ALPHA, 0.95f, sharpened));
        colormat->SetFloat("_EdgeSoftness", mathf::Lerp(softEdge, std::min(softEdge, kSharpEdge), sharpened));
        if (StirSlider) StirSlider->Set(total / duration, true);
        co_await engine::NextFrame{};
      }

      // The slime takes the new colour under the spot.
      tx->SetPixels(pixelsAfter);
      tx->Apply();

      // Second half: the spot dissolves while the user stirs.
      d3 = 0;
      while (d3 < PART_DURATION && IsActive()) {
        if (slime.IsFingerActive()) {
          total += engine::Time::Delta();
          d3 += engine::Time::Delta();
        }
        if (CommonUtils::isEditorLeftShift()) d3 += 5;
        const float dissolved = CommonUtils::EaseSigmoid(d3 / PART_DURATION, 8, 0.3f);
        colormat->SetFloat("_Cutoff", mathf::Lerp(0.95f, 0, dissolved));
        SpotOpacity(*colormat, mathf::Lerp(kSpreadOpacity, 0, dissolved));
        if (StirSlider) StirSlider->Set(total / duration, true);
        co_await engine::NextFrame{};
      }
      rend->materials.pop_back();
      colormat = nullptr;

      while (IsActive() && StirSlider && !StirSlider->Finish()) co_await engine::NextFrame{};
    }
  } catch (...) {
    failure = std::current_exception();
  }

  // A stage that failed with the spot on takes it off too.
  if (colormat && rend && !rend->materials.empty() && rend->materials.back() == colormat) rend->materials.pop_back();
  takeover.Restore();
  InitStirPanel(false, "");
  if (IsActive()) OpenStageAfter(State::ColorStir);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace slimetoy
