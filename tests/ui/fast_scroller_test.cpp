// The virtual scroller on real scene nodes: static rows stacked from the top
// margin, dynamic rows whose display objects exist only inside the viewport
// and are recycled while the content moves.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/NodeTemplate.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/FreedAddress.h"
#include "tests/support/TempDir.h"
#include "tests/ui/WidgetScene.h"
#include "ui/FastScroller.h"
#include "ui/TextScrollItem.h"
#include "util/CommonUtils.h"

using namespace engine;
using engine::ui::RectTransform;
using nlohmann::json;
using slimetoy::FastScroller;
using slimetoy::IScrollItem;
using slimetoy::MakeScrollValue;
using slimetoy::ScrollDataRef;
using slimetoy::ScrollValue;
using widgettest::WidgetScene;

namespace {

// A row display object that remembers what it was given.
class CountingRow : public CloneableComponent<CountingRow>, public IScrollItem {
 public:
  void SetData(const ScrollDataRef& d) override {
    ++calls;
    data = d;
  }
  int calls = 0;
  ScrollDataRef data;
};

json RowTemplate(float height, bool withRowComponent = true) {
  json comps = {{{"type", "RectTransform"}, {"anchor", "top-stretch"}, {"size", {0, height}}}};
  if (withRowComponent) comps.push_back({{"type", "CountingRow"}});
  return {{"name", "Row"}, {"components", comps}};
}

// A 300 x 400 scroll view whose content carries the scroller; the scroll view
// leaves the content where the test puts it.
json ListScene(const json& scrollerSettings) {
  json scroller = scrollerSettings;
  scroller["type"] = "FastScroller";
  return json::array(
      {{{"name", "List"},
        {"components",
         {{{"type", "RectTransform"}, {"anchor", "center"}, {"size", {300, 400}}},
          {{"type", "ScrollView"},
           {"content", "Viewport/Content"},
           {"viewport", "Viewport"},
           {"horizontal", false},
           {"movementType", "Unrestricted"},
           {"inertia", false}}}},
        {"children",
         {{{"name", "Viewport"},
           {"components", {{{"type", "RectTransform"}, {"anchor", "stretch"}}, {{"type", "RectMask"}}}},
           {"children",
            {{{"name", "Content"},
              {"components",
               {{{"type", "RectTransform"}, {"anchor", "top-stretch"}, {"size", {0, 0}}}, scroller}}}}}}}}}});
}

class ScrollerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::Reset();
    Time::Reset();
    ComponentRegistry::Instance().Register(
        "CountingRow", [](SceneNode& n, const json&) -> Component& { return n.AddComponent<CountingRow>(); });
  }
  void TearDown() override { Screen::Reset(); }

  void Make(const json& scrollerSettings = {{"scrollItemProto", RowTemplate(50)}}) {
    ui = std::make_unique<WidgetScene>(ListScene(scrollerSettings));
    scroller = &ui->Get<FastScroller>("Content");
    content = &ui->Get<RectTransform>("Content");
  }
  // Scrolls the content so the window's top is `a` units below the content's top.
  void ScrollTo(float a) {
    content->anchoredPosition.y = a;
    ui->Frame();
  }
  // The dynamic row k counted from the top (k = 0 was added first).
  const FastScroller::ItemInfo& FromTop(int k) const {
    return scroller->items()[scroller->items().size() - 1 - static_cast<size_t>(k)];
  }
  int TotalSetDataCalls() {
    int n = 0;
    for (SceneNode* c : scroller->Node().Children())
      if (auto* row = c->GetComponent<CountingRow>()) n += row->calls;
    return n;
  }
  // Every row in the window has a display object of its own, placed at its
  // top edge and showing its data; no row outside has one.
  void ExpectOnlyRowsInViewShown() {
    const FastScroller::Bounds b = scroller->GetBounds();
    std::set<const SceneNode*> objects;
    int inView = 0;
    for (const auto& row : scroller->items()) {
      ASSERT_EQ(row.displayItem != nullptr, row.IsInside(b))
          << "row at " << row.maxPos << " in [" << b.bottom << ", " << b.top << "]";
      if (!row.displayItem) continue;
      ++inView;
      objects.insert(row.displayNode);
      EXPECT_EQ(row.displayNode->GetComponent<RectTransform>()->anchoredPosition, (Vec2{0, row.maxPos}));
      EXPECT_EQ(row.displayNode->GetComponent<CountingRow>()->data, row.data);
    }
    EXPECT_EQ(static_cast<int>(objects.size()), inView) << "each shown row has its own object";
    EXPECT_EQ(scroller->minIndex() < 0 ? 0 : scroller->maxIndex() - scroller->minIndex() + 1, inView);
  }
  void AddRows(int n) {
    for (int i = 0; i < n; ++i) scroller->AddDynamicItem(MakeScrollValue(i));
  }

  std::unique_ptr<WidgetScene> ui;
  FastScroller* scroller = nullptr;
  RectTransform* content = nullptr;
};

