// The main scene's contract: the order in which its components are created
// and the named nodes the components look up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "app/FingerPanel.h"
#include "app/Initialization.h"
#include "app/InitializationData.h"
#include "create/DataCreator.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "gallery/UIGallery.h"
#include "tests/app/GameSceneRun.h"
#include "ui/FastScroller.h"

namespace {

using apptest::GameSceneRun;
using slimetoy::CommonUtils;

using MainScene = GameSceneRun;

// Index in the scene's call order (the order of the creation steps) of the
// first component of type T; -1 when there is none.
template <class T>
int FirstOf(engine::Scene& scene) {
  const std::vector<engine::Component*>& order = scene.CallOrder();
  for (size_t i = 0; i < order.size(); ++i)
    if (dynamic_cast<T*>(order[i])) return static_cast<int>(i);
  return -1;
}

TEST_F(MainScene, ComponentsAreCreatedInTheShellsOrder) {
  engine::Scene& scene = Slime().GetScene();
  const int order[] = {FirstOf<slimetoy::Initialization>(scene), FirstOf<slimetoy::InitializationData>(scene),
                       FirstOf<slimetoy::GameManager>(scene),    FirstOf<slimetoy::UIGallery>(scene),
                       FirstOf<slimetoy::DataCreator>(scene),    FirstOf<slimetoy::FingerPanel>(scene),
                       FirstOf<slimetoy::AdManager>(scene)};
  EXPECT_GE(order[0], 0);
  for (size_t i = 1; i < std::size(order); ++i) EXPECT_GT(order[i], order[i - 1]) << "component " << i;
  // Each creation step found what the earlier ones made.
  EXPECT_EQ(slimetoy::UIGallery::Instance()->slimer, &Slime());
  EXPECT_EQ(slimetoy::DataCreator::Instance()->slimer, &Slime());
  EXPECT_TRUE(slimetoy::UIGallery::Instance()->nameToSlimeDict.contains("Slime1"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(MainScene, EveryNodeTheComponentsLookUpIsThere) {
  Frames(1);
  const std::vector<std::string> canvasNodes = {
      // the shell
      "MainMenu", "GalleryButton", "CreateButton", "PopUpDialog", "AlertPanel", "DeletePanel", "DeleteImage",
      "YesButton", "NoButton", "BusyPanel", "DeveloperPanel", "FilenameInput", "FingerPanel", "FingerTarget",
      "FingerPointer",
      // the gallery
      "SelectionPanel", "GridContainer", "UIGrid", "Default", "User",
      // the workshop
      "CreatePanel", "CreateLabelPanel", "ProgressSlider", "ProgessBarPanel", "Headers", "TextProto", "TextColor",
      "TextChildren", "CreateProtoPanel", "CreateColorPanel", "CreateChildrenPanel", "CreateChildrenColorPanel",
      "CreateChildrenText", "CreateLabelOkButton", "CreateLabelSkipButton", "LabelInput", "DisplayText",
      "CreateDonePanel", "CreateDoneButton", "SlimeImage", "DoneSlimeImage", "PopUps", "CancelPanel", "EmptyPanel",
      "PreviewChilds", "Preview", "ChildColorScollRect", "TitleChoose", "TitleNoChoose", "CreateProtoButtonBase",
      "CreateProtoColorButtonBase", "CreateDecoButtonBase", "CreateDecoColorButtonBase"};
  for (const std::string& name : canvasNodes) EXPECT_NE(CommonUtils::FindInCanvas(name), nullptr) << name;
  engine::SceneNode* createPanel = CommonUtils::FindInCanvas("CreatePanel");
  for (const char* name : {"SelectionPanel", "InnerPanel", "UIGrid"})
    EXPECT_NE(CommonUtils::FindDeepChild(createPanel, name), nullptr) << name;
  // The canvas search finds the gallery's selection panel before the workshop's.
  EXPECT_EQ(CommonUtils::FindInCanvas("SelectionPanel"), slimetoy::UIGallery::Instance()->selectionPanel);
  EXPECT_NE(CommonUtils::FindInCanvas("SelectionPanel"), CommonUtils::FindDeepChild(createPanel, "SelectionPanel"));
  EXPECT_NE(CommonUtils::DeepChild<slimetoy::FastScroller>(CommonUtils::FindInCanvas("GridContainer"), "UIGrid"),
            nullptr);
  EXPECT_NE(CommonUtils::DeepChild<engine::ui::RawImage>(Slime().DeletePanel, "DeleteImage"), nullptr);
  for (const char* name : {"MainCamera", "IconCamera", "CreateBowl", "CreateSlime", "PointLight", "DirectionalLight",
                           "ChildLight", "Childrens", "ChildAudio", "FingerSound"})
    EXPECT_NE(Slime().GetScene().FindNode(name, true), nullptr) << name;
  // Hidden at start: the dialogs, the delete confirmation, the busy panel,
  // the gallery, the workshop and (without --authoring) the developer panel.
  for (const char* name : {"AlertPanel", "DeletePanel", "BusyPanel", "SelectionPanel", "CreatePanel", "DeveloperPanel"})
    EXPECT_FALSE(CommonUtils::FindInCanvas(name)->ActiveInHierarchy()) << name;
}

}  // namespace

namespace {

TEST_F(MainScene, TheFirstRunIsRecordedOnceAsAPackedUtcTime) {
  slimetoy::GameManager& gm = GameSceneRun::Slime();
  EXPECT_TRUE(gm.IsFirstRun());
  const std::string stored = engine::Prefs::GetString("FirstRunTime");
  // Ticks since the year 1 with the UTC kind in bit 62.
  EXPECT_EQ(std::stoll(stored) >> 62, 1);
  const engine::DateTime now = engine::DateTime::UtcNow();
  EXPECT_LE(now.Ticks() - gm.firstRunTime.Ticks(), 60 * engine::DateTime::kTicksPerSecond);
  EXPECT_EQ(gm.firstRunTime.Kind(), engine::DateTimeKind::Utc);
  engine::Prefs::Save();  // as the program's shut-down does
  Load();                 // a later start keeps the first one's moment
  EXPECT_FALSE(GameSceneRun::Slime().IsFirstRun());
  EXPECT_EQ(engine::Prefs::GetString("FirstRunTime"), stored);
}

class DamagedFirstRun : public GameSceneRun {
 protected:
  void BeforeLoad() override { engine::Prefs::SetString("FirstRunTime", "last tuesday"); }
};

TEST_F(DamagedFirstRun, AnUnreadableFirstRunTimeIsLoggedAndNowIsUsedWithoutRewritingIt) {
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Invalid firstRunTime"), 1);
  EXPECT_FALSE(GameSceneRun::Slime().IsFirstRun());
  EXPECT_LE(engine::DateTime::UtcNow().Ticks() - GameSceneRun::Slime().firstRunTime.Ticks(),
            60 * engine::DateTime::kTicksPerSecond);
  EXPECT_EQ(engine::Prefs::GetString("FirstRunTime"), "last tuesday");
}

}  // namespace
