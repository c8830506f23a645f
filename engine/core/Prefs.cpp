#include "engine/core/Prefs.h"

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/JsonValues.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
  std::mutex mutex;
  bool loaded = false;
  bool dirty = false;
  std::map<std::string, Value> values;
};

Store& S() {
  static Store s;
  return s;
}

// JSON has no NaN or infinity: those floats are kept as the strings "NaN",
// "Infinity" and "-Infinity", so one odd value never damages the whole file.
nlohmann::json FloatJson(float f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  return f;
}

std::optional<float> NonFinite(const std::string& text) {
  if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
  if (text == "Infinity") return std::numeric_limits<float>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
  return std::nullopt;
}

// File form: {"version": 1, "values": {"key": {"int": 1}, "k2": {"float": 0.5}, "k3": {"string": "x"}}}
void Load(Store& s) {
  if (s.loaded) return;
  s.loaded = true;
  s.values.clear();
  std::string path = Prefs::FilePath();
  if (!files::Exists(path)) return;
  try {
    nlohmann::json doc = nlohmann::json::parse(files::ReadText(path));
    const nlohmann::json& vals = doc.at("values");
    if (!vals.is_object()) throw FormatError("values is not an object");
    std::map<std::string, Value> loaded;
    for (auto it = vals.begin(); it != vals.end(); ++it) {
      const nlohmann::json& v = it.value();
      if (!v.is_object() || v.size() != 1) throw FormatError("bad entry " + it.key());
      // A number beyond its type makes the file damaged too: the store never
      // writes one, and taking it would change the value (an int wraps) or
      // lose them all (a float read as infinity is saved as null).
      if (v.contains("int") && v["int"].is_number_integer()) {
        loaded[it.key()] = json::ToInt(v["int"], it.key());
      } else if (v.contains("float") && v["float"].is_number()) {
        loaded[it.key()] = json::ToFloat(v["float"], it.key());
      } else if (v.contains("float") && v["float"].is_string() && NonFinite(v["float"].get<std::string>())) {
        loaded[it.key()] = *NonFinite(v["float"].get<std::string>());
      } else if (v.contains("string") && v["string"].is_string()) {
        loaded[it.key()] = v["string"].get<std::string>();
      } else {
        throw FormatError("bad entry " + it.key());
      }
    }
    s.values = std::move(loaded);
  } catch (const std::exception& e) {
    log::Warning("Preferences file " + path + " is damaged and was ignored (" + e.what() + ")");
    s.values.clear();
    s.dirty = true;  // the next Save replaces the damaged file
  }
}

template <class T>
T Get(const std::string& key, T def) {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  Load(s);
  auto it = s.values.find(key);
  if (it == s.values.end()) return def;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return def;
}

void Set(const std::string& key, Value v) {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  Load(s);
  s.values[key] = std::move(v);
  s.dirty = true;
}

}  // namespace

int Prefs::GetInt(const std::string& key, int d) { return Get<int>(key, d); }
float Prefs::GetFloat(const std::string& key, float d) { return Get<float>(key, d); }
std::string Prefs::GetString(const std::string& key, const std::string& d) { return Get<std::string>(key, d); }
void Prefs::SetInt(const std::string& key, int value) { Set(key, value); }
void Prefs::SetFloat(const std::string& key, float value) { Set(key, value); }
void Prefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }

bool Prefs::HasKey(const std::string& key) {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  Load(s);
  return s.values.count(key) > 0;
}

void Prefs::DeleteKey(const std::string& key) {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  Load(s);
  if (s.values.erase(key)) s.dirty = true;
}

void Prefs::DeleteAll() {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  Load(s);
  s.values.clear();
  s.dirty = true;
}

void Prefs::Save() {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.loaded || !s.dirty) return;
  nlohmann::json vals = nlohmann::json::object();
  for (const auto& [key, v] : s.values) {
    if (const int* i = std::get_if<int>(&v)) vals[key] = {{"int", *i}};
    else if (const float* f = std::get_if<float>(&v)) vals[key] = {{"float", FloatJson(*f)}};
    else vals[key] = {{"string", std::get<std::string>(v)}};
  }
  nlohmann::json doc = {{"version", 1}, {"values", vals}};
  try {
    files::WriteAtomic(FilePath(), doc.dump(1) + "\n");
    s.dirty = false;
  } catch (const std::exception& e) {
    log::Error(std::string("Cannot save preferences: ") + e.what());
  }
}

std::string Prefs::FilePath() { return files::Join(Paths::UserDataDir(), "prefs.json"); }

void Prefs::Unload() {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.loaded = false;
  s.dirty = false;
  s.values.clear();
}

}  // namespace engine
