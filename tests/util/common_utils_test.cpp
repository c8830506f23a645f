/*
 * Checks the static helpers of CommonUtils: searches in a node tree, deferred destruction, canvas
 * lookup, packed dates, vectors, colours, layer masks and shuffling. The tree tests share one
 * small hierarchy with repeated names, so the results show the search order as well as the match.
 * The canvas tests go through global state, the active scene and CommonUtils::canvas, which their
 * fixture clears before and after each test. The shuffle tests that compare or count results seed
 * the global random generator first, so they repeat exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "tests/support/FreedAddress.h"
#include "util/CommonUtils.h"

using namespace engine;
using slimetoy::CommonUtils;

namespace {

// An empty component that tells nodes which have it from nodes which don't, for the typed forms of
// the searches.
struct Marker : Component {};

// root
//   a
//     a1 "X"   <- found first: a's subtree comes before the second child
//       a1x "X"
//   X          (second child)
//   b
class TreeTest : public ::testing::Test {
 protected:
  // Three nodes answer to "X": a1, its child a1x and the later sibling x2. The tags and markers
  // sit on different nodes, so a search by tag, by component and by name each give a different
  // list.
  TreeTest() {
    root = &scene.CreateNode("root");
    a = &root->CreateChild("a");
    a1 = &a->CreateChild("X");
    a1x = &a1->CreateChild("X");
    x2 = &root->CreateChild("X");
    b = &root->CreateChild("b");
    a->SetTag("Deco");
    x2->SetTag("Deco");
    a1->AddComponent<Marker>();
    b->AddComponent<Marker>();
    x2->SetActive(false);  // inactive nodes are still searched
  }
  Scene scene;
  SceneNode *root, *a, *a1, *a1x, *x2, *b;
};

TEST_F(TreeTest, FindDeepChildIsDepthFirstParentBeforeChildren) {
  EXPECT_EQ(CommonUtils::FindDeepChild(root, "X"), a1);
  // The starting node is itself a candidate, not just what lies below it.
  EXPECT_EQ(CommonUtils::FindDeepChild(*root, "root"), root);
  EXPECT_EQ(CommonUtils::DeepChild(*root, "b"), b);
  EXPECT_EQ(CommonUtils::FindDeepChild(a, "b"), nullptr);  // siblings are not searched
  EXPECT_EQ(CommonUtils::FindDeepChild(root, "x"), nullptr);
  EXPECT_EQ(CommonUtils::FindDeepChild(nullptr, "X"), nullptr);
  // The typed form finds the node by name first and then asks that node for the component. For "a"
  // the answer is null although a1 below it has a Marker.
  EXPECT_EQ(CommonUtils::DeepChild<Marker>(root, "X"), a1->GetComponent<Marker>());
  EXPECT_EQ(CommonUtils::DeepChild<Marker>(*root, "a"), nullptr);     // found, no component
  EXPECT_EQ(CommonUtils::DeepChild<Marker>(*root, "none"), nullptr);  // not found
}

TEST_F(TreeTest, EmptyNameFindsNothingEvenAnUnnamedNode) {
  SceneNode& unnamed = scene.CreateNode("");
  // The node's name equals the text searched for, so a plain comparison would match. The empty
  // text has to be turned away before the walk.
  EXPECT_EQ(CommonUtils::FindDeepChild(unnamed, ""), nullptr);
  EXPECT_TRUE(CommonUtils::FindDeepChildren(unnamed, "").empty());
  EXPECT_TRUE(CommonUtils::FindDeepChildrenWithTag(unnamed, "").empty());
}

TEST_F(TreeTest, FindDeepChildrenListsEveryMatchInSearchOrder) {
  EXPECT_EQ(CommonUtils::FindDeepChildren(root, "X"), (std::vector<SceneNode*>{a1, a1x, x2}));
  EXPECT_EQ(CommonUtils::FindDeepChildren(*a1, "X"), (std::vector<SceneNode*>{a1, a1x}));
  EXPECT_EQ(CommonUtils::FindDeepChildrenWithTag(root, "Deco"), (std::vector<SceneNode*>{a, x2}));
  // "*" matches whatever the tag is, so this lists the whole tree, inactive x2 included, in
  // walking order.
  EXPECT_EQ(CommonUtils::FindDeepChildrenWithTag(*root, "*"), (std::vector<SceneNode*>{root, a, a1, a1x, x2, b}));
  // With a component type and no name, the list holds components rather than nodes, and nodes
  // without one are left out.
  EXPECT_EQ(CommonUtils::FindDeepChildren<Marker>(root),
            (std::vector<Marker*>{a1->GetComponent<Marker>(), b->GetComponent<Marker>()}));
  EXPECT_TRUE(CommonUtils::FindDeepChildren<Marker>(nullptr).empty());
}

TEST_F(TreeTest, SafeDestroyMarksAtOnceAndFreesAtTheEndOfTheFrame) {
  // The reference follows the node's lifetime: it still resolves after SafeDestroy and turns null
  // once the node is freed.
  const NodeRef ref(a1);
  EXPECT_FALSE(CommonUtils::IsDestroyed(ref));
  CommonUtils::SafeDestroy(a1);
  EXPECT_EQ(ref.Get(), a1);
  // The suffix is added at once, which is why a search by the old name already skips this node
  // while it waits to be freed.
  EXPECT_EQ(a1->Name(), "X!Old");
  EXPECT_TRUE(CommonUtils::IsDestroyed(ref));
  EXPECT_EQ(CommonUtils::FindDeepChild(root, "X"), a1x);  // the renamed node no longer answers
  // Running a frame carries out the pending destruction. The child a1x goes with its parent, so x2
  // is the one "X" left in the list below.
  Time::BeginFrame(1.0f / 30);
  scene.Frame();
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_TRUE(CommonUtils::IsDestroyed(ref));
  EXPECT_TRUE(CommonUtils::IsDestroyed(nullptr));
  CommonUtils::SafeDestroy(ref);      // freed: ignored
  CommonUtils::SafeDestroy(nullptr);  // ignored
  EXPECT_EQ(CommonUtils::FindDeepChildren(root, "X"), (std::vector<SceneNode*>{x2}));
  // The "!Old" ending alone makes a node count as destroyed, even though nobody asked for b to be
  // freed.
  b->SetName("Bubble!Old");
  EXPECT_TRUE(CommonUtils::IsDestroyed(b));
}

TEST_F(TreeTest, AFreedNodeReadsAsDestroyedWhenANewNodeTakesItsAddress) {
  const NodeRef ref(b);
  SceneNode* old = b;
  // Destroyed through the scene instead of SafeDestroy, and flushed at once, so the memory is free
  // before the next node is created.
  scene.Destroy(b);
  scene.FlushDestroyed();
  // Gives a node that lies at the old address, or null if the allocator did not hand it out again.
  // In that case there is nothing to test, so the test is skipped rather than failed.
  SceneNode* again = testsupport::NodeAtFreedAddress(scene, old, "live");
  if (!again) GTEST_SKIP() << "the allocator never reused the freed address";
  EXPECT_TRUE(CommonUtils::IsDestroyed(ref));
  CommonUtils::SafeDestroy(ref);  // must not reach the new node
  EXPECT_EQ(again->Name(), "live");
  // A reference that compared addresses alone would have renamed this node and queued it for
  // destruction.
  EXPECT_FALSE(again->IsDestroyPending());
  EXPECT_FALSE(CommonUtils::IsDestroyed(again));
}

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneManager::Reset();
    // The canvas reference is static and outlives a test, so a value left over from an earlier one
    // would hide the error expected before init.
    CommonUtils::canvas = nullptr;
  }
  void TearDown() override {
    CommonUtils::canvas = nullptr;
    SceneManager::Reset();
  }
};

TEST_F(CanvasTest, FindInCanvasSearchesBelowTheFirstActiveCanvas) {
  SceneManager::RegisterScene("GameScene", [](Scene& s) {
    // The inactive canvas comes first and has an AlertPanel of its own as a direct child. Picking
    // it by name alone would return a panel whose parent is "Canvas", not "MainPanel".
    SceneNode& hidden = s.CreateNode("Canvas");
    hidden.CreateChild("AlertPanel");
    hidden.SetActive(false);
    SceneNode& canvas = s.CreateNode("Canvas");
    canvas.CreateChild("MainPanel").CreateChild("AlertPanel");
  });
  SceneManager::LoadScene("GameScene");
  SceneManager::Tick();
  EXPECT_THROW(CommonUtils::FindInCanvas("AlertPanel"), InvalidOperationError);  // before init
  CommonUtils::FindInCanvasInit();
  ASSERT_NE(CommonUtils::canvas.Get(), nullptr);
  EXPECT_TRUE(CommonUtils::canvas.Get()->ActiveSelf());
  SceneNode* alert = CommonUtils::FindInCanvas("AlertPanel");
  ASSERT_NE(alert, nullptr);
  // Proves both points: the active canvas was used, and the search went below its direct children.
  EXPECT_EQ(alert->Parent()->Name(), "MainPanel");
  EXPECT_EQ(CommonUtils::FindInCanvasGO("MainPanel"), alert->Parent());
  EXPECT_EQ(CommonUtils::FindInCanvas("Missing"), nullptr);

  // A freed canvas is refused, not followed.
  SceneManager::ActiveScene().Destroy(CommonUtils::canvas.Get());
  // The flush frees the canvas now instead of at the end of a frame, so the stored reference is
  // stale in the next call.
  SceneManager::ActiveScene().FlushDestroyed();
  EXPECT_THROW(CommonUtils::FindInCanvas("AlertPanel"), InvalidOperationError);
}

TEST_F(CanvasTest, SceneWithoutActiveCanvasLeavesItUnset) {
  // A canvas exists here but is inactive, so init finds nothing to store and the lookup fails as
  // if init had not run.
  SceneManager::ActiveScene().CreateNode("Canvas").SetActive(false);
  CommonUtils::FindInCanvasInit();
  EXPECT_EQ(CommonUtils::canvas.Get(), nullptr);
  EXPECT_THROW(CommonUtils::FindInCanvasGO("AlertPanel"), InvalidOperationError);
}

// Names are cut at the first bracket and trimmed at both ends, so "Star (Instance) (1)" gives
// "Star" and "(Clone)" gives an empty name.
TEST(CommonUtilsTextTest, CleanObjNameAndClearNewlines) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Slime (Clone)", "Slime"},     {"Star (Instance) (1)", "Star"}, {"  Deco 3 \t", "Deco 3"},
      {"Plain", "Plain"},             {"(Clone)", ""},                 {"a(b)", "a"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CommonUtils::CleanObjName(c.in), c.out) << c.in;
  // Each newline becomes one space, so two in a row leave two spaces. A carriage return is kept,
  // as the next case shows.
  EXPECT_EQ(CommonUtils::ClearNewlines("Tap to\nstart\n\nnow"), "Tap to start  now");
  EXPECT_EQ(CommonUtils::ClearNewlines("a\r\nb"), "a\r b");
}

TEST(CommonUtilsDateTest, PackedDateTextRoundTrips) {
  // The extra 4321 ticks are less than a millisecond and would be lost if the text kept whole
  // seconds or milliseconds.
  DateTime utc = DateTime(2023, 11, 2, 7, 30, 15, DateTimeKind::Utc) + TimeSpan(4321);
  std::string text = CommonUtils::DateToStr(utc);
  // The number is the tick count with the kind in the top bits: bit 62 set stands for UTC. Adding
  // works like setting the bit because the ticks stay below it.
  EXPECT_EQ(text, std::to_string(utc.Ticks() + (int64_t{1} << 62)));
  DateTime back = CommonUtils::StrToDate(text);
  EXPECT_EQ(back, utc);
  EXPECT_EQ(back.Kind(), DateTimeKind::Utc);
  DateTime now = DateTime::UtcNow();
  EXPECT_EQ(CommonUtils::StrToDate(CommonUtils::DateToStr(now)), now);
  // Spaces around the number and a leading plus are accepted. Neither top bit is set, so this is a
  // date of unspecified kind.
  EXPECT_EQ(CommonUtils::StrToDate(" +630822816000000000 "), DateTime(2000, 1, 1));
  // Local dates: bit 63, a negative decimal.
  DateTime local = now.ToLocalTime();
  // With bit 63 set the signed 64-bit value is below zero, hence the minus sign. The result is
  // compared as an instant because one side is local and the other UTC.
  std::string localText = CommonUtils::DateToStr(local);
  EXPECT_EQ(localText.front(), '-');
  EXPECT_TRUE(CommonUtils::StrToDate(localText).SameInstant(now));
}

TEST(CommonUtilsDateTest, StrToDateErrors) {
  // The message repeats the input unchanged, even when it is empty or a space. ADD_FAILURE is
  // needed since a call that throws nothing would otherwise pass unnoticed.
  for (const char* bad : {"", "abc", "12x", "1.5", "+-5", "--5", "0x10", " "}) {
    try {
      CommonUtils::StrToDate(bad);
      ADD_FAILURE() << "parsed '" << bad << "'";
    } catch (const FormatError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Unable to Parse date string: ") + bad);
    }
  }
  // These are well-formed numbers that don't fit in 64 bits, about 1e20 against a limit near
  // 9.2e18, so they are told apart from bad text.
  EXPECT_THROW(CommonUtils::StrToDate("99999999999999999999"), OverflowError);
  EXPECT_THROW(CommonUtils::StrToDate("-99999999999999999999"), OverflowError);
  // A decimal that is no packed date.
  EXPECT_THROW(CommonUtils::StrToDate(std::to_string(DateTime::kMaxTicks + 1)), ArgumentError);
}

TEST(CommonUtilsVectorTest, SetV3xyzAndWorldPosition) {
  Vec3 v{1, 2, 3};
  EXPECT_EQ(CommonUtils::SetV3xyz(v), v);
  // A component given as nullopt or left out keeps its old value; here y alone is replaced.
  EXPECT_EQ(CommonUtils::SetV3xyz(v, std::nullopt, 5.0f), (Vec3{1, 5, 3}));
  EXPECT_EQ(CommonUtils::SetV3xyz(v, 0.0f, std::nullopt, -1.0f), (Vec3{0, 2, -1}));

  Scene scene;
  SceneNode& parent = scene.CreateNode("parent");
  parent.SetLocalPosition({10, 0, 0});
  parent.SetLocalScale({2, 2, 2});
  SceneNode& child = parent.CreateChild("child");
  child.SetLocalPosition({1, 1, 1});  // world (12, 2, 2)
  CommonUtils::SetWorldPosVals(child, std::nullopt, 7.0f);
  EXPECT_EQ(child.Position(), (Vec3{12, 7, 2}));
  // The local position is worked back through the parent: y = 7 / 2 = 3.5, and x = (12 - 10) / 2 =
  // 1, as it was.
  EXPECT_EQ(child.LocalPosition(), (Vec3{1, 3.5f, 1}));
}

// Six digits are RGB with full alpha. Other lengths are read as one 32-bit RGBA number, so "ABC"
// is 0x00000ABC: red 0, green 0, blue 0x0A, alpha 0xBC.
TEST(CommonUtilsColourTest, HexToColorLengthsAndErrors) {
  struct Case {
    const char* hex;
    Rgba expected;
  } cases[] = {
      {"7A7A7A", {122 / 255.0f, 122 / 255.0f, 122 / 255.0f, 1}},
      {"#FFFFFF", {1, 1, 1, 1}},
      {"ff000080", {1, 0, 0, 128 / 255.0f}},
      {"#00ff0000", {0, 1, 0, 0}},
      {"ABC", {0, 0, 10 / 255.0f, 0xBC / 255.0f}},  // read as the number 0xABC
      {"#0", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Rgba got = CommonUtils::HexToColor(c.hex);
    EXPECT_EQ(got.r, c.expected.r) << c.hex;
    EXPECT_EQ(got.g, c.expected.g) << c.hex;
    EXPECT_EQ(got.b, c.expected.b) << c.hex;
    EXPECT_EQ(got.a, c.expected.a) << c.hex;
  }
  // One leading # is allowed; a second one, a sign, a space, an 0x prefix or no digits at all is a
  // format error.
  for (const char* bad : {"", "#", "GG0000", "#12 456", "12345-", "##FFFFFF", "0x12"})
    EXPECT_THROW(CommonUtils::HexToColor(bad), FormatError) << bad;
  // Valid hex digits whose value is above 0xFFFFFFFF give an overflow error instead of losing
  // their top bits.
  for (const char* big : {"123456789", "#FFFFFFFFF", "1000000000"})
    EXPECT_THROW(CommonUtils::HexToColor(big), OverflowError) << big;
}

TEST(CommonUtilsColourTest, HsvBothWaysAndUnclamped) {
  // The largest channel is 0.5 and the smallest 0.25, so value = 0.5 and saturation = 0.25 / 0.5 =
  // 0.5. Red leads and the other two are equal, so the hue is 0. Alpha plays no part.
  auto hsv = CommonUtils::GetColorHSV({0.5f, 0.25f, 0.25f, 0.1f});
  EXPECT_FLOAT_EQ(hsv[0], 0.0f);
  EXPECT_FLOAT_EQ(hsv[1], 0.5f);
  EXPECT_FLOAT_EQ(hsv[2], 0.5f);
  hsv = CommonUtils::GetColorHSV({0, 0, 1, 1});
  EXPECT_FLOAT_EQ(hsv[0], 2.0f / 3);
  Rgba back = CommonUtils::HSVToRGB(2.0f / 3, 1, 1);
  EXPECT_EQ(back, (Rgba{0, 0, 1, 1}));
  // Saturation above 1 and value above 1 extrapolate.
  Rgba wild = CommonUtils::HSVToRGB(0, 1.7f, 1.2f);
  EXPECT_FLOAT_EQ(wild.r, 1.2f);
  // The weaker channels are value * (1 - saturation) = 1.2 * -0.7 = -0.84, kept below zero rather
  // than cut off.
  EXPECT_FLOAT_EQ(wild.g, 1.2f * (1 - 1.7f));
  EXPECT_FLOAT_EQ(wild.b, 1.2f * (1 - 1.7f));
  EXPECT_EQ(wild.a, 1.0f);
}

TEST(CommonUtilsLayerTest, CullingMaskOverNamedLayers) {
  auto mask = [](std::vector<std::string> names) { return CommonUtils::GetCullingMask(names); };
  EXPECT_EQ(mask({}), 0u);
  EXPECT_EQ(mask({"Default", "UI"}), 0b100001u);
  // The bits are combined with OR; adding them would turn the repeated layer into bit 9.
  EXPECT_EQ(mask({"ChildAddIn", "ChildAddIn"}), 1u << 8);
  // An unknown name is not skipped: it sets bit 31.
  EXPECT_EQ(mask({"Water", "NoSuchLayer"}), (1u << 4) | (1u << 31));
}

TEST(CommonUtilsShuffleTest, TinyArraysStayAndSeedsRepeat) {
  std::vector<int> empty;
  CommonUtils::Shuffle(empty);
  EXPECT_TRUE(empty.empty());
  std::vector<int> one{42};
  CommonUtils::Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{42});

  std::vector<int> first(20), second(20);
  std::iota(first.begin(), first.end(), 0);
  std::iota(second.begin(), second.end(), 0);
  // Seeding again before the second call makes both forms, vector and span, draw the same numbers,
  // so their results must agree element by element.
  Random::Seed(1234);
  CommonUtils::Shuffle(first);
  Random::Seed(1234);
  std::array<int, 20> asArray{};
  // The array gets a copy so that second stays in order 0 to 19 and can serve as the reference
  // below.
  std::copy(second.begin(), second.end(), asArray.begin());
  CommonUtils::Shuffle(std::span<int>(asArray));
  EXPECT_TRUE(std::equal(first.begin(), first.end(), asArray.begin()));
  std::vector<int> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, second);      // a permutation
  EXPECT_NE(first, second);       // and not the identity
}

TEST(CommonUtilsShuffleTest, EveryOrderIsEquallyLikely) {
  // The biased variant (j drawn from the whole array) favours some of the six
  // orders of three by about a quarter; this one gives each a sixth.
  Random::Seed(99);
  std::map<std::vector<int>, int> counts;
  constexpr int kRuns = 60000;
  for (int i = 0; i < kRuns; ++i) {
    std::vector<int> v{0, 1, 2};
    CommonUtils::Shuffle(v);
    ++counts[v];
  }
  // Checked first because an order that never came up would have no entry, and the loop below
  // could not notice it.
  ASSERT_EQ(counts.size(), 6u);
  // Each order is expected 10000 times with a standard deviation of about 91, so 500 leaves ample
  // room. The biased variant gives 4/27 or 5/27 of the runs, about 8889 or 11111, well outside it.
  for (const auto& [order, n] : counts) EXPECT_NEAR(n, kRuns / 6, 500);
}

TEST(CommonUtilsEditorTest, EditorKeysAreNeverHeld) {
  EXPECT_FALSE(CommonUtils::isEditorLeftShift());
  EXPECT_FALSE(CommonUtils::isEditorLeftShiftDown());
  EXPECT_FALSE(CommonUtils::isEditorLeftControl());
  EXPECT_FALSE(CommonUtils::isEditorKey(304));
  EXPECT_FALSE(CommonUtils::isEditorKeyDown(304));
}

}  // namespace
