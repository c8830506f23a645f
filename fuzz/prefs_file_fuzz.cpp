// Fuzzes the preferences file: the input becomes "prefs.json" of a scratch
// user data folder and is read through the public API. Whatever loads must
// survive a Save and a reload unchanged, without the reload calling the
// written file damaged; a file reported damaged must be kept, byte for byte,
// beside the new one; and no byte of the file may reach the log unescaped.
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
  bool damaged = false;
  {
    engine::LogCapture quiet;
    for (const std::string& key : keys) before.push_back(Read(key));
    damaged = quiet.Has(engine::LogLevel::Warning, "is damaged");
    for (const engine::LogLine& line : quiet.Lines())
      for (char c : line.text)
        if (c < 0x20 || c > 0x7E) std::abort();  // raw file bytes in the log
  }
  Prefs::SetString(kMarker, "saved");
  {
    engine::LogCapture quiet;
    Prefs::Save();
  }
  // The damaged file is kept beside the new one, then cleared for the next input.
  int kept = 0;
  for (const std::string& name : engine::files::ListFiles(fuzzsupport::ScratchDir())) {
    if (name.rfind("prefs.json.damaged-", 0) != 0) continue;
    const std::string path = engine::files::Join(fuzzsupport::ScratchDir(), name);
    if (engine::files::ReadText(path) != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
    engine::files::Remove(path);
    ++kept;
  }
  if (kept != (damaged ? 1 : 0)) std::abort();
  Prefs::Unload();
  engine::LogCapture log;
  for (size_t k = 0; k < keys.size(); ++k)
    if (!(Read(keys[k]) == before[k])) std::abort();  // a value changed on its way through the file
  if (Prefs::GetString(kMarker) != "saved" || log.Count(engine::LogLevel::Warning) != 0)
    std::abort();  // the store could not read what it wrote
  return 0;
}
