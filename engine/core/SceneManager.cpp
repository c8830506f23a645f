#include "engine/core/SceneManager.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Preload.h"

namespace engine {
namespace {

struct Entry {
  std::string name;
  SceneManager::Loader loader;
  std::vector<std::string> preload;
};

struct AsyncLoad {
  std::shared_ptr<SceneLoad> handle;
  std::shared_ptr<Preload::Job> job;  // reading ahead, until the scene is built
  int ticks = 0;                      // Ticks the job has had
  bool started = false;
  std::unique_ptr<Scene> scene;       // built, not yet active
};

// Share of the progress bar that the reading ahead fills.
constexpr float kReadShare = 0.8f;

struct State {
  std::vector<Entry> list;
  std::unique_ptr<Scene> active;
  std::optional<int> pending;  // build index of a LoadScene request
  std::deque<AsyncLoad> loads;  // LoadSceneAsync requests, oldest first
  std::function<std::vector<std::string>(const std::string&)> extraPreload;
  int preloadWaitTicks = -1;
  bool clearPreload = false;    // the scene read ahead for has had its first frame

  // At process exit the engine's other statics (node registry, log) may be
  // gone already, so scenes that still hold nodes are left to the OS instead
  // of being destroyed. Shut-down destroys them properly through Reset().
  ~State() {
    auto abandon = [](std::unique_ptr<Scene>& scene) {
      if (scene && !scene->Roots().empty()) (void)scene.release();
    };
    abandon(active);
    for (AsyncLoad& load : loads) abandon(load.scene);
  }
};

State& S() {
  static State s;
  return s;
}

// Runs the scene's loader into `scene`, which is loading. A scene without a
// loader starts empty.
void Build(int buildIndex, Scene& scene) {
  const Entry& entry = S().list[static_cast<size_t>(buildIndex)];
  if (!entry.loader) {
    log::Warning("Scene '" + entry.name + "' has no loader; it starts empty");
    return;
  }
  SceneManager::Loader loader = entry.loader;  // the loader may register scenes
  loader(scene);
}

// Makes `next` the active scene; the old scene is destroyed (its components
// see OnDisable/OnDestroy) before anything of the new one is created, except
// its roots marked to keep across loads, which move into `next`.
Scene& Replace(std::unique_ptr<Scene> next) {
  State& s = S();
  std::unique_ptr<Scene> old = std::move(s.active);
  if (old) next->AdoptRoots(old->TakeKeptRoots());
  s.active = std::move(next);
  old.reset();
  return *s.active;
}

}  // namespace

int SceneManager::RegisterScene(const std::string& name, Loader loader, std::vector<std::string> preload) {
  State& s = S();
  int index = BuildIndexOf(name);
  if (index < 0) {
    s.list.push_back({name, std::move(loader), std::move(preload)});
    return static_cast<int>(s.list.size()) - 1;
  }
  Entry& entry = s.list[static_cast<size_t>(index)];
  if (loader) entry.loader = std::move(loader);
  if (!preload.empty()) entry.preload = std::move(preload);
  return index;
}

void SceneManager::SetExtraPreload(std::function<std::vector<std::string>(const std::string&)> files) {
  S().extraPreload = std::move(files);
}

void SceneManager::SetPreloadWaitTicks(int ticks) { S().preloadWaitTicks = ticks; }

int SceneManager::SceneCount() { return static_cast<int>(S().list.size()); }

int SceneManager::BuildIndexOf(std::string_view name) {
  const auto& list = S().list;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return static_cast<int>(i);
  return -1;
}

std::string SceneManager::SceneNameAt(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= SceneCount()) return {};
  return S().list[static_cast<size_t>(buildIndex)].name;
}

Scene& SceneManager::ActiveScene() {
  State& s = S();
  if (!s.active) s.active = std::make_unique<Scene>("", -1);
  return *s.active;
}

void SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= SceneCount()) {
    log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded: the scene list has " + std::to_string(SceneCount()) + " scenes");
    return;
  }
  S().pending = buildIndex;
}

