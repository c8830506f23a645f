/*
 * Turns a scene file's "AudioSource" entry into a configured component. The registered factory
 * adds the source, then fetches its clip by path through LoadClip, which tries the shared cache,
 * then a preloaded clip, then the file itself.
 */
#include "engine/audio/AudioComponents.h"

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/audio/WavFile.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/JsonValues.h"
#include "engine/core/Log.h"
#include "engine/core/Preload.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneNode.h"

namespace engine {
namespace {

using json::Json;

// Sounds are read once per path and shared by every source that plays them.
std::shared_ptr<AudioClip> LoadClip(const std::string& path) {
  // Weak pointers let a clip be freed once its last user drops it; the next request for that path
  // then loads it again.
  static std::map<std::string, std::weak_ptr<AudioClip>> cache;
  if (auto clip = cache[path].lock()) return clip;
  if (!Resources::IsSafePath(path)) {
    log::Warning("Refused sound path: " + path);
    return nullptr;
  }
  std::string file = files::Join(Paths::AssetDir(), path + ".wav");
  try {
    auto clip = Preload::Take<AudioClip>(file);  // decoded by a background scene load
    if (!clip) clip = WavFile::Read(file);
    cache[path] = clip;
    return clip;
  } catch (const Error& e) {
    // A failure is not cached, so a later source with the same path tries again. The null clip
    // leaves the source silent instead of stopping the scene load.
    log::Warning("Missing sound asset: " + path + " (" + e.what() + ")");
    return nullptr;
  }
}

}  // namespace

void RegisterAudioComponents(ComponentRegistry& registry) {
  registry.Register("AudioSource", [](SceneNode& node, const Json& j) -> Component& {
    auto& c = AddConfigured<AudioSource>(node, j);
    if (j.contains("clip")) c.clip = LoadClip(json::ToString(j["clip"], "clip"));
    // The component's current value is the fallback, so a key left out keeps AudioSource's own
    // default.
    c.loop = json::GetBool(j, "loop", c.loop);
    c.volume = json::GetFloat(j, "volume", c.volume);
    c.pitch = json::GetFloat(j, "pitch", c.pitch);
    c.playOnAwake = json::GetBool(j, "playOnAwake", c.playOnAwake);
    c.mute = json::GetBool(j, "mute", c.mute);
    return c;
  });
}

}  // namespace engine
