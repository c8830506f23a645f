/*
 * Turns the JSON settings of a scene file into configured interface components.
 * RegisterUiComponents gives the registry one factory per type name; each factory adds its
 * component to the node and then copies settings over it through the small readers above. Most
 * settings pass the component's current value as the fallback, so a key left out keeps the
 * default. Malformed values such as unknown enum names or bad colours throw FormatError, while a
 * texture that cannot be found only logs a warning. Sizes and spacings may be names, which are
 * looked up in the current theme.
 */
#include "engine/ui/UiComponents.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Errors.h"
#include "engine/core/JsonValues.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneNode.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Effects.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeAreaFitter.h"
#include "engine/ui/ScreenTransition.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/ShowcaseDemo.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Theme.h"
#include "engine/ui/Toggle.h"

namespace engine::ui {
namespace {

using json::Json;

// Returns a pointer into j, valid only while j lives and is not changed, or null when the key is
// missing. A key whose value is JSON null still counts as present.
const Json* Member(const Json& j, const char* key) {
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

// Gives 0 to 15 for a hex digit in either case and -1 for any other character, which lets ToColor
// refuse a bad pair with one test.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a colour from a hex string, or hands any other JSON value to json::ToRgba. "#FF8000" gives
// red 255/255 = 1, green 128/255, about 0.502, blue 0, and alpha 1 because no fourth pair replaces
// the initial value.
Rgba ToColor(const Json& j, const char* what) {
  if (!j.is_string()) return json::ToRgba(j, what);
  std::string s = j.get<std::string>();
  // The leading "#" is optional; it is dropped so that the digit pairs start at index 0.
  if (!s.empty() && s[0] == '#') s.erase(0, 1);
  // Both lengths allowed are even, so the loop below can read s[i + 1] without leaving the string,
  // and i / 2 stays within the four channels.
  if (s.size() != 6 && s.size() != 8) throw FormatError(std::string(what) + ": expected \"#RRGGBB\" or \"#RRGGBBAA\"");
  float ch[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < s.size(); i += 2) {
    const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) throw FormatError(std::string(what) + ": \"" + j.get<std::string>() + "\" is not a colour");
    ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return {ch[0], ch[1], ch[2], ch[3]};
}

Rgba GetColor(const Json& j, const char* key, Rgba fallback) {
  const Json* m = Member(j, key);
  return m ? ToColor(*m, key) : fallback;
}

// A single name is accepted as a list of one. A missing key gives an empty list, and since callers
// assign the result, it replaces whatever the component held, unlike the settings that keep their
// default.
std::vector<std::string> Handlers(const Json& j, const char* key) {
  const Json* m = Member(j, key);
  if (!m) return {};
  if (m->is_string()) return {m->get<std::string>()};
  if (!m->is_array()) throw FormatError(std::string(key) + ": expected a handler name or a list of names");
  std::vector<std::string> out;
  for (const Json& e : *m) out.push_back(json::ToString(e, key));
  return out;
}

// Maps a name to the enum value with the same position in the list. The names must therefore
// follow the enum's order, with values counting up from 0; adding or moving an enumerator means
// changing the list too. N comes from the array itself, and a name not found is reported together
// with the accepted ones.
template <class E, size_t N>
E ToEnum(const Json& j, const char* what, const char* const (&names)[N]) {
  const std::string s = json::ToString(j, what);
  for (size_t i = 0; i < N; ++i)
    if (s == names[i]) return static_cast<E>(i);
  std::string list;
  for (size_t i = 0; i < N; ++i) list += (i ? ", " : "") + std::string(names[i]);
  throw FormatError(std::string(what) + ": unknown value \"" + s + "\" (one of " + list + ")");
}

// A missing key gives the fallback, but a key with an unknown name throws; a misspelt value is not
// quietly replaced by the default.
template <class E, size_t N>
E GetEnum(const Json& j, const char* key, E fallback, const char* const (&names)[N]) {
  const Json* m = Member(j, key);
  return m ? ToEnum<E>(*m, key, names) : fallback;
}

// Same order as TextAnchor, which ToEnum relies on: "MiddleCenter" is at index 4, as is
// TextAnchor::MiddleCenter. Used for both text alignment and the child alignment of layout groups.
constexpr const char* kAnchors[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                    "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};

// Stores only the path of the reference. Nothing is checked here against the scene's nodes, so a
// wrong path does not fail at this point.
template <class R>
void SetPath(R& ref, const Json& j, const char* key) {
  if (const Json* m = Member(j, key)) ref.SetPath(json::ToString(*m, key));
}

// Returns null after the warning, so a scene with a missing picture still loads; callers must
// accept a null texture.
std::shared_ptr<Texture2D> LoadTexture(const std::string& path) {
  auto t = Resources::Load<Texture2D>(path);
  if (!t) log::Warning("Missing texture asset: " + path);
  return t;
}

void ApplyGraphic(Graphic& g, const Json& j) {
  g.color = GetColor(j, "color", g.color);
  g.raycastTarget = json::GetBool(j, "raycastTarget", g.raycastTarget);
}

// Settings shared by the components that can be selected: Button, Toggle, Slider and InputField
// call this before reading their own keys.
void ApplySelectable(Selectable& s, const Json& j) {
  s.interactable = json::GetBool(j, "interactable", s.interactable);
  s.transition = GetEnum<Transition>(j, "transition", s.transition, {"None", "ColorTint"});
  s.disabledAlpha = json::GetFloat(j, "disabledAlpha", s.disabledAlpha);
  SetPath(s.targetGraphic, j, "targetGraphic");
  // The colours are read one by one into the existing block, so an object that has only "pressed"
  // leaves the other colours, the multiplier and the fade time as they were.
  if (const Json* c = Member(j, "colors")) {
    if (!c->is_object()) throw FormatError("colors: expected an object");
    ColorBlock& b = s.colors;
    b.normalColor = GetColor(*c, "normal", b.normalColor);
    b.highlightedColor = GetColor(*c, "highlighted", b.highlightedColor);
    b.pressedColor = GetColor(*c, "pressed", b.pressedColor);
    b.selectedColor = GetColor(*c, "selected", b.selectedColor);
    b.disabledColor = GetColor(*c, "disabled", b.disabledColor);
    b.colorMultiplier = json::GetFloat(*c, "multiplier", b.colorMultiplier);
    b.fadeDuration = json::GetFloat(*c, "fadeDuration", b.fadeDuration);
  }
}

// A named choice of anchors and pivot as fractions of a rectangle, with x from left to right and y
// from bottom to top. An axis where min and max differ is stretched with the parent.
struct Preset {
  const char* name;
  Vec2 min, max, pivot;
};
// In "top-stretch", x runs from 0 to 1 while y is 1 at both ends, so the node spans the parent's
// width and hangs from its top edge by a pivot at (0.5, 1).
constexpr Preset kPresets[] = {
    {"center", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}},   {"top", {.5f, 1}, {.5f, 1}, {.5f, 1}},
    {"bottom", {.5f, 0}, {.5f, 0}, {.5f, 0}},         {"left", {0, .5f}, {0, .5f}, {0, .5f}},
    {"right", {1, .5f}, {1, .5f}, {1, .5f}},          {"top-left", {0, 1}, {0, 1}, {0, 1}},
    {"top-right", {1, 1}, {1, 1}, {1, 1}},            {"bottom-left", {0, 0}, {0, 0}, {0, 0}},
    {"bottom-right", {1, 0}, {1, 0}, {1, 0}},         {"stretch", {0, 0}, {1, 1}, {.5f, .5f}},
    {"top-stretch", {0, 1}, {1, 1}, {.5f, 1}},        {"middle-stretch", {0, .5f}, {1, .5f}, {.5f, .5f}},
    {"bottom-stretch", {0, 0}, {1, 0}, {.5f, 0}},     {"left-stretch", {0, 0}, {0, 1}, {0, .5f}},
    {"center-stretch", {.5f, 0}, {.5f, 1}, {.5f, .5f}}, {"right-stretch", {1, 0}, {1, 1}, {1, .5f}},
};

// Applies the settings from general to specific: the preset first, then single anchors, pivot,
// position and size, and the edge offsets at the end. The order is what lets a scene name a preset
// and still change one part of it; moving the preset down would overwrite the explicit values.
void ApplyRect(RectTransform& rt, const Json& j) {
  if (const Json* a = Member(j, "anchor")) {
    const std::string name = json::ToString(*a, "anchor");
    const Preset* p = nullptr;
    for (const Preset& q : kPresets)
      if (name == q.name) p = &q;
    if (!p) throw FormatError("anchor: unknown preset \"" + name + "\"");
    rt.anchorMin = p->min;
    rt.anchorMax = p->max;
    rt.pivot = p->pivot;
    // Stretched axes fill the parent unless a size says otherwise.
    if (p->min.x != p->max.x) rt.sizeDelta.x = 0;
    if (p->min.y != p->max.y) rt.sizeDelta.y = 0;
  }
  // The fallback is the value just set by the preset, or the component's own when no preset was
  // named.
  rt.anchorMin = json::GetVec2(j, "anchorMin", rt.anchorMin);
  rt.anchorMax = json::GetVec2(j, "anchorMax", rt.anchorMax);
  rt.pivot = json::GetVec2(j, "pivot", rt.pivot);
  rt.anchoredPosition = json::GetVec2(j, "position", rt.anchoredPosition);
  rt.sizeDelta = json::GetVec2(j, "size", rt.sizeDelta);
  // Set only when the key exists; without that test a missing key would force the offset to the
  // empty default instead of leaving the rectangle as position and size made it.
  if (j.contains("offsetMin")) rt.SetOffsetMin(json::GetVec2(j, "offsetMin", {}));
  if (j.contains("offsetMax")) rt.SetOffsetMax(json::GetVec2(j, "offsetMax", {}));
}

// Paddings and spacings are numbers or steps of the theme's spacing scale ("m").
Padding ToPadding(const Json& j) {
  if (j.is_number() || j.is_string()) {
    const float p = ThemeValue(j, "padding", true);
    // One number or name serves all four sides.
    return {p, p, p, p};
  }
  if (j.is_array()) {
    // The order here is left, right, top, bottom, which differs from the left, bottom, right, top
    // of a sprite's border.
    if (j.size() != 4) throw FormatError("padding: expected [left, right, top, bottom]");
    return {ThemeValue(j[0], "padding", true), ThemeValue(j[1], "padding", true), ThemeValue(j[2], "padding", true),
            ThemeValue(j[3], "padding", true)};
  }
  if (!j.is_object()) throw FormatError("padding: expected a number, a spacing name, a list or an object");
  // A side left out of the object is 0, not the group's earlier padding: {"left": 8} gives 8, 0,
  // 0, 0.
  auto side = [&](const char* key) { return j.contains(key) ? ThemeValue(j[key], key, true) : 0.0f; };
  return {side("left"), side("right"), side("top"), side("bottom")};
}

// Shared by the horizontal and vertical groups. Padding and spacing are tested for presence first
// because their readers take no fallback.
void ApplyGroup(LayoutGroup& g, const Json& j) {
  if (const Json* p = Member(j, "padding")) g.padding = ToPadding(*p);
  if (const Json* sp = Member(j, "spacing")) g.spacing = ThemeValue(*sp, "spacing", true);
  g.childAlignment = GetEnum<TextAnchor>(j, "childAlignment", g.childAlignment, kAnchors);
  g.childControlWidth = json::GetBool(j, "childControlWidth", g.childControlWidth);
  g.childControlHeight = json::GetBool(j, "childControlHeight", g.childControlHeight);
  g.childForceExpandWidth = json::GetBool(j, "childForceExpandWidth", g.childForceExpandWidth);
  g.childForceExpandHeight = json::GetBool(j, "childForceExpandHeight", g.childForceExpandHeight);
}

}  // namespace

// Makes a sprite from a plain texture path or from an object with border and scale. A texture that
// cannot be loaded gives a null sprite, in which case the border is not even examined; any other
// JSON kind throws.
std::shared_ptr<const Sprite> SpriteFromSetting(const Json& j) {
  if (j.is_string()) {
    auto t = LoadTexture(j.get<std::string>());
    return t ? Sprite::FromTexture(std::move(t)) : nullptr;
  }
  if (!j.is_object()) throw FormatError("sprite: expected a texture path or {\"texture\": ..., \"border\": ...}");
  auto t = LoadTexture(json::GetString(j, "texture", ""));
  if (!t) return nullptr;
  SpriteBorder b;
  if (const Json* m = Member(j, "border")) {
    if (!m->is_array() || m->size() != 4) throw FormatError("border: expected [left, bottom, right, top]");
    b = {json::ToFloat((*m)[0], "border"), json::ToFloat((*m)[1], "border"), json::ToFloat((*m)[2], "border"),
         json::ToFloat((*m)[3], "border")};
  }
  auto s = Sprite::FromTexture(std::move(t), b);
  // Set while the sprite is still held as non-const here; callers receive it as const and cannot
  // change it.
  s->pixelsPerUnit = json::GetFloat(j, "pixelsPerUnit", 1);
  return s;
}

// Registers the factories by the type names scene files use. The lambdas capture nothing, and each
// returns the component it added. Inside a factory the order of the lines can matter, because some
// values go through setters that may depend on settings made before them. To add a setting, read
// it with the member's current value as fallback so that existing scenes keep their behaviour.
void RegisterUiComponents(ComponentRegistry& r) {
  r.Register("RectTransform", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<RectTransform>(n, j);
    ApplyRect(c, j);
    return c;
  });
  r.Register("Canvas", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<Canvas>(n, j);
    c.referenceWidth = json::GetFloat(j, "referenceWidth", c.referenceWidth);
    // The names must stay in the order of the enum's values; this holds for each list of names
    // written inline in the factories below.
    c.scaleWith = GetEnum<CanvasScaleWith>(j, "scaleWith", c.scaleWith, {"ShorterSide", "Width"});
    c.sortingOrder = json::GetInt(j, "sortingOrder", c.sortingOrder);
    return c;
  });
  r.Register("CanvasGroup", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<CanvasGroup>(n, j);
    c.alpha = json::GetFloat(j, "alpha", c.alpha);
    c.interactable = json::GetBool(j, "interactable", c.interactable);
    c.blocksRaycasts = json::GetBool(j, "blocksRaycasts", c.blocksRaycasts);
    c.ignoreParentGroups = json::GetBool(j, "ignoreParentGroups", c.ignoreParentGroups);
    return c;
  });
  r.Register("EventSystem", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<EventSystem>(n, j);
    c.pixelDragThreshold = json::GetFloat(j, "pixelDragThreshold", c.pixelDragThreshold);
    return c;
  });
  r.Register("Graphic", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<Graphic>(n, j);
    ApplyGraphic(c, j);
    return c;
  });
  r.Register("Image", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<Image>(n, j);
    ApplyGraphic(c, j);
    if (const Json* s = Member(j, "sprite")) c.sprite = SpriteFromSetting(*s);
    // Read after "sprite", so when a scene gives both, the texture is applied on top of the
    // sprite. A missing asset passes null to SetTexture.
    if (const Json* t = Member(j, "texture")) c.SetTexture(LoadTexture(json::ToString(*t, "texture")));
    c.type = GetEnum<ImageType>(j, "imageType", c.type, {"Simple", "Sliced"});
    c.preserveAspect = json::GetBool(j, "preserveAspect", c.preserveAspect);
    c.cornerRadius = json::GetFloat(j, "cornerRadius", c.cornerRadius);
    c.borderWidth = json::GetFloat(j, "borderWidth", c.borderWidth);
    if (const Json* g = Member(j, "gradientTop")) c.gradientTop = ToColor(*g, "gradientTop");
    return c;
  });
  r.Register("RawImage", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<RawImage>(n, j);
    ApplyGraphic(c, j);
    if (const Json* t = Member(j, "texture")) c.texture = LoadTexture(json::ToString(*t, "texture"));
    if (const Json* u = Member(j, "uvRect")) {
      // All four numbers are required; a shorter list is refused here, before the elements are
      // read by index.
      if (!u->is_array() || u->size() != 4) throw FormatError("uvRect: expected [x, y, width, height]");
      c.uvRect = {json::ToFloat((*u)[0], "uvRect"), json::ToFloat((*u)[1], "uvRect"), json::ToFloat((*u)[2], "uvRect"),
                  json::ToFloat((*u)[3], "uvRect")};
    }
    c.cornerRadius = json::GetFloat(j, "cornerRadius", c.cornerRadius);
    return c;
  });
  r.Register("Text", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<Text>(n, j);
    ApplyGraphic(c, j);
    c.text = json::GetString(j, "text", c.text);
    // The false selects the theme's type sizes and not its spacing steps, so "fontSize": "title"
    // is looked up among the sizes.
    if (const Json* size = Member(j, "fontSize")) c.fontSize = ThemeValue(*size, "fontSize", false);
    c.bold = json::GetBool(j, "bold", c.bold);
    // The key "font" fills `face`, a name in the theme, and not the `font` pointer, which scene
    // settings leave alone.
    c.face = json::GetString(j, "font", c.face);
    if (!c.face.empty()) Theme::Current().Face(c.face);  // an unknown face fails the load, not every frame
    c.alignment = GetEnum<TextAnchor>(j, "alignment", c.alignment, kAnchors);
    c.horizontalOverflow = GetEnum<HorizontalWrapMode>(j, "wrap", c.horizontalOverflow, {"Wrap", "Overflow"});
    c.verticalOverflow = GetEnum<VerticalWrapMode>(j, "verticalOverflow", c.verticalOverflow, {"Truncate", "Overflow"});
    c.lineSpacing = json::GetFloat(j, "lineSpacing", c.lineSpacing);
    return c;
  });
  r.Register("Button", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<Button>(n, j);
    ApplySelectable(c, j);
    c.onClickHandlers = Handlers(j, "onClick");
    c.pressScale = json::GetFloat(j, "pressScale", c.pressScale);
    return c;
  });
  r.Register("Toggle", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<Toggle>(n, j);
    ApplySelectable(c, j);
    SetPath(c.graphic, j, "graphic");
    SetPath(c.offGraphic, j, "offGraphic");
    // The group path goes in before the state, so the toggle already has its group reference when
    // isOn is set.
    if (const Json* g = Member(j, "group")) c.SetGroupPath(json::ToString(*g, "group"));
    // Uses the setter without notification, and the handlers are filled in only afterwards, so the
    // initial state from the file is not announced as a change.
    c.SetIsOnWithoutNotify(json::GetBool(j, "isOn", c.isOn()));
    c.onValueChangedHandlers = Handlers(j, "onValueChanged");
    return c;
  });
  r.Register("ToggleGroup", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<ToggleGroup>(n, j);
    c.allowSwitchOff = json::GetBool(j, "allowSwitchOff", c.allowSwitchOff);
    return c;
  });
  r.Register("Slider", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<Slider>(n, j);
    ApplySelectable(c, j);
    // Limits and whole numbers come before the value, so the value meets the final range. Set
    // earlier, a value of 50 for a slider going to 100 would meet the default limits instead. When
    // "value" is missing, c.Value() is read after the limits have been set.
    c.SetMinValue(json::GetFloat(j, "minValue", c.MinValue()));
    c.SetMaxValue(json::GetFloat(j, "maxValue", c.MaxValue()));
    c.SetWholeNumbers(json::GetBool(j, "wholeNumbers", c.WholeNumbers()));
    c.SetValueWithoutNotify(json::GetFloat(j, "value", c.Value()));
    c.direction = GetEnum<SliderDirection>(j, "direction", c.direction,
                                           {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"});
    SetPath(c.fillRect, j, "fillRect");
    SetPath(c.handleRect, j, "handleRect");
    c.onValueChangedHandlers = Handlers(j, "onValueChanged");
    return c;
  });
  r.Register("InputField", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<InputField>(n, j);
    ApplySelectable(c, j);
    SetPath(c.textComponent, j, "textComponent");
    SetPath(c.placeholder, j, "placeholder");
    // The character limit must be known before SetTextWithoutNotify below is given the initial
    // text.
    c.characterLimit = json::GetInt(j, "characterLimit", c.characterLimit);
    SetPath(c.counter, j, "counter");
    c.counterFrom = json::GetInt(j, "counterFrom", c.counterFrom);
    c.readOnly = json::GetBool(j, "readOnly", c.readOnly);
    c.caretColor = GetColor(j, "caretColor", c.caretColor);
    c.limitColor = GetColor(j, "limitColor", c.limitColor);
    c.selectionColor = GetColor(j, "selectionColor", c.selectionColor);
    c.onPasteRefusedHandlers = Handlers(j, "onPasteRefused");
    c.caretBlinkRate = json::GetFloat(j, "caretBlinkRate", c.caretBlinkRate);
    // The text goes in once the referenced components, limit and colours are set, and before the
    // change and end-edit handlers, so loading a scene does not act like typing.
    c.SetTextWithoutNotify(json::GetString(j, "text", c.text()));
    c.onValueChangedHandlers = Handlers(j, "onValueChanged");
    c.onEndEditHandlers = Handlers(j, "onEndEdit");
    return c;
  });
  r.Register("ScrollView", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<ScrollView>(n, j);
    SetPath(c.content, j, "content");
    SetPath(c.viewport, j, "viewport");
    c.horizontal = json::GetBool(j, "horizontal", c.horizontal);
    c.vertical = json::GetBool(j, "vertical", c.vertical);
    c.movementType = GetEnum<MovementType>(j, "movementType", c.movementType, {"Unrestricted", "Elastic", "Clamped"});
    c.elasticity = json::GetFloat(j, "elasticity", c.elasticity);
    c.inertia = json::GetBool(j, "inertia", c.inertia);
    c.decelerationRate = json::GetFloat(j, "decelerationRate", c.decelerationRate);
    c.scrollSensitivity = json::GetFloat(j, "scrollSensitivity", c.scrollSensitivity);
    c.onValueChangedHandlers = Handlers(j, "onValueChanged");
    return c;
  });
  // Reads no settings of its own beyond what AddConfigured does with j.
  r.Register("RectMask", [](SceneNode& n, const Json& j) -> Component& { return AddConfigured<RectMask>(n, j); });
  r.Register("ScreenTransition", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<ScreenTransition>(n, j);
    c.seconds = json::GetFloat(j, "seconds", c.seconds);
    c.slide = json::GetVec2(j, "slide", c.slide);
    c.onActivation = json::GetBool(j, "onActivation", c.onActivation);
    return c;
  });
  r.Register("HorizontalLayoutGroup", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<HorizontalLayoutGroup>(n, j);
    ApplyGroup(c, j);
    return c;
  });
  r.Register("VerticalLayoutGroup", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<VerticalLayoutGroup>(n, j);
    ApplyGroup(c, j);
    return c;
  });
  r.Register("LayoutElement", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<LayoutElement>(n, j);
    // The sizes are read as plain numbers, so the theme's spacing names that padding and spacing
    // accept do not work for them.
    c.ignoreLayout = json::GetBool(j, "ignoreLayout", c.ignoreLayout);
    c.minWidth = json::GetFloat(j, "minWidth", c.minWidth);
    c.minHeight = json::GetFloat(j, "minHeight", c.minHeight);
    c.preferredWidth = json::GetFloat(j, "preferredWidth", c.preferredWidth);
    c.preferredHeight = json::GetFloat(j, "preferredHeight", c.preferredHeight);
    c.flexibleWidth = json::GetFloat(j, "flexibleWidth", c.flexibleWidth);
    c.flexibleHeight = json::GetFloat(j, "flexibleHeight", c.flexibleHeight);
    return c;
  });
  r.Register("ContentSizeFitter", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<ContentSizeFitter>(n, j);
    // Each axis has its own mode, so a node can, for example, follow its content's preferred
    // height while its width stays unconstrained.
    c.horizontalFit = GetEnum<FitMode>(j, "horizontalFit", c.horizontalFit, {"Unconstrained", "MinSize", "PreferredSize"});
    c.verticalFit = GetEnum<FitMode>(j, "verticalFit", c.verticalFit, {"Unconstrained", "MinSize", "PreferredSize"});
    return c;
  });
  r.Register("Shadow", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<Shadow>(n, j);
    c.effectColor = GetColor(j, "effectColor", c.effectColor);
    c.effectDistance = json::GetVec2(j, "effectDistance", c.effectDistance);
    c.softness = json::GetFloat(j, "softness", c.softness);
    c.spread = json::GetFloat(j, "spread", c.spread);
    c.useGraphicAlpha = json::GetBool(j, "useGraphicAlpha", c.useGraphicAlpha);
    return c;
  });
  r.Register("Outline", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<Outline>(n, j);
    // Outline takes colour, distance and the alpha switch only; the softness and spread of Shadow
    // are not read for it.
    c.effectColor = GetColor(j, "effectColor", c.effectColor);
    c.effectDistance = json::GetVec2(j, "effectDistance", c.effectDistance);
    c.useGraphicAlpha = json::GetBool(j, "useGraphicAlpha", c.useGraphicAlpha);
    return c;
  });
  r.Register("Animator", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<Animator>(n, j);
    // The clips are replaced as a whole when the key is present; they are not merged with those
    // already there. "play" is stored as a name and not compared with the clips here.
    if (const Json* m = Member(j, "clips")) c.clips = Animator::ClipsFromJson(*m);
    c.playOnStart = json::GetString(j, "play", c.playOnStart);
    c.speed = json::GetFloat(j, "speed", c.speed);
    return c;
  });
  r.Register("ShowcaseDemo", [](SceneNode& n, const Json& j) -> Component& { return AddConfigured<ShowcaseDemo>(n, j); });
  r.Register("SafeAreaFitter", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<SafeAreaFitter>(n, j);
    // Each screen side is switched separately, and a side that is not mentioned keeps the
    // component's default.
    c.fitLeft = json::GetBool(j, "fitLeft", c.fitLeft);
    c.fitRight = json::GetBool(j, "fitRight", c.fitRight);
    c.fitTop = json::GetBool(j, "fitTop", c.fitTop);
    c.fitBottom = json::GetBool(j, "fitBottom", c.fitBottom);
    return c;
  });
}

}  // namespace engine::ui
