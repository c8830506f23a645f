/*
 * Connects type names in scene files to factories that build the matching widget components. Each
 * factory obtains its component from AddConfigured, copies the settings it knows from the JSON
 * object into public fields, and returns the component as its base type. A field's current value
 * serves as the fallback for its setting, so defaults stay in the component classes and are not
 * repeated here. Templates and node paths go through small helpers that leave the field alone when
 * the key is absent.
 */
#include "ui/WidgetComponents.h"

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonValues.h"
#include "engine/core/NodeTemplate.h"
#include "engine/core/SceneNode.h"
#include "ui/FastScroller.h"
#include "ui/HorizontalList.h"
#include "ui/LowerByTransformHeight.h"
#include "ui/ResizeBySafeAreaBottom.h"
#include "ui/ResizeBySafeAreaTop.h"
#include "ui/ResizeChildrenByHeight.h"
#include "ui/ScrollerShowcase.h"
#include "ui/TextScrollItem.h"

namespace slimetoy {
namespace {

using Json = nlohmann::json;
namespace json = engine::json;
using engine::AddConfigured;
using engine::Component;
using engine::SceneNode;

// A missing key gives null, which the callers read as "keep the template already there". The key
// is also passed on to FromSetting along with the value.
std::shared_ptr<engine::NodeTemplate> GetTemplate(const Json& j, const char* key) {
  auto it = j.find(key);
  return it == j.end() ? nullptr : engine::NodeTemplate::FromSetting(*it, key);
}

// Touches the reference only if the key exists. That matters for TextScrollItem, which tests IsSet
// and uses the Text on its own node when no path was given.
template <class R>
void SetPath(R& ref, const Json& j, const char* key) {
  if (auto it = j.find(key); it != j.end()) ref.SetPath(json::ToString(*it, key));
}

// Works for a component type with resizeTop and resizeBottom flags. T is fixed when the template
// is instantiated, so the lambda needs no captures and each type gets its own factory.
template <class T>
void RegisterSafeAreaFitter(engine::ComponentRegistry& r, const char* name) {
  r.Register(name, [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<T>(n, j);
    c.resizeTop = json::GetBool(j, "resizeTop", c.resizeTop);
    c.resizeBottom = json::GetBool(j, "resizeBottom", c.resizeBottom);
    return c;
  });
}

}  // namespace

void RegisterWidgetComponents(engine::ComponentRegistry& r) {
  // {"type": "FastScroller", "scrollItemProto": "UI/ScrollerRow" or {node}, "marginMin": 5, "marginMax": 5}
  r.Register("FastScroller", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<FastScroller>(n, j);
    // The template is moved in only when one was obtained; a plain assignment would replace an
    // existing prototype with null.
    if (auto t = GetTemplate(j, "scrollItemProto")) c.scrollItemProto = std::move(t);
    c.marginMin = json::GetFloat(j, "marginMin", c.marginMin);
    c.marginMax = json::GetFloat(j, "marginMax", c.marginMax);
    return c;
  });
  // {"type": "TextScrollItem", "text": "Label"}
  r.Register("TextScrollItem", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<TextScrollItem>(n, j);
    SetPath(c.text, j, "text");
    return c;
  });
  // {"type": "ResizeBySafeAreaTop", "resizeTop": true, "resizeBottom": true}
  RegisterSafeAreaFitter<ResizeBySafeAreaTop>(r, "ResizeBySafeAreaTop");
  // {"type": "ResizeBySafeAreaBottom", "resizeTop": true, "resizeBottom": true}
  RegisterSafeAreaFitter<ResizeBySafeAreaBottom>(r, "ResizeBySafeAreaBottom");
  // {"type": "LowerByTransformHeight", "StickToTopIfNoInfo": false}
  r.Register("LowerByTransformHeight", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<LowerByTransformHeight>(n, j);
    c.StickToTopIfNoInfo = json::GetBool(j, "StickToTopIfNoInfo", c.StickToTopIfNoInfo);
    return c;
  });
  // {"type": "ResizeChildrenByHeight", "maxSize": 0}
  r.Register("ResizeChildrenByHeight", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<ResizeChildrenByHeight>(n, j);
    c.maxSize = json::GetFloat(j, "maxSize", c.maxSize);
    return c;
  });
  // {"type": "HorizontalList", "maxWidth": 610, "spaceForTwo": -1, "fixListHandler": "FixChips"}
  r.Register("HorizontalList", [](SceneNode& n, const Json& j) -> Component& {
    auto& c = AddConfigured<HorizontalList>(n, j);
    c.maxWidth = json::GetFloat(j, "maxWidth", c.maxWidth);
    c.spaceForTwo = json::GetFloat(j, "spaceForTwo", c.spaceForTwo);
    // This is stored as plain text; nothing here checks that the name refers to a handler.
    c.fixListHandler = json::GetString(j, "fixListHandler", c.fixListHandler);
    return c;
  });
  // {"type": "ScrollerShowcase", "scroller": "List/Viewport/Content", "rows": 1000,
  //  "header": "UI/ScrollerHeader", "status": "Status", "chips": "Chips", "chipsShown": 3,
  //  "topBand": "TopBand", "bottomBand": "BottomBand"}
  r.Register("ScrollerShowcase", [](SceneNode& n, const Json& j) -> Component& {
    // The header is a template, like scrollItemProto above, while the scroller, status, chips and
    // band settings are paths to nodes. Setting a path here does not look the node up.
    auto& c = AddConfigured<ScrollerShowcase>(n, j);
    SetPath(c.scroller, j, "scroller");
    SetPath(c.status, j, "status");
    SetPath(c.chips, j, "chips");
    SetPath(c.topBand, j, "topBand");
    SetPath(c.bottomBand, j, "bottomBand");
    if (auto t = GetTemplate(j, "header")) c.header = std::move(t);
    c.rows = json::GetInt(j, "rows", c.rows);
    c.chipsShown = json::GetInt(j, "chipsShown", c.chipsShown);
    return c;
  });
}

}  // namespace slimetoy
