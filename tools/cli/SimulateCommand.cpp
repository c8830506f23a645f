// slimetoy-cli simulate: runs the slime simulation headless for a number of
// frames, optionally with scripted fingers, and prints its state as JSON.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameManager.h"
#include "data/DataStorage.h"
#include "data/MainData.h"
#include "data/SlimeDataFormatError.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Mesh.h"
#include "engine/input/FingerInput.h"
#include "engine/input/ScriptedFingers.h"
#include "engine/ui/CanvasGroup.h"
#include "sim/SlimeScene.h"
#include "sim/SlimeSimulation.h"
#include "tools/cli/Cli.h"

namespace slimetoy::cli {
namespace {

// A bad command line or input file: reported with exit status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every frame advances the clock by this fixed step, whatever the real time taken, so 300 frames
// are 10 simulated seconds on a fast or a slow machine.
constexpr float kFrameSeconds = 1.0f / 30.0f;  // the toy's frame rate while playing
// Touch points farther out than this (local units) are refused: no screen shows them.
constexpr double kMaxTouchCoordinate = 1.0e6;

// --- Values ------------------------------------------------------------------

float ParseFloat(std::string_view text, const std::string& what) {
  // std::from_chars ignores the locale, so the decimal sign is a point everywhere. It skips no
  // leading spaces and takes no leading plus sign.
  float v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec == std::errc::result_out_of_range)
    throw UsageError(what + ": '" + std::string(text) + "' does not fit a 32-bit float");
  // p must have reached the end: "1.5x" parses as 1.5 but stops at the x, and is refused instead
  // of being cut short.
  if (ec != std::errc() || p != end || text.empty())
    throw UsageError(what + ": '" + std::string(text) + "' is not a number");
  return v;
}

// Both bounds are inclusive. Callers narrow the result with a cast, so lo and hi have to lie
// within the type they cast to.
int64_t ParseInt(std::string_view text, const std::string& what, int64_t lo, int64_t hi) {
  int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // A fraction fails here too: "1.5" stops at the point, which leaves p before end.
  if (ec != std::errc() || p != end || text.empty())
    throw UsageError(what + ": '" + std::string(text) + "' is not a whole number");
  if (v < lo || v > hi)
    throw UsageError(what + ": " + std::string(text) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

// Only these two exact spellings count; "1", "True" and an empty text are refused.
bool ParseBool(std::string_view text, const std::string& what) {
  if (text == "true") return true;
  if (text == "false") return false;
  throw UsageError(what + ": '" + std::string(text) + "' is not true or false");
}

// Splits at the commas and parses each part as a float, without clamping it. "1,0.5,0" gives three
// parts and alpha 1. An empty part, as in "1,,0" or after a trailing comma, reaches ParseFloat as
// empty text and is refused there.
engine::Rgba ParseColor(std::string_view text, const std::string& what) {
  std::vector<float> c;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // Without a further comma the length is npos, which makes substr take the rest of the text.
    c.push_back(ParseFloat(text.substr(start, comma == std::string_view::npos ? comma : comma - start), what));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // The count is checked before the parts are indexed below, since the loop accepts any number of
  // them.
  if (c.size() != 3 && c.size() != 4) throw UsageError(what + ": a colour is r,g,b or r,g,b,a");
  return {c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f};
}

// Names are tried first, case-sensitively, then the text is read as a 32-bit integer. A number is
// not compared with the listed values, so one without a name is passed on as it is.
template <class Enum>
Enum ParseEnum(std::string_view text, const std::string& what,
               std::initializer_list<std::pair<const char*, Enum>> names) {
  for (const auto& [name, value] : names)
    if (text == name) return value;
  std::string list;
  for (const auto& [name, value] : names) list += std::string(list.empty() ? "" : ", ") + name;
  // ParseInt's own error would only ask for a whole number; it is replaced by one that also lists
  // the accepted names.
  const int64_t n = [&] {
    try {
      return ParseInt(text, what, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    } catch (const UsageError&) {
      throw UsageError(what + ": '" + std::string(text) + "' is neither a number nor one of " + list);
    }
  }();
  return static_cast<Enum>(static_cast<int32_t>(n));
}

// --- Slime parameters by field name -----------------------------------------------

struct Parameter {
  // Not a copy: it points at the characters of the parameter table's name, which must outlive this
  // list.
  const char* name;
  const char* kind;  // for the help text
  // Takes the simulation to change, the value's text and the label that starts an error message.
  // Throws UsageError on unreadable text, before anything is assigned.
  std::function<void(SlimeSimulation&, std::string_view, const std::string&)> set;
};

// How --set reads each type of parameter, and what the help text calls it.
void ParseInto(std::string_view v, const std::string& w, float& out) { out = ParseFloat(v, w); }
// The member's type picks the overload. Since out is a non-const reference, no conversion steps
// in: a parameter of a new type does not compile until it has its own ParseInto, and it needs a
// KindOf as well.
void ParseInto(std::string_view v, const std::string& w, bool& out) { out = ParseBool(v, w); }
void ParseInto(std::string_view v, const std::string& w, engine::Rgba& out) { out = ParseColor(v, w); }
void ParseInto(std::string_view v, const std::string& w, FlipProtectionLevel& out) {
  out = ParseEnum<FlipProtectionLevel>(v, w,
                                       {{"None", FlipProtectionLevel::None}, {"Low", FlipProtectionLevel::Low},
                                        {"Med", FlipProtectionLevel::Med}, {"High", FlipProtectionLevel::High}});
}
void ParseInto(std::string_view v, const std::string& w, SpecialEffect& out) {
  out = ParseEnum<SpecialEffect>(v, w, {{"None", SpecialEffect::None}, {"LightRotate", SpecialEffect::LightRotate}});
}
// The argument's value is ignored; it is there only so that its type selects the overload.
const char* KindOf(float) { return "number"; }
const char* KindOf(bool) { return "true|false"; }
const char* KindOf(engine::Rgba) { return "r,g,b,a"; }
const char* KindOf(FlipProtectionLevel) { return "None|Low|Med|High|number"; }
const char* KindOf(SpecialEffect) { return "None|LightRotate|number"; }

// Every parameter of the table (sim/SlimeParameters.h), in its order.
const std::vector<Parameter>& Parameters() {
  // Built on the first call. Summary() makes that call while kRegistration is being initialised,
  // so a function-local static is ready in time where a namespace-scope list would depend on the
  // order of definitions.
  static const std::vector<Parameter> list = [] {
    std::vector<Parameter> out;
    // member is a pointer to a field of SlimeParameters. Applied to a temporary it yields the type
    // for KindOf; captured in the setter it later reaches the same field of the simulation at
    // hand.
    ForEachParameter([&out](std::string_view name, auto member) {
      // data() drops the view's length, so the table's names have to be null-terminated, as string
      // literals are.
      out.push_back({name.data(), KindOf(SlimeParameters{}.*member),
                     [member](SlimeSimulation& g, std::string_view v, const std::string& w) {
                       ParseInto(v, w, g.parameters.*member);
                     }});
    });
    return out;
  }();
  return list;
}

// The reference stays valid for the rest of the program, because the list is static and is not
// changed after it is built.
const Parameter& FindParameter(std::string_view name) {
  for (const Parameter& p : Parameters())
    if (name == p.name) return p;
  throw UsageError("--set: unknown slime parameter '" + std::string(name) +
                   "' (see 'slimetoy-cli simulate --help' for the list)");
}

// --- Command line ----------------------------------------------------------------

struct Options {
  // Repeated names are all kept. Run applies them in turn, so of "--set A=1 --set A=2" the 2
  // stands.
  std::vector<std::pair<std::string, std::string>> sets;  // NAME, VALUE in command-line order
  std::string sdata;
  int64_t frames = 0;
  // Zero is a valid seed, so a separate flag has to tell "--seed 0" from no seed at all.
  bool hasSeed = false;
  uint32_t seed = 0;
  // Empty means the option was not given. That is unambiguous because ParseOptions refuses an
  // empty file name, here as for sdata and out.
  std::string touches;
  std::string out;
};

// Reads the options without touching a file or the simulation. An option other than --set that is
// given twice keeps its last value.
Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool inlineValue = false;
    if (name.rfind("--", 0) == 0) {
      // Only the first equals sign splits, so "--set=A=1" becomes the name "--set" with the value
      // "A=1", which is split again below.
      if (const size_t eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
        inlineValue = true;
      }
    }
    // Fetches the value of the current option, from behind its equals sign or from the next
    // argument. The second case moves i forward, so each branch may call it only once. The next
    // argument is taken whatever it looks like, which lets negative numbers through but also makes
    // "--out --seed" name a file "--seed".
    auto need = [&]() -> const std::string& {
      if (inlineValue) return value;
      if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
      value = args[++i];
      return value;
    };
    if (name == "--set") {
      const std::string& nv = need();
      const size_t eq = nv.find('=');
      // An empty name is refused here. An empty value, as in "A=", passes and is left to the
      // parameter's parser, which runs later in Run.
      if (eq == std::string::npos || eq == 0) throw UsageError("--set takes NAME=VALUE, not '" + nv + "'");
      const std::string pname = nv.substr(0, eq);
      FindParameter(pname);  // unknown names fail before anything runs
      o.sets.emplace_back(pname, nv.substr(eq + 1));
    } else if (name == "--sdata") {
      o.sdata = need();
      if (o.sdata.empty()) throw UsageError("--sdata needs a file name");
    } else if (name == "--frames") {
      o.frames = ParseInt(need(), "--frames", 0, std::numeric_limits<int32_t>::max());
    } else if (name == "--seed") {
      // The range matches uint32_t exactly, so the cast loses nothing.
      o.seed = static_cast<uint32_t>(ParseInt(need(), "--seed", 0, std::numeric_limits<uint32_t>::max()));
      o.hasSeed = true;
    } else if (name == "--touches") {
      o.touches = need();
      if (o.touches.empty()) throw UsageError("--touches needs a file name");
    } else if (name == "--out") {
      o.out = need();
      if (o.out.empty()) throw UsageError("--out needs a file name");
    } else {
      throw UsageError("unknown option '" + args[i] + "' (see 'slimetoy-cli simulate --help')");
    }
  }
  return o;
}

// --- Touch file ---------------------------------------------------------------------

struct LocalTouch {
  int index;
  float x, y;  // on the slime's plane, slime-local units
};

// The outer index is the frame number, so a frame without fingers still gets an empty entry;
// dropping it would shift all later frames. Whatever is wrong in the file is reported as a
// UsageError naming the file and, where it applies, the frame.
std::vector<std::vector<LocalTouch>> ReadTouches(const std::string& path) {
  std::string text;
  try {
    text = engine::files::ReadText(path);
  } catch (const engine::Error& e) {
    throw UsageError("--touches: cannot read '" + path + "': " + e.what());
  }
  const std::string where = "touch file '" + path + "'";
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw UsageError(where + " is not valid JSON: " + e.what());
  }
  // The checks go from left to right: doc is not const, so indexing a missing key would insert it
  // instead of failing.
  if (!doc.is_object() || !doc.contains("frames") || !doc["frames"].is_array())
    throw UsageError(where + ": expected {\"frames\": [...]}");
  std::vector<std::vector<LocalTouch>> frames;
  const auto& list = doc["frames"];
  frames.reserve(list.size());
  for (size_t f = 0; f < list.size(); ++f) {
    const auto& entry = list[f];
    const std::string at = where + ", frame " + std::to_string(f);
    if (!entry.is_object()) throw UsageError(at + ": expected {\"fingers\": [...]}");
    std::vector<LocalTouch> fingers;
    // A frame without the key counts as one with no finger down, the same as an empty list.
    if (entry.contains("fingers")) {
      if (!entry["fingers"].is_array()) throw UsageError(at + ": \"fingers\" must be a list");
      for (const auto& fj : entry["fingers"]) {
        // fj is const, and nlohmann's const operator[] requires the key to exist, so all three are
        // checked before any is read.
        if (!fj.is_object() || !fj.contains("index") || !fj.contains("x") || !fj.contains("y"))
          throw UsageError(at + ": a finger is {\"index\": i, \"x\": x, \"y\": y}");
        // The JSON type counts, not the value: 1.0 is stored as a floating-point number and is
        // refused.
        if (!fj["index"].is_number_integer()) throw UsageError(at + ": \"index\" must be a whole number");
        if (!fj["x"].is_number() || !fj["y"].is_number()) throw UsageError(at + ": \"x\" and \"y\" must be numbers");
        const int64_t index = fj["index"].get<int64_t>();
        if (index < 0 || index > 1000000)
          throw UsageError(at + ": finger index " + std::to_string(index) + " is outside 0..1000000");
        if (index == SlimeSimulation::kDemoFingerIndex)
          throw UsageError(at + ": finger index 99 is reserved for the onboarding finger");
        // Read as double so that the limit is tested before the value is narrowed to float.
        const double x = fj["x"].get<double>(), y = fj["y"].get<double>();
        // Written as "not within" rather than "beyond", so a NaN, which fails every comparison,
        // would be refused too.
        if (!(std::fabs(x) <= kMaxTouchCoordinate) || !(std::fabs(y) <= kMaxTouchCoordinate))
          throw UsageError(at + ": finger position outside +-1e6");
        // Two entries with one index would give a single finger two positions in the same frame.
        for (const LocalTouch& other : fingers)
          if (other.index == index) throw UsageError(at + ": finger " + std::to_string(index) + " is listed twice");
        fingers.push_back({static_cast<int>(index), static_cast<float>(x), static_cast<float>(y)});
      }
    }
    frames.push_back(std::move(fingers));
  }
  return frames;
}

// --- Output -------------------------------------------------------------------------

void Num(std::string& out, float v) {
  if (!std::isfinite(v)) {  // the simulation keeps its state finite; never invalid JSON
    out += "null";
    return;
  }
  // The shortest form of a 32-bit float needs about 15 characters, as in "-1.1754944e-38", so the
  // buffer is large enough and ec needs no check.
  char buf[32];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);  // shortest text that reads back exactly
  out.append(buf, p);
}

