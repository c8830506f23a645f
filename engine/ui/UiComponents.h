// Scene-file factories of the interface components, registered with the
// ComponentRegistry by RegisterUiComponents (every component also takes
// "enabled" and "order").
// Settings (all optional; JSON):
//   RectTransform  "anchor": preset ("center", "stretch", "top", "bottom",
//                  "left", "right", "top-left", "top-right", "bottom-left",
//                  "bottom-right", "top-stretch", "middle-stretch",
//                  "bottom-stretch", "left-stretch", "center-stretch",
//                  "right-stretch"; sets anchors and pivot), "anchorMin",
//                  "anchorMax", "pivot", "position" (anchoredPosition),
//                  "size" (sizeDelta), "offsetMin", "offsetMax" ([x, y])
//   Canvas         "referenceWidth", "scaleWith" ("ShorterSide", "Width"), "sortingOrder"
//   CanvasGroup    "alpha", "interactable", "blocksRaycasts", "ignoreParentGroups"
//   EventSystem    "pixelDragThreshold"
//   Graphic        "color", "raycastTarget" (an invisible hit area)
//   Image          + "sprite" (asset path, or {"texture", "border": [l, b, r, t],
//                  "pixelsPerUnit"}), "texture", "imageType" ("Simple", "Sliced"),
//                  "preserveAspect", "cornerRadius", "borderWidth", "gradientTop"
//   RawImage       + "texture", "uvRect" ([x, y, w, h]), "cornerRadius"
//   Text           + "text", "fontSize", "bold", "alignment" ("UpperLeft" ..
//                  "LowerRight"), "wrap" ("Wrap", "Overflow"),
//                  "verticalOverflow" ("Truncate", "Overflow"), "lineSpacing"
//   selectables    "interactable", "transition" ("None", "ColorTint"),
//                  "targetGraphic" (node path), "disabledAlpha", "colors":
//                  {"normal", "highlighted", "pressed", "selected", "disabled",
//                  "multiplier", "fadeDuration"}
//   Button         + "onClick": handler name or list of names
//   Toggle         + "isOn", "graphic", "offGraphic", "group" (node paths), "onValueChanged"
//   ToggleGroup    "allowSwitchOff"
//   Slider         + "minValue", "maxValue", "wholeNumbers", "value", "direction"
//                  ("LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"),
//                  "fillRect", "handleRect", "onValueChanged"
//   InputField     + "text", "textComponent", "placeholder", "characterLimit",
//                  "counter", "counterFrom", "limitColor", "readOnly", "caretColor",
//                  "caretBlinkRate", "onValueChanged", "onEndEdit", "onPasteRefused"
//   ScrollView     "content", "viewport", "horizontal", "vertical", "movementType"
//                  ("Unrestricted", "Elastic", "Clamped"), "elasticity", "inertia",
//                  "decelerationRate", "scrollSensitivity", "onValueChanged"
//   RectMask       -
//   HorizontalLayoutGroup, VerticalLayoutGroup  "padding" (number, [l, r, t, b]
//                  or {"left", "right", "top", "bottom"}), "spacing",
//                  "childAlignment", "childControlWidth", "childControlHeight",
//                  "childForceExpandWidth", "childForceExpandHeight"
//   LayoutElement  "ignoreLayout", "minWidth", "minHeight", "preferredWidth",
//                  "preferredHeight", "flexibleWidth", "flexibleHeight"
//   ContentSizeFitter  "horizontalFit", "verticalFit" ("Unconstrained", "MinSize", "PreferredSize")
//   Shadow         "effectColor", "effectDistance", "softness", "spread", "useGraphicAlpha"
//   Outline        "effectColor", "effectDistance", "useGraphicAlpha"
//   SafeAreaFitter "fitLeft", "fitRight", "fitTop", "fitBottom"
//   Animator       "clips" (Animator::ClipsFromJson), "play" (clip from the
//                  first frame), "speed"
//   ScreenTransition  "seconds", "slide" ([x, y]), "onActivation" (fade in on
//                  each activation, the picture faded out on deactivation)
// Colours are [r, g, b], [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA".
// Node paths are relative to the component's node ("" itself, "../X" a sibling).
#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class ComponentRegistry;
}

namespace engine::ui {

struct Sprite;

void RegisterUiComponents(ComponentRegistry& registry);

// A sprite setting as Image's "sprite" takes it, for other components that
// take sprites: an asset path, or {"texture", "border", "pixelsPerUnit"}.
// Null (with a warning) when the texture is missing; FormatError for a value
// of another kind.
std::shared_ptr<const Sprite> SpriteFromSetting(const nlohmann::json& value);

}  // namespace engine::ui