TEST_F(ScrollerTest, StaticRowsStackBelowTheTopMarginAndTheFirstPassAddsTheBottomMargin) {
  Make();
  const float heights[] = {100, 120, 80};
  std::vector<SceneNode*> rows;
  for (float h : heights) {
    json t = RowTemplate(h, false);
    t["name"] = "Row" + std::to_string(static_cast<int>(h));
    rows.push_back(&scroller->AddStaticItem(*NodeTemplate::FromJson(t)));
  }
  const float tops[] = {-5, -105, -225};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->Parent(), &scroller->Node());
    EXPECT_EQ(rows[i]->GetComponent<RectTransform>()->anchoredPosition, (Vec2{0, tops[i]}));
  }
  EXPECT_EQ(rows[1]->Name(), "Row120 (Clone)");
  EXPECT_FLOAT_EQ(ui->RectOf("Content").height, 305) << "the bottom margin waits for the first pass";
  EXPECT_TRUE(scroller->items().empty()) << "static rows are not dynamic rows";
  ui->Frame();
  EXPECT_TRUE(scroller->isInited());
  EXPECT_FLOAT_EQ(ui->RectOf("Content").height, 310);
  EXPECT_FLOAT_EQ(ui->RectOf("Content").yMax(), ui->RectOf("Viewport").yMax()) << "grown downwards from the top";

  // Clear renames every child at once and frees it at the end of the frame;
  // with nothing added, the next pass leaves both margins.
  scroller->Clear();
  for (SceneNode* r : rows) EXPECT_TRUE(slimetoy::CommonUtils::IsDestroyed(r));
  ui->Frame();
  EXPECT_EQ(scroller->Node().ChildCount(), 0u);
  EXPECT_FLOAT_EQ(ui->RectOf("Content").height, 10);

  // Rows after a Clear start at the top margin again.
  SceneNode& again = scroller->AddStaticItem(*NodeTemplate::FromJson(RowTemplate(100, false)));
  EXPECT_EQ(again.GetComponent<RectTransform>()->anchoredPosition, (Vec2{0, -5}));
  ui->Frame();
  EXPECT_FLOAT_EQ(ui->RectOf("Content").height, 110);
}

TEST_F(ScrollerTest, OnlyRowsInTheWindowHaveDisplayObjectsAndScrollingRecyclesThem) {
  Make();
  AddRows(1000);
  EXPECT_FLOAT_EQ(scroller->minItemPos(), -50);
  EXPECT_FLOAT_EQ(scroller->maxItemPos(), 0);
  EXPECT_EQ(scroller->items().front().maxPos, -5) << "top-down until the first pass";
  ui->Frame();
  EXPECT_FLOAT_EQ(ui->RectOf("Content").height, 5 + 1000 * 50 + 5);
  EXPECT_EQ(scroller->items().front().maxPos, -5 - 999 * 50) << "ascending once prepared";

  // The window at the top shows the rows whose top lies above -400: 8 of them.
  ExpectOnlyRowsInViewShown();
  EXPECT_EQ(scroller->Node().ChildCount(), 8u);

  // A row whose top touches the window's bottom edge counts as visible.
  ScrollTo(5);
  EXPECT_FLOAT_EQ(FromTop(8).maxPos, scroller->GetBounds().bottom);
  EXPECT_NE(FromTop(8).displayItem, nullptr);
  ExpectOnlyRowsInViewShown();

  // One row further: the top row leaves, the next one enters on its object.
  ScrollTo(10);
  ASSERT_EQ(scroller->Node().ChildCount(), 9u);
  SceneNode* topObject = FromTop(0).displayNode;
  ASSERT_NE(topObject, nullptr);
  ScrollTo(60);
  ExpectOnlyRowsInViewShown();
  EXPECT_EQ(FromTop(0).displayItem, nullptr);
  EXPECT_EQ(FromTop(9).displayNode, topObject) << "the released object is reused";
  EXPECT_EQ(topObject->GetComponent<CountingRow>()->data->As<ScrollValue<int>>()->value, 9);
  EXPECT_EQ(scroller->Node().ChildCount(), 9u) << "no object was created or destroyed";
  EXPECT_EQ(scroller->freeDisplayRows(), 0u);

  // A long jump and back: still only the rows in view, and never more objects than a full window needs.
  for (float a : {20000.0f, 49610.0f, 333.0f, 0.0f}) {
    ScrollTo(a);
    ExpectOnlyRowsInViewShown();
  }
  EXPECT_LE(scroller->Node().ChildCount(), 10u);
}