// Writes one key with its list and ends with a comma, so another key has to follow it in the
// object. In StateJson moveVolume comes after the last array.
template <class T, class Write>
void Array(std::string& out, const char* key, const std::vector<T>& items, Write write) {
  out += "  \"";
  out += key;
  out += "\": [";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    write(items[i]);
  }
  out += "],\n";
}

// Writes the JSON text directly, in a fixed key order, with floats going through Num. The same
// state therefore gives the same text, and two runs can be compared as files.
std::string StateJson(int64_t frame, const SlimeSimulation& g, const engine::Mesh& mesh, float moveVolume,
                      float menuAlpha) {
  std::string out;
  out.reserve(200000);
  out += "{\n  \"frame\": " + std::to_string(frame) + ",\n";
  const std::vector<engine::Vec3> pos(g.newPos.begin(), g.newPos.end());
  auto vec3 = [&out](const engine::Vec3& v) {
    out += '[';
    Num(out, v.x);
    out += ", ";
    Num(out, v.y);
    out += ", ";
    Num(out, v.z);
    out += ']';
  };
  Array(out, "newPos", pos, vec3);
  Array(out, "velocity", g.vecData, [&](const VectorData& v) { vec3(v.velocity); });
  Array(out, "normals", mesh.Normals(), vec3);
  Array(out, "uvs", mesh.UVs(), [&out](const engine::Vec2& v) {
    out += '[';
    Num(out, v.x);
    out += ", ";
    Num(out, v.y);
    out += ']';
  });
  Array(out, "isCurrentlyFixed", g.vecData, [&out](const VectorData& v) { out += v.isCurrentlyFixed ? "true" : "false"; });
  Array(out, "isBubble", g.vecData, [&out](const VectorData& v) { out += v.isBubble ? "true" : "false"; });
  out += "  \"moveVolume\": ";
  Num(out, moveVolume);
  out += ",\n  \"menuAlpha\": ";
  // No comma follows, because the decorations are optional; their block brings its own leading
  // comma.
  Num(out, menuAlpha);
  // After the state the simulation defines, the decorations when the slime has
  // sets: set index, anchor vertex, world position, local Euler angles
  // (degrees) and local scale, in set and creation order.
  if (g.childData && !g.childData->empty()) {
    out += ",\n  \"decorations\": [";
    bool first = true;
    // With decoration sets but no created children the loop does not run, and the key is still
    // written with an empty list.
    for (size_t set = 0; g.children && set < g.children->size(); ++set)
      for (const ChildData& cd : (*g.children)[set]) {
        if (!cd.go) continue;
        // first spans all sets and changes only when an entry is written, so skipped children and
        // empty sets leave no stray comma.
        out += first ? "\n    " : ",\n    ";
        first = false;
        out += "{\"set\": " + std::to_string(set) + ", \"v\": " + std::to_string(cd.v) + ", \"position\": ";
        vec3(cd.go->Position());
        out += ", \"euler\": ";
        vec3(cd.go->LocalEulerAngles());
        out += ", \"scale\": ";
        vec3(cd.go->LocalScale());
        out += '}';
      }
    out += first ? "]" : "\n  ]";
  }
  out += "\n}\n";
  return out;
}

