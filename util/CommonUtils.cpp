/*
 * Scene-tree search, text and date parsing, vector and colour helpers, written as static functions
 * whose shared state is the canvas reference and the editorKeys flag. The searches walk
 * depth-first, a parent before its children, and report a miss as null or an empty list, while the
 * parsers throw on bad text. FindInCanvas works only after FindInCanvasInit has stored a live
 * canvas. SafeDestroy and IsDestroyed cooperate through a suffix on the node's name, which marks a
 * node as gone while it still exists.
 */
#include "util/CommonUtils.h"

#include <charconv>
#include <cmath>

#include "engine/core/Errors.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/KeyState.h"

namespace slimetoy {

using engine::SceneNode;

namespace {

// Visits a node before its children, which gives the result its depth-first order. The child count
// is read again on each pass and the pointers in out are not owned, so match must not add or
// remove nodes.
template <class Match>
void Collect(SceneNode& node, const Match& match, std::vector<SceneNode*>& out) {
  if (match(node)) out.push_back(&node);
  for (size_t i = 0; i < node.ChildCount(); ++i) Collect(*node.Child(i), match, out);
}

// A plain ASCII test: unlike std::isspace it ignores the locale and accepts a negative char, so
// the bytes of multi-byte UTF-8 characters never count as blanks.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

float CommonUtils::EaseSigmoid(float t, float s, float c) {
  // With s = 10 and c = 0.5 the raw curve runs only from about 0.0067 to 0.9933, hence the
  // rescaling below; t = 0.25 gives (0.0759 - 0.0067) / 0.9866, about 0.07.
  auto sigmoid = [&](float x) { return 1.0f / (1.0f + std::exp(-s * (x - c))); };
  float s0 = sigmoid(0.0f);
  float span = sigmoid(1.0f) - s0;
  // A flat logistic (s = 0, or one saturated over the whole range) has no
  // shape left to rescale; its limit is the straight line.
  if (span == 0.0f) return t;
  return (sigmoid(t) - s0) / span;
}

// For t = 0.25 and p = 2 this is 0.0625 / (0.0625 + 0.5625) = 0.1, and p = 1 gives t back. Keep t
// within 0..1: a fractional p with t outside it takes a power of a negative number, which is NaN.
float CommonUtils::EasePower(float t, float p) {
  float a = std::pow(t, p);
  return a / (a + std::pow(1 - t, p));
}

// Makes smoothing independent of the frame rate: changeRate 0.1 at refFPS 60 with a frame of 1/30
// s gives the exponent 2 and the factor 1 - 0.9^2 = 0.19, the same as two steps of 0.1.
float CommonUtils::LerpTimeFactor(float changeRate, float refFPS, float deltaTime) {
  if (changeRate == 0.0f) return 0.0f;
  // This exit keeps a base of 0 away from pow, which would return infinity for the negative
  // exponent that the default refFPS produces.
  if (changeRate == 1.0f) return 1.0f;
  if (deltaTime == -1.0f) deltaTime = engine::Time::Delta();
  // refFPS is used as given: with the default -1 the exponent is negative and
  // so is the factor, which a clamped Lerp turns into "stay put".
  return 1 - std::pow(1 - changeRate, deltaTime * refFPS);
}

void CommonUtils::SetActive(SceneNode* node, bool on) {
  if (node) node->SetActive(on);
}

SceneNode* CommonUtils::FindDeepChild(SceneNode* node, std::string_view name) {
  if (!node || name.empty()) return nullptr;
  if (node->Name() == name) return node;
  for (size_t i = 0; i < node->ChildCount(); ++i)
    if (SceneNode* found = FindDeepChild(node->Child(i), name)) return found;
  return nullptr;
}

std::vector<SceneNode*> CommonUtils::FindDeepChildren(SceneNode* node, std::string_view name) {
  std::vector<SceneNode*> out;
  if (!node || name.empty()) return out;
  Collect(*node, [&](const SceneNode& n) { return n.Name() == name; }, out);
  return out;
}

std::vector<SceneNode*> CommonUtils::FindDeepChildrenWithTag(SceneNode* node, std::string_view tag) {
  std::vector<SceneNode*> out;
  if (!node || tag.empty()) return out;
  bool all = tag == "*";
  Collect(*node, [&](const SceneNode& n) { return all || n.Tag() == tag; }, out);
  return out;
}

void CommonUtils::FindInCanvasInit() { canvas.Set(engine::SceneManager::ActiveScene().FindNode("Canvas")); }

SceneNode* CommonUtils::FindInCanvas(std::string_view name) {
  // The canvas dies with its scene; a stale pointer must not be followed.
  SceneNode* root = canvas.Get();
  if (!root)
    throw engine::InvalidOperationError(
        "FindInCanvas(\"" + std::string(name) +
        "\"): no canvas; FindInCanvasInit must run after the scene with an active \"Canvas\" node is loaded");
  return FindDeepChild(root, name);
}

void CommonUtils::SafeDestroy(const engine::NodeRef& ref) {
  SceneNode* node = ref.Get();
  if (!node) return;
  // The rename comes first because the node lives on until the end of the frame: from here
  // IsDestroyed reports it as gone and a search for its old name no longer finds it.
  node->SetName(node->Name() + std::string(kDestroyedSuffix));
  node->GetScene().Destroy(node);
}

bool CommonUtils::IsDestroyed(const engine::NodeRef& ref) {
  const SceneNode* node = ref.Get();
  return !node || node->Name().ends_with(kDestroyedSuffix);
}

// Without a "(" find returns npos and substr keeps the whole name; a name that starts with "("
// becomes empty.
std::string CommonUtils::CleanObjName(std::string_view name) { return Trim(name.substr(0, name.find('('))); }

std::vector<std::string> CommonUtils::SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Only a CR directly before an LF belongs to the line break. In "a\r\n\nb\r" the result is "a"
    // and "b\r", since the last piece has no LF and keeps its CR.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Text made only of blanks lets the first loop run to the end, so the second does nothing and the
// result is empty.
std::string CommonUtils::Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

bool CommonUtils::isEditorLeftShift() { return editorKeys && engine::KeyState::LeftShift(); }

std::string CommonUtils::ClearNewlines(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\n') c = ' ';
  return out;
}

std::string CommonUtils::DateToStr(const engine::DateTime& date) { return std::to_string(date.ToBinary()); }

engine::DateTime CommonUtils::StrToDate(std::string_view text) {
  // Decimal integer: optional blanks around it, an optional sign, digits.
  std::string_view body = text;
  while (!body.empty() && IsBlank(body.front())) body.remove_prefix(1);
  while (!body.empty() && IsBlank(body.back())) body.remove_suffix(1);
  // std::from_chars accepts a minus sign but no plus, so a leading plus is removed by hand.
  bool plus = !body.empty() && body.front() == '+';
  if (plus) body.remove_prefix(1);
  int64_t packed = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), packed);
  // The whole body must be consumed, so "12x" fails. The last test rejects "+-5", which would
  // otherwise be read as -5 once the plus is gone, and the emptiness test runs first because
  // front() needs a character.
  bool allDigits = !body.empty() && end == body.data() + body.size() && !(plus && body.front() == '-');
  // On overflow from_chars still moves end past all matching digits, so a number that is merely
  // too large is told apart from one followed by other characters, which is a format error.
  if (ec == std::errc::result_out_of_range && allDigits)
    throw engine::OverflowError("Date string " + std::string(text) + " does not fit a 64-bit integer");
  if (ec != std::errc() || !allDigits)
    throw engine::FormatError("Unable to Parse date string: " + std::string(text));
  return engine::DateTime::FromBinary(packed);
}