// A waiting display object whose node was destroyed from outside is dropped,
// also when a new node has taken the freed node's address.
TEST_F(ScrollerTest, AFreedWaitingObjectIsNotTakenForANewNodeAtItsAddress) {
  Make();
  AddRows(20);
  ui->Frame();
  ScrollTo(5000);  // past the end: every object waits in the queue
  ASSERT_GT(scroller->freeDisplayRows(), 0u);
  ASSERT_EQ(scroller->freeDisplayRows(), scroller->Node().ChildCount());
  SceneNode* gone = scroller->Node().Child(0);
  ui->scene.Destroy(gone);
  ui->Frame();  // freed at the frame's end
  SceneNode* impostor = testsupport::NodeAtFreedAddress(ui->scene, gone, "Impostor");
  if (!impostor) GTEST_SKIP() << "the allocator never reused the freed node's address";

  ScrollTo(0);
  ExpectOnlyRowsInViewShown();
  for (const auto& row : scroller->items()) EXPECT_NE(row.displayNode, impostor);
  EXPECT_TRUE(impostor->Components().empty()) << "nothing was written into the new node";
}

TEST_F(ScrollerTest, APassWithoutMovementChangesNothingAndRefreshForcesOne) {
  Make();
  AddRows(1000);
  ScrollTo(130);
  const int calls = TotalSetDataCalls();
  const Vec3 last = scroller->lastPos();
  EXPECT_EQ(last, (Vec3{0, 130, 0}));
  ui->Frame(3);
  EXPECT_EQ(TotalSetDataCalls(), calls);
  EXPECT_EQ(scroller->lastPos(), last);

  const size_t objects = scroller->Node().ChildCount();
  const int shown = scroller->maxIndex() - scroller->minIndex() + 1;
  scroller->Refresh();
  EXPECT_EQ(TotalSetDataCalls(), calls + shown) << "every row in view is given again";
  EXPECT_EQ(scroller->Node().ChildCount(), objects) << "from the objects it had";
  ExpectOnlyRowsInViewShown();

  // Before any row exists Refresh has nothing to lay out.
  Make();
  scroller->Refresh();
  EXPECT_FALSE(scroller->isInited());
}