// --- Run ----------------------------------------------------------------------------

int Run(const std::vector<std::string>& args) {
  // Options, touches and record are all read before the scene is built, so a bad command line or
  // unreadable file ends with status 2 before any simulation work. Exceptions other than
  // UsageError leave Run and are handled under the rule in Cli.h, with status 1.
  Options o;
  std::vector<std::vector<LocalTouch>> touches;
  MainData record;
  try {
    o = ParseOptions(args);
    if (!o.touches.empty()) touches = ReadTouches(o.touches);
    if (!o.sdata.empty()) {
      std::vector<uint8_t> bytes;
      try {
        bytes = engine::files::ReadBytes(o.sdata);
      } catch (const engine::Error& e) {
        throw UsageError("--sdata: cannot read '" + o.sdata + "': " + e.what());
      }
      try {
        record = DataStorage::CreateSlimeDataFromBytes(bytes, engine::files::Stem(o.sdata));
      } catch (const SlimeDataFormatError& e) {
        throw UsageError("--sdata: '" + o.sdata + "' is not a readable slime file: " + e.what());
      }
    }
  } catch (const UsageError& e) {
    std::cerr << "slimetoy-cli simulate: " << e.what() << "\n";
    return 2;
  }

  engine::Time::Reset();
  engine::FingerInput::Reset();
  // Seeding comes before the scene is built and Init runs, so random numbers drawn during setup
  // follow the seed as well as those drawn in the frames.
  if (o.hasSeed) engine::Random::Seed(o.seed);

  engine::Scene scene("Simulate");
  SlimeScene s = BuildSlimeScene(scene);
  SlimeSimulation& g = *s.game;
  // The shell beside it fades the menu while the slime is touched (no
  // gallery, hint or workshop here: always playable).
  s.slime->AddComponent<GameManager>().mainMenuCanvas = s.mainMenuCanvas;
  g.DirectionalLight = g.slimelight;  // the light a slime file's light record is applied to
  if (!o.sdata.empty()) record.Apply(g);  // parameters, light, materials, decorations; runs Init
  try {
    // Applied after the slime file, so the command line overrides it. Values are parsed only here,
    // which is why a bad one is caught separately, though with the same status 2.
    for (const auto& [name, value] : o.sets) FindParameter(name).set(g, value, "--set " + name);
  } catch (const UsageError& e) {
    std::cerr << "slimetoy-cli simulate: " << e.what() << "\n";
    return 2;
  }
  // With --sdata alone, Apply has already run Init. Without a file it has yet to run, and after
  // any --set it has to run with the changed values.
  if (o.sdata.empty() || !o.sets.empty()) g.Init();

  // Touch points on the slime's plane to screen pixels through the main camera.
  std::vector<engine::ScriptedFingers::Frame> screenFrames;
  screenFrames.reserve(touches.size());
  // All points are converted before the first frame, with the slime and camera as they stand after
  // setup. The points do not follow any later movement of either.
  for (const auto& frame : touches) {
    engine::ScriptedFingers::Frame f;
    for (const LocalTouch& t : frame) {
      const engine::Vec3 world = s.slime->TransformPoint({t.x, t.y, 0});
      const engine::Vec3 screen = s.camera->WorldToScreenPoint(world);
      f.push_back({t.index, {screen.x, screen.y}});
    }
    screenFrames.push_back(std::move(f));
  }
  engine::ScriptedFingers script(std::move(screenFrames));

  // The threshold also protects the division below: with fewer than 10 frames, frames / 10 would
  // be 0 and the remainder undefined. At 25000 frames a line appears every 2500, on standard
  // error, so the JSON on standard output stays intact.
  const bool showProgress = o.frames >= 20000;
  for (int64_t f = 0; f < o.frames; ++f) {
    // The clock and the fingers are set before scene.Frame(), so the components see this frame's
    // time and touches and not those of the frame before.
    engine::Time::BeginFrame(kFrameSeconds);
    script.Step(static_cast<size_t>(f));
    scene.Frame();
    if (showProgress && (f + 1) % (o.frames / 10) == 0)
      std::cerr << "simulate: " << (f + 1) * 100 / o.frames << " % (" << f + 1 << " frames)\n";
  }

  // Without a sound source the volume is reported as 0, and without a menu canvas the alpha as 1,
  // so both keys are always present.
  const std::string json = StateJson(o.frames, g, *g.mesh, s.moveSound ? static_cast<float>(s.moveSound->volume) : 0.0f,
                                     s.mainMenuCanvas ? s.mainMenuCanvas->alpha : 1.0f);
  if (o.out.empty()) {
    std::cout << json;
    // Output is buffered, so a full disk or closed pipe may show only on flushing; testing the
    // stream earlier could miss it.
    std::cout.flush();
    if (!std::cout) throw engine::IoError("cannot write the state to standard output");
  } else {
    engine::files::WriteAtomic(o.out, json);
  }
  return 0;
}

