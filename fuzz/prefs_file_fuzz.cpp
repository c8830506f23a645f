// Fuzzes the preferences file: the input becomes "prefs.json" of a scratch
// user data folder and is read through the public API. Whatever loads must
// survive a Save and a reload unchanged, without the reload calling the
// written file damaged.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "fuzz/FuzzSupport.h"

namespace {

using engine::Prefs;

constexpr const char* kMarker = "fuzz.marker";

struct Seen {
  bool has;
  int i;
  uint32_t f;  // bits, so NaN compares equal to itself
  std::string s;
  bool operator==(const Seen&) const = default;
};

Seen Read(const std::string& key) {
  float f = Prefs::GetFloat(key, -7.5f);
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return {Prefs::HasKey(key), Prefs::GetInt(key, -7), bits, Prefs::GetString(key, "\x01unset")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  engine::Paths::SetUserDataDir(fuzzsupport::ScratchDir());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::files::WriteAtomic(Prefs::FilePath(), data, size);
  Prefs::Unload();

  // The keys to compare: the app's own and whatever the file names.
  std::vector<std::string> keys = {"FirstLaunch", "FirstRunTime", "slimeName", "SlimeUnlockedSlime2"};
  nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
  if (doc.is_object() && doc.contains("values") && doc["values"].is_object())
    for (const auto& [key, value] : doc["values"].items())
      if (key != kMarker) keys.push_back(key);

  std::vector<Seen> before;
  {
    engine::LogCapture quiet;
    for (const std::string& key : keys) before.push_back(Read(key));
  }
  Prefs::SetString(kMarker, "saved");
  Prefs::Save();
  Prefs::Unload();
  engine::LogCapture log;
  for (size_t k = 0; k < keys.size(); ++k)
    if (!(Read(keys[k]) == before[k])) std::abort();  // a value changed on its way through the file
  if (Prefs::GetString(kMarker) != "saved" || log.Count(engine::LogLevel::Warning) != 0)
    std::abort();  // the store could not read what it wrote
  return 0;
}