TEST_F(ScrollerTest, AWindowBetweenRowsOrPastTheLastShowsNoRowAndRaisesNothing) {
  Make();
  AddRows(3);
  scroller->AddStaticItem(*NodeTemplate::FromJson(RowTemplate(600, false)));  // taller than the window
  AddRows(3);
  LogCapture log;
  ui->Frame();
  ExpectOnlyRowsInViewShown();
  for (float a :
       {200.0f, 5000.0f, 760.0f, -3000.0f}) {  // inside the static row, past the end, the last rows, above the top
    ScrollTo(a);
    ExpectOnlyRowsInViewShown();
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  ScrollTo(200);
  EXPECT_EQ(scroller->minIndex(), -1);
  EXPECT_NO_THROW(scroller->Refresh());
}

TEST_F(ScrollerTest, RowsAddedAfterTheFirstPassKeepTheListInOrder) {
  Make();
  AddRows(10);
  ui->Frame();
  for (int i = 10; i < 20; ++i) scroller->AddDynamicItem(MakeScrollValue(i));
  EXPECT_FALSE(scroller->isInited());
  ui->Frame();
  EXPECT_FLOAT_EQ(ui->RectOf("Content").height, 5 + 20 * 50 + 5);
  for (size_t i = 1; i < scroller->items().size(); ++i)
    EXPECT_EQ(scroller->items()[i].minPos, scroller->items()[i - 1].maxPos) << "ascending and contiguous";
  EXPECT_EQ(FromTop(19).data->As<ScrollValue<int>>()->value, 19);
  EXPECT_FLOAT_EQ(FromTop(19).maxPos, -5 - 19 * 50);
  ScrollTo(700);
  ExpectOnlyRowsInViewShown();
}

TEST_F(ScrollerTest, ATallerViewportShowsTheRowsItUncovers) {
  Make();
  AddRows(100);
  ui->Frame();
  EXPECT_EQ(scroller->maxIndex() - scroller->minIndex() + 1, 8);
  ui->Get<RectTransform>("List").sizeDelta.y = 800;  // the window grew, the content did not move
  ui->Frame();
  EXPECT_EQ(scroller->maxIndex() - scroller->minIndex() + 1, 16);
  ExpectOnlyRowsInViewShown();
}

TEST_F(ScrollerTest, RowDataIsNeverNullAndRowsFindTheirDataByIdentity) {
  struct Case {
    ScrollDataRef data;
    float min, max;
    const char* error;
  };
  const Case cases[] = {
      {nullptr, -50, 0, "data cannot be null"},
      {MakeScrollValue(1), 0, -50, "miPos > maxPos"},
      {MakeScrollValue(1), -50, -50, nullptr},  // an empty row is allowed
  };
  for (const Case& c : cases) {
    if (c.error) {
      try {
        FastScroller::ItemInfo info(c.data, c.min, c.max);
        ADD_FAILURE() << "expected " << c.error;
      } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
    } else {
      EXPECT_NO_THROW(FastScroller::ItemInfo(c.data, c.min, c.max));
    }
  }

  Make();
  EXPECT_THROW(scroller->AddDynamicItem(nullptr), ArgumentError);
  auto a = MakeScrollValue(std::string("a"));
  auto b = MakeScrollValue(std::string("a"));  // equal value, another object
  scroller->AddDynamicItem(a);
  scroller->AddDynamicItem(b);
  EXPECT_EQ(scroller->GetItemPosition(b), (Vec2{0, -55}));
  EXPECT_EQ(scroller->GetItemPosition(a), (Vec2{0, -5}));
  EXPECT_EQ(scroller->GetItemPosition(MakeScrollValue(std::string("a"))), (Vec2{0, 0}));
  ui->Frame();
  EXPECT_EQ(scroller->GetItemPosition(a), (Vec2{0, -5})) << "the same after preparing";
}

TEST_F(ScrollerTest, TemplatesThatCannotServeAreRefusedOrLeaveRowsEmpty) {
  // A row template without a row component: the rows stay empty, nothing is created, one warning.
  Make({{"scrollItemProto", RowTemplate(50, false)}});
  LogCapture log;
  AddRows(50);
  ui->Frame();
  ScrollTo(120);
  EXPECT_EQ(scroller->Node().ChildCount(), 0u);
  EXPECT_GE(scroller->minIndex(), 0) << "the rows are in view, only without objects";
  EXPECT_EQ(log.Count(LogLevel::Warning, "has no IScrollItem component"), 1);

  // Without a row template only static rows can be added.
  Make(json::object());
  EXPECT_THROW(scroller->AddDynamicItem(MakeScrollValue(1)), InvalidOperationError);
  EXPECT_NO_THROW(scroller->AddStaticItem(*NodeTemplate::FromJson(RowTemplate(40, false))));
  NodeTemplate bare("Bare");
  EXPECT_THROW(scroller->AddStaticItem(bare), ArgumentError) << "a row without a rectangle has no height";
  // A scene node serves as a static row template too.
  SceneNode& copy = scroller->AddStaticItem(*scroller->Node().Child(0));
  EXPECT_EQ(copy.GetComponent<RectTransform>()->anchoredPosition, (Vec2{0, -45}));

  RectTransform probe;
  FastScroller::SetTransformAnchors(probe);
  EXPECT_EQ(probe.pivot, (Vec2{0.5f, 1}));
  EXPECT_EQ(probe.anchorMin, (Vec2{0, 1}));
  EXPECT_EQ(probe.anchorMax, (Vec2{1, 1}));
}

TEST_F(ScrollerTest, TheRowTemplateSettingNamesAnAssetTemplate) {
  Resources::Clear();
  Paths::SetAssetDir(testsupport::AssetDir());
  Make({{"scrollItemProto", "UI/ScrollerRow"}, {"marginMin", 8}, {"marginMax", 2}});
  ASSERT_NE(scroller->scrollItemProto, nullptr);
  EXPECT_EQ(scroller->scrollItemProto, Resources::Load<NodeTemplate>("UI/ScrollerRow"));
  scroller->AddDynamicItem(MakeScrollValue(std::string("Glitter")));
  scroller->AddDynamicItem(MakeScrollValue(42));  // not text: shows nothing
  ui->Frame();
  EXPECT_FLOAT_EQ(ui->RectOf("Content").height, 8 + 2 * 58 + 2);
  std::set<std::string> shown;
  for (SceneNode* c : scroller->Node().Children()) {
    const std::string& text = c->GetComponent<slimetoy::TextScrollItem>()->Shown();
    shown.insert(text);
    EXPECT_EQ(NodeRef::Resolve(*c, "Card/Label")->GetComponent<ui::Text>()->text, text) << "written into the copy";
  }
  EXPECT_EQ(shown, (std::set<std::string>{"Glitter", ""}));

  LogCapture log;
  Make({{"scrollItemProto", "UI/NoSuchRow"}});
  EXPECT_EQ(scroller->scrollItemProto, nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "UI/NoSuchRow"));
  Resources::Clear();
  Paths::SetAssetDir("");
}

}  // namespace