// The parameter list comes from Parameters(), so a new table entry appears in the help without a
// change here.
std::string Summary() {
  std::string s =
      "Runs the slime simulation headless and prints its state as JSON.\n"
      "      The slime sits at the world origin under an orthographic camera looking along +z;\n"
      "      it is built with the start values, then --sdata, then every --set, and runs N frames\n"
      "      of 1/30 s (the state after Init with --frames 0).\n"
      "      --set NAME=VALUE  a slime parameter (repeatable); numbers, true|false, enumerations\n"
      "                        by name or number, colours as r,g,b,a:\n";
  std::string line = "                       ";
  for (const Parameter& p : Parameters()) {
    std::string item = std::string(" ") + p.name + " (" + p.kind + ")";
    // Breaks before an item that would pass column 96: a line of 90 characters and an item of 12
    // make 102, so the item starts a new line. Its leading space separates it from the one before.
    if (line.size() + item.size() > 96) {
      s += line + "\n";
      line = "                       ";
    }
    line += item;
  }
  // The loop stores a line only when the next item overflows it, so the last one is still pending
  // here.
  s += line + "\n";
  s +=
      "      --sdata FILE      take the parameters, light, materials and decorations from a slime file\n"
      "      --frames N        number of frames to run (default 0)\n"
      "      --seed N          seed of the random generator (bubbles, wobble), 0..4294967295\n"
      "      --touches FILE    scripted fingers: {\"frames\": [{\"fingers\": [{\"index\": 0, \"x\": 1.0,\n"
      "                        \"y\": -0.5}]}, ...]}, one entry per frame, x/y on the slime's plane in\n"
      "                        its local units; a finger goes down where it first appears, moves while\n"
      "                        listed and lifts in the first frame without it; index 99 is reserved\n"
      "      --out FILE        write the JSON there (default: standard output)\n"
      "      Output: {\"frame\", \"newPos\", \"velocity\", \"normals\", \"uvs\" (the mesh's texture\n"
      "      coordinates), \"isCurrentlyFixed\", \"isBubble\" (arrays in vertex index order, x + 41 y),\n"
      "      \"moveVolume\", \"menuAlpha\"}, and for a slime with decoration sets \"decorations\":\n"
      "      [{\"set\", \"v\" (anchor vertex), \"position\" (world), \"euler\" (local, degrees),\n"
      "      \"scale\" (local)}, ...] in set and creation order. Bad options exit with status 2.";
  return s;
}

// Constructed at program start, before main, whichever command is then run. Summary() and the
// parameter table behind it are therefore evaluated each time and must not rely on anything main
// sets up.
const CommandRegistration kRegistration(Command{
    "simulate",
    "simulate [--set NAME=VALUE]... [--sdata FILE] [--frames N] [--seed N] [--touches FILE] [--out FILE]",
    Summary(),
    Run,
});

}  // namespace
}  // namespace slimetoy::cli