void SceneManager::LoadScene(const std::string& name) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    log::Error("Scene '" + name + "' couldn't be loaded: it is not in the scene list");
    return;
  }
  S().pending = index;
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(const std::string& name) {
  int index = BuildIndexOf(name);
  if (index < 0) throw ArgumentError("Scene '" + name + "' couldn't be loaded: it is not in the scene list");
  auto load = std::make_shared<SceneLoad>();
  load->name_ = name;
  load->buildIndex_ = index;
  AsyncLoad entry;
  entry.handle = load;
  S().loads.push_back(std::move(entry));
  return load;
}

void SceneManager::Tick() {
  State& s = S();
  if (s.pending) {
    int index = *s.pending;
    s.pending.reset();
    Scene& scene = Replace(std::make_unique<Scene>(s.list[static_cast<size_t>(index)].name, index));
    scene.BeginLoad();
    try {
      Build(index, scene);
    } catch (...) {
      scene.EndLoad();
      throw;
    }
    scene.EndLoad();
  }
  if (s.clearPreload) {
    Preload::Clear();
    s.clearPreload = false;
  }
  if (s.loads.empty()) return;
  AsyncLoad& front = s.loads.front();
  std::shared_ptr<SceneLoad> load = front.handle;
  if (!front.started) {
    front.started = true;
    const Entry& entry = s.list[static_cast<size_t>(load->buildIndex_)];
    std::vector<std::string> files = entry.preload;
    if (s.extraPreload)
      for (std::string& f : s.extraPreload(load->name_)) files.push_back(std::move(f));
    if (!files.empty()) {
      front.job = Preload::Start(std::move(files));
      return;
    }
  }
  if (front.job) {
    ++front.ticks;
    front.job->Advance();
    // With a fixed number of ticks the build comes at that tick whether the
    // worker finished early or must be waited for, so every run is the same.
    const bool fixed = s.preloadWaitTicks >= 0;
    if (fixed ? front.ticks < s.preloadWaitTicks : !front.job->Done()) {
      load->progress_ = std::max(load->progress_, kReadShare * front.job->Progress());
      return;
    }
    front.job->Wait();
    front.job.reset();
    load->progress_ = std::max(load->progress_, kReadShare);
  }
  if (!front.scene) {
    front.scene = std::make_unique<Scene>(load->name_, load->buildIndex_);
    front.scene->BeginLoad();
    try {
      Build(load->buildIndex_, *front.scene);
    } catch (...) {
      s.loads.pop_front();  // a failed load never completes
      throw;
    }
    load->progress_ = 0.9f;
  } else if (load->allowSceneActivation) {
    std::unique_ptr<Scene> next = std::move(front.scene);
    s.loads.pop_front();
    Replace(std::move(next)).EndLoad();
    load->progress_ = 1.0f;
    load->done_ = true;
    s.clearPreload = true;
  }
}

bool SceneManager::LoadNeedsFrames() {
  const State& s = S();
  if (s.pending || s.clearPreload) return true;  // a change to make, or a new scene's first frame to come
  if (s.loads.empty()) return false;
  const AsyncLoad& front = s.loads.front();
  // Not started, or built and waiting for its activation (the program
  // allows it in its next frame): the next Tick moves it on.
  if (!front.started || front.scene) return true;
  return !front.job || front.job->Done();
}

void SceneManager::SleepUntil(std::chrono::steady_clock::time_point until) {
  State& s = S();
  if (!s.loads.empty() && s.loads.front().job) {
    s.loads.front().job->WaitUntil(until);
    return;
  }
  std::this_thread::sleep_until(until);
}

void SceneManager::Reset() {
  State& s = S();
  s.pending.reset();
  s.loads.clear();
  s.clearPreload = false;
  Preload::Clear();
  s.list.clear();
  s.active = std::make_unique<Scene>("", -1);
}

}  // namespace engine