engine::Vec3 CommonUtils::SetV3xyz(engine::Vec3 v, std::optional<float> x, std::optional<float> y,
                                   std::optional<float> z) {
  if (x) v.x = *x;
  if (y) v.y = *y;
  if (z) v.z = *z;
  return v;
}

void CommonUtils::SetWorldPosVals(SceneNode& node, std::optional<float> x, std::optional<float> y,
                                  std::optional<float> z) {
  node.SetPosition(SetV3xyz(node.Position(), x, y, z));
}

engine::Rgba CommonUtils::HexToColor(std::string_view hex) {
  std::string digits(hex);
  if (!digits.empty() && digits.front() == '#') digits.erase(0, 1);
  // The length is tested after the "#" is gone, so "#FF8000" becomes "FF8000FF". A short "FFF"
  // gets no such padding and reads as 0x00000FFF: red and green 0, blue 15/255, alpha 1.
  if (digits.size() == 6) digits += "FF";
  if (digits.empty()) throw engine::FormatError("Colour text \"" + std::string(hex) + "\" has no hexadecimal digits");
  uint64_t n = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      throw engine::FormatError("Colour text \"" + std::string(hex) + "\" has a character that is not a hexadecimal digit");
    }
    n = n * 16 + static_cast<uint64_t>(d);
    // Checking after each digit keeps n below 2^36, so text of any length cannot wrap the 64-bit
    // value. Leading zeros do no harm.
    if (n > 0xFFFFFFFFu)
      throw engine::OverflowError("Colour text \"" + std::string(hex) + "\" is too large for a 32-bit colour");
  }
  auto channel = [&](int shift) { return static_cast<float>((n >> shift) & 255u) / 255.0f; };
  return {channel(24), channel(16), channel(8), channel(0)};
}

std::array<float, 3> CommonUtils::GetColorHSV(engine::Rgba c) {
  std::array<float, 3> hsv{};
  engine::RgbToHsv(c, hsv[0], hsv[1], hsv[2]);
  return hsv;
}

engine::Rgba CommonUtils::HSVToRGB(float h, float s, float v) { return engine::HsvToRgb(h, s, v, true); }

uint32_t CommonUtils::GetCullingMask(std::span<const std::string> layerNames) {
  uint32_t mask = 0;
  // The & 31 keeps the shift within 0..31, as shifting by -1 would be undefined. Layers 0 and 5
  // give 1 | 32 = 33, and an empty list gives 0.
  for (const std::string& name : layerNames) mask |= 1u << (engine::Layers::NameToLayer(name) & 31);
  return mask;
}

}  // namespace slimetoy
