// GalleryBar on its own: which toggles a group turns on (by a substring of
// their node names), the on and off looks with the bar's default colours, and
// no change event when a toggle already has the state it is given.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneNode.h"
#include "engine/platform/EngineComponents.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "gallery/GalleryBar.h"
#include "gallery/GalleryComponents.h"

namespace {

using Group = slimetoy::UIGallery::Group;
using nlohmann::json;

// Describes one tab as scene JSON: a toggle that starts off, with the "Checkmark" and "Label"
// children that Mark and LabelColor look up by name.
json ToggleNode(const std::string& name) {
  return {{"name", name},
          {"components", {{{"type", "RectTransform"}}, {{"type", "Toggle"}, {"isOn", false}}}},
          {"children",
           {{{"name", "Checkmark"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}}}},
            {{"name", "Label"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Text"}}}}}}}};
}

// Loads a small canvas with a GalleryBar over four toggles and counts the change events of each.
struct Bar {
  Bar() {
    // The component types must be registered before Build meets their names in the JSON.
    engine::RegisterEngineComponents(engine::ComponentRegistry::Instance());
    slimetoy::RegisterGalleryComponents(engine::ComponentRegistry::Instance());
    const json doc = {
        {"nodes",
         {{{"name", "Canvas"},
           {"components", {{{"type", "Canvas"}}}},
           {"children",
            {{{"name", "TabBar"},
              {"components", {{{"type", "RectTransform"}}, {{"type", "GalleryBar"}, {"onSprite", "UIImages/UI/TabOn"}}}},
              {"children",
               {ToggleNode("Default"), ToggleNode("User"), ToggleNode("DefaultOrUser"), ToggleNode("Other")}}}}}}}}};
    // Holds back creation until the whole tree exists, so the bar is not created before its
    // toggles are there.
    scene.BeginLoad();
    engine::SceneLoader::Build(scene, doc);
    scene.EndLoad();
    for (const char* name : {"Default", "User", "DefaultOrUser", "Other"}) {
      engine::ui::Toggle* t = scene.FindNode(name)->GetComponent<engine::ui::Toggle>();
      // Attached after loading, so the counts hold only what the test's own ChangeGroup calls
      // cause. The captured name points to a string literal and stays valid after the loop.
      t->onValueChanged.AddListener([this, name](bool) { ++events[name]; });
    }
  }
  // The name must be one of the four toggles: a failed lookup is not checked for.
  engine::ui::Toggle& Toggle(const char* name) { return *scene.FindNode(name)->GetComponent<engine::ui::Toggle>(); }
  engine::ui::Image& Mark(const char* name) {
    return *scene.FindNode(name)->Find("Checkmark")->GetComponent<engine::ui::Image>();
  }
  engine::Rgba LabelColor(const char* name) {
    return scene.FindNode(name)->Find("Label")->GetComponent<engine::ui::Text>()->color;
  }
  engine::Scene scene{"GalleryBar"};
  std::map<std::string, int> events;
};

TEST(GalleryBar, AGroupTurnsOnTheTogglesNamedForItAndPaintsEveryToggle) {
  Bar bar;
  slimetoy::GalleryBar& gb = *slimetoy::GalleryBar::Instance();
  // Without a sprite here, comparing a checkmark with onSprite could not tell a painted toggle
  // from one with no sprite.
  ASSERT_NE(gb.onSprite, nullptr);
  // "User" is found in "User" and "DefaultOrUser", but not in "Default" or "Other".
  gb.ChangeGroup(Group::User);
  // Divided by 255 as floats, because the colours are compared for equality.
  const engine::Rgba white{1, 1, 1, 1}, grey{122 / 255.0f, 122 / 255.0f, 122 / 255.0f, 1},
      lightGrey{178 / 255.0f, 178 / 255.0f, 178 / 255.0f, 1};
  for (const char* on : {"User", "DefaultOrUser"}) {
    EXPECT_TRUE(bar.Toggle(on).isOn()) << on;
    EXPECT_EQ(bar.Mark(on).color, white) << on;
    EXPECT_EQ(bar.Mark(on).sprite, gb.onSprite) << on;
    EXPECT_EQ(bar.LabelColor(on), white) << on;
  }
  for (const char* off : {"Default", "Other"}) {
    EXPECT_FALSE(bar.Toggle(off).isOn()) << off;
    EXPECT_EQ(bar.Mark(off).color, grey) << off;
    EXPECT_EQ(bar.Mark(off).sprite, nullptr) << off << ": no off sprite set";
    EXPECT_EQ(bar.LabelColor(off), lightGrey) << off;
  }

  // "DefaultOrUser" matches this group as well, so it stays on through the switch and fires
  // nothing.
  gb.ChangeGroup(Group::Default);
  EXPECT_TRUE(bar.Toggle("Default").isOn());
  EXPECT_TRUE(bar.Toggle("DefaultOrUser").isOn()) << "its name holds both groups";
  EXPECT_FALSE(bar.Toggle("User").isOn());
  EXPECT_FALSE(bar.Toggle("Other").isOn()) << "its name holds neither";

  // Only real changes fire: User on then off, Default on, the others never.
  gb.ChangeGroup(Group::Default);
  // Off to on with the first call, on to off with the second; the third call repeats the group and
  // adds nothing.
  EXPECT_EQ(bar.events["User"], 2);
  EXPECT_EQ(bar.events["Default"], 1);
  // Turned on once by the first call and never off again.
  EXPECT_EQ(bar.events["DefaultOrUser"], 1);
  EXPECT_EQ(bar.events["Other"], 0);
}

}  // namespace
