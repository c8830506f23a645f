/*
 * Reads the workshop's option catalogue from scene settings and writes the first-launch unlocks.
 * The four lists share one template that checks an entry's common members and hands the remaining
 * ones to a function for that list; they are built aside and moved into the component together
 * once all four have been read. The creation step stores the unlock keys before it publishes the
 * component as the shared instance, and destruction withdraws it again. The settings search works
 * on plain JSON and needs no component.
 */
#include "app/InitializationData.h"

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Errors.h"
#include "engine/core/JsonValues.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"

namespace slimetoy {

namespace {

using Json = nlohmann::json;
namespace json = engine::json;

// Reads one list of the catalogue; `fill` reads the members a record type
// adds. Every message starts with where the entry is, so a bad scene file
// points at its own line of the catalogue.
template <class Record, class Fill>
std::vector<Record> ReadList(const Json& settings, const char* list, std::initializer_list<std::string_view> extra,
                             Fill fill) {
  std::vector<Record> out;
  auto it = settings.find(list);
  // A list left out of the settings is simply empty, but one present with the value null fails the
  // array test below.
  if (it == settings.end()) return out;
  const std::string where = std::string("InitializationData: ") + list;
  if (!it->is_array()) throw engine::FormatError(where + ": expected a list of options");
  std::set<std::string> names;
  for (size_t i = 0; i < it->size(); ++i) {
    const Json& e = (*it)[i];
    std::string at = where + "[" + std::to_string(i) + "]";
    if (!e.is_object()) throw engine::FormatError(at + ": expected an object");
    // Runs before the name is validated, so the name joins the location only when it is a
    // non-empty string. The third entry of protos, named A, is reported as: InitializationData:
    // protos[2] "A".
    if (e.contains("name") && e["name"].is_string() && !e["name"].get<std::string>().empty())
      at += " \"" + e["name"].get<std::string>() + "\"";
    try {
      // Rejecting unknown members makes a misspelt optional key an error; otherwise its default
      // would be used without notice.
      for (const auto& [key, value] : e.items()) {
        bool known = key == "name" || key == "buttonLabel" || key == "buttonImage";
        for (std::string_view k : extra) known = known || key == k;
        if (!known) throw engine::FormatError("unknown member \"" + key + "\"");
      }
      Record r;
      // Indexing a const JSON object requires the key to exist, so this test must come before the
      // read.
      if (!e.contains("name")) throw engine::FormatError("missing \"name\"");
      r.name = json::ToString(e["name"], "name");
      if (r.name.empty()) throw engine::FormatError("name: must not be empty");
      // The set lives for one call, so names must be unique within a list while two lists may
      // share a name.
      if (!names.insert(r.name).second) throw engine::FormatError("name: used by an earlier entry");
      r.buttonLabel = json::GetString(e, "buttonLabel", "");
      r.buttonImage = json::GetString(e, "buttonImage", "");
      if (!r.buttonImage.empty() && !engine::Resources::IsSafePath(r.buttonImage))
        throw engine::FormatError("buttonImage: not an asset path: " + r.buttonImage);
      // Runs inside the try block so that an error in a record's own members gets the same
      // location prefix.
      fill(e, r);
      out.push_back(std::move(r));
    } catch (const engine::FormatError& err) {
      throw engine::FormatError(at + ": " + err.what());
    }
  }
  return out;
}

}  // namespace

void InitializationData::ReadCatalogue(const Json& settings) {
  if (!settings.is_object()) throw engine::FormatError("InitializationData: expected an object");
  auto newProtos = ReadList<UIElementProto>(settings, "protos", {"color"}, [](const Json& e, UIElementProto& r) {
    // The record's initial colour is passed as the default, so an entry without the member keeps
    // it.
    r.color = json::GetRgba(e, "color", r.color);
  });
  auto newColors = ReadList<UIElementColor>(settings, "protoColors", {"color", "buttonColor"},
                                            [](const Json& e, UIElementColor& r) {
                                              r.color = json::GetRgba(e, "color", r.color);
                                              r.buttonColor = json::GetRgba(e, "buttonColor", r.buttonColor);
                                            });
  auto newDecos = ReadList<UIElementDeco>(settings, "decos", {"childAutoColor", "childOverrideSound", "childSingleColor"},
                                          [](const Json& e, UIElementDeco& r) {
                                            r.childAutoColor = json::GetBool(e, "childAutoColor", false);
                                            r.childOverrideSound = json::GetBool(e, "childOverrideSound", false);
                                            r.childSingleColor = json::GetBool(e, "childSingleColor", false);
                                          });
  auto newDecoColors = ReadList<UIElementDecoColor>(
      settings, "decoColors", {"colors", "defaultColor"}, [](const Json& e, UIElementDecoColor& r) {
        auto c = e.find("colors");
        // One colour per decoration material slot.
        if (c == e.end() || !c->is_array() || c->size() != 3)
          throw engine::FormatError("colors: expected exactly three colours");
        for (const Json& colour : *c) r.colors.push_back(json::ToRgba(colour, "colors"));
        r.defaultColor = json::GetBool(e, "defaultColor", false);
      });
  // Nothing above touches the members, so an exception from any list leaves the old catalogue
  // whole. These moves replace the vectors' storage, so pointers to earlier entries are no longer
  // valid.
  protos = std::move(newProtos);
  protoColors = std::move(newColors);
  decos = std::move(newDecos);
  decoColors = std::move(newDecoColors);
}

// The result points into the given document and is valid only while that document lives unchanged.
const Json* InitializationData::FindSettings(const Json& j) {
  if (!j.is_object()) return nullptr;
  if (auto comps = j.find("components"); comps != j.end() && comps->is_array())
    for (const Json& c : *comps)
      if (c.is_object() && c.value("type", "") == "InitializationData") return &c;
  for (const char* list : {"nodes", "children"})
    if (auto kids = j.find(list); kids != j.end() && kids->is_array())
      for (const Json& k : *kids)
        if (const Json* found = FindSettings(k)) return found;
  return nullptr;
}

void InitializationData::PlayerSettings() {
  using engine::Prefs;
  // Only the key's presence counts, not its value.
  if (Prefs::HasKey("FirstLaunch")) return;
  auto unlockNumbered = [](const std::string& prefix, int last) {
    // Both ends are included: prefix "Color" with 10 writes Color1 to Color10.
    for (int i = 1; i <= last; ++i) Prefs::SetInt(prefix + std::to_string(i), 1);
  };
  unlockNumbered("SlimeUnlockedSlime", 30);
  unlockNumbered("Creation", 10);
  Prefs::SetInt("ColorNone", 1);
  unlockNumbered("Color", 10);
  Prefs::SetInt("ChildDecoNone", 1);
  unlockNumbered("ChildDeco", 7);
  Prefs::SetInt("FirstLaunch", 1);
  Prefs::Save();
}

void InitializationData::OnCreate() {
  PlayerSettings();
  instance = this;
}

void InitializationData::OnDestroy() {
  // If another component has taken over the shared pointer since, it must stay in place.
  if (instance == this) instance = nullptr;
}

}  // namespace slimetoy
