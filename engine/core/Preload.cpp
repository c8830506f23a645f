#include "engine/core/Preload.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Resources.h"
#include "engine/core/Threads.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct Kind {
  std::string suffix;
  std::vector<std::string> prefixes;
  uint64_t maxBytes;
  Preload::Decoder decode;
  std::type_index type;
};

// What a file looked like when it was read: a later change makes its entry stale.
struct Stamp {
  uintmax_t size = 0;
  fs::file_time_type written{};
  bool operator==(const Stamp&) const = default;
};

// The error_code overloads turn a missing or unreadable file into nullopt. RunJob calls this
// outside its try block too, where an exception would leave the worker thread and end the process.
std::optional<Stamp> StampOf(const std::string& path) {
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (ec || !fs::is_regular_file(st)) return std::nullopt;
  Stamp s;
  s.size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  s.written = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return s;
}

struct Entry {
  std::shared_ptr<void> object;
  // The void pointer has lost its type and static_pointer_cast checks nothing, so TakeAs compares
  // this before Take casts back.
  std::type_index type;
  Stamp stamp;
};

// Every string of a JSON document: the asset references it may hold.
void CollectStrings(const nlohmann::json& doc, std::vector<std::string>& out) {
  // An explicit stack keeps deep nesting off the call stack. Iterating an object gives its values,
  // so member names are not collected. The last child comes out first: {"mesh": "a", "parts":
  // ["b", "c"]} yields c, b, a.
  std::vector<const nlohmann::json*> stack{&doc};
  while (!stack.empty()) {
    const nlohmann::json* j = stack.back();
    stack.pop_back();
    if (j->is_string()) out.push_back(j->get<std::string>());
    else if (j->is_structured())
      for (const auto& child : *j) stack.push_back(&child);
  }
}

std::shared_ptr<void> DecodeJson(std::span<const uint8_t> bytes, const std::string&, std::vector<std::string>& refs) {
  auto doc = std::make_shared<nlohmann::json>(nlohmann::json::parse(bytes.begin(), bytes.end()));
  CollectStrings(*doc, refs);
  return doc;
}

struct Store {
  Store() {
    // The JSON assets: scene files (read only when a job names them), node
    // templates, materials and meshes (named by their asset path).
    kinds.push_back({".scene.json", {}, UINT64_MAX, DecodeJson, typeid(nlohmann::json)});
    for (const char* suffix : {".node.json", ".mat.json", ".mesh.json"})
      kinds.push_back({suffix, {""}, UINT64_MAX, DecodeJson, typeid(nlohmann::json)});
  }
  std::mutex mutex;
  std::vector<Kind> kinds;
  std::map<std::string, Entry> entries;
  std::vector<std::string> taken;
};

Store& S() {
  static Store s;
  return s;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  // The strict comparison refuses a name that is nothing but the suffix, and it keeps the
  // subtraction from wrapping.
  return s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The kind of `path` by its longest matching suffix, if any.
const Kind* KindOf(const std::vector<Kind>& kinds, const std::string& path) {
  // The result points into `kinds`, which must not change while it is in use; a job searches its
  // own copy.
  const Kind* best = nullptr;
  for (const Kind& k : kinds)
    if (EndsWith(path, k.suffix) && (!best || k.suffix.size() > best->suffix.size())) best = &k;
  return best;
}

// References longer than this are no asset names.
constexpr size_t kMaxReference = 256;

}  // namespace

struct Preload::Job::State {
  std::vector<std::string> initial;
  std::vector<Kind> kinds;  // as registered when the job started
  std::string assetDir;
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  std::atomic<uint64_t> found{0};     // weight of every file found (bytes + 1)
  std::atomic<uint64_t> finished{0};  // weight of the files read and decoded
  mutable std::mutex mutex;
  std::vector<std::string> files;     // read so far
  std::condition_variable finished_;  // notified (under mutex) when done
  std::mutex waitMutex;
  std::thread worker;
  // The walk, kept between slices when there is no worker thread.
  std::deque<std::pair<std::string, uint64_t>> queue;
  std::set<std::string> seenFiles, seenRefs;
};

namespace {

using JobClock = std::chrono::steady_clock;

void AddFile(Preload::Job::State& st, const std::string& path) {
  if (!st.seenFiles.insert(path).second) return;
  std::optional<Stamp> stamp = StampOf(path);
  if (!stamp) return;
  const uint64_t weight = stamp->size + 1;
  st.found += weight;
  st.queue.emplace_back(path, weight);
}

// Reads files until the queue is empty, a stop is asked, or `until` has passed.
void RunJob(Preload::Job::State& st, JobClock::time_point until = JobClock::time_point::max()) {
  auto& queue = st.queue;
  auto& seenRefs = st.seenRefs;
  auto add = [&](const std::string& path) { AddFile(st, path); };
  while (!queue.empty() && !st.stop && JobClock::now() < until) {
    auto [path, weight] = queue.front();
    queue.pop_front();
    std::vector<std::string> refs;
    if (const Kind* kind = KindOf(st.kinds, path)) {
      // Stamped before reading: a change during the read makes the entry stale, never wrong.
      std::optional<Stamp> stamp = StampOf(path);
      try {
        if (!stamp) throw FileNotFoundError(path);
        std::vector<uint8_t> bytes = files::ReadBytes(path, kind->maxBytes);
        std::shared_ptr<void> object = kind->decode(bytes, path, refs);
        if (object) {
          Store& s = S();
          std::lock_guard<std::mutex> lock(s.mutex);
          s.entries.insert_or_assign(path, Entry{std::move(object), kind->type, *stamp});
        }
      } catch (...) {
        // Not kept: the loader reads the file itself and reports what is wrong.
        refs.clear();
      }
    }
    {
      std::lock_guard<std::mutex> lock(st.mutex);
      st.files.push_back(path);
    }
    st.finished += weight;
    for (const std::string& ref : refs) {
      if (ref.empty() || ref.size() > kMaxReference || !seenRefs.insert(ref).second) continue;
      for (const Kind& kind : st.kinds)
        for (const std::string& prefix : kind.prefixes) {
          const std::string asset = prefix + ref;
          if (!Resources::IsSafePath(asset)) continue;
          const std::string file = files::Join(st.assetDir, asset + kind.suffix);
          std::error_code ec;
          if (fs::is_regular_file(file, ec)) add(file);
        }
    }
  }
  if (queue.empty() || st.stop) {
    {
      std::lock_guard<std::mutex> lock(st.mutex);
      st.done = true;
    }
    st.finished_.notify_all();
  }
}

// Without a worker a job reads for this long per Advance (a frame of the
// loading scene), so the page keeps drawing its progress.
constexpr double kSliceSeconds = 0.012;

}  // namespace

void Preload::AddKind(std::string suffix, std::vector<std::string> prefixes, uint64_t maxBytes, Decoder decode,
                      std::type_index type) {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  Kind kind{std::move(suffix), std::move(prefixes), maxBytes, std::move(decode), type};
  auto it = std::find_if(s.kinds.begin(), s.kinds.end(), [&](const Kind& k) { return k.suffix == kind.suffix; });
  if (it != s.kinds.end()) *it = std::move(kind);
  else s.kinds.push_back(std::move(kind));
}

std::shared_ptr<void> Preload::TakeAs(const std::string& path, std::type_index type) {
  Entry entry{nullptr, typeid(void), {}};
  {
    Store& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.entries.find(path);
    // On a type mismatch the entry stays for a caller asking for the right type.
    if (it == s.entries.end() || it->second.type != type) return nullptr;
    entry = std::move(it->second);
    s.entries.erase(it);
  }
  // The entry has already left the store, so a stale one is dropped for good, and the disk is
  // queried without holding the lock.
  std::optional<Stamp> now = StampOf(path);
  if (!now || !(*now == entry.stamp)) return nullptr;  // changed since it was read
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.taken.push_back(path);
  return entry.object;
}

std::shared_ptr<Preload::Job> Preload::Start(std::vector<std::string> files) {
  auto state = std::make_shared<Job::State>();
  state->initial = std::move(files);
  state->assetDir = Paths::AssetDir();
  {
    Store& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    state->kinds = s.kinds;
  }
  for (const std::string& path : state->initial) AddFile(*state, path);
  if constexpr (kWorkerThreads) {
    state->worker = std::thread([st = state.get()] { RunJob(*st); });
  } else if (state->queue.empty()) {
    state->done = true;
  }
  return std::shared_ptr<Job>(new Job(state));
}

// Does not stop a running job, which can still add entries afterwards.
void Preload::Clear() {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.entries.clear();
}

size_t Preload::Size() {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.entries.size();
}

std::vector<std::string> Preload::Taken() {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.taken;
}

void Preload::ForgetTaken() {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.taken.clear();
}

Preload::Job::Job(std::shared_ptr<State> state) : state_(std::move(state)) {}

Preload::Job::~Job() {
  // Set before waiting, or the join would last until the whole queue was read.
  state_->stop = true;
  Wait();
}

float Preload::Job::Progress() const {
  const uint64_t found = state_->found.load(), finished = state_->finished.load();
  // Covers a job that was stopped early or found no files, whose weights alone would not give 1.
  if (state_->done) return 1.0f;
  return found == 0 ? 0.0f : static_cast<float>(static_cast<double>(finished) / static_cast<double>(found));
}

bool Preload::Job::Done() const { return state_->done; }

void Preload::Job::Wait() {
  std::lock_guard<std::mutex> lock(state_->waitMutex);
  if (state_->worker.joinable()) state_->worker.join();
  if (!kWorkerThreads && !state_->done) RunJob(*state_);
}

void Preload::Job::Advance() {
  if constexpr (!kWorkerThreads) {
    if (state_->done) return;
    std::lock_guard<std::mutex> lock(state_->waitMutex);
    RunJob(*state_, JobClock::now() + std::chrono::duration_cast<JobClock::duration>(
                                         std::chrono::duration<double>(kSliceSeconds)));
  }
}

bool Preload::Job::WaitUntil(std::chrono::steady_clock::time_point until) {
  if constexpr (!kWorkerThreads) {
    // Nobody else reads: the wait is spent reading.
    if (!state_->done) {
      std::lock_guard<std::mutex> lock(state_->waitMutex);
      RunJob(*state_, until);
    }
    return state_->done;
  }
  std::unique_lock<std::mutex> lock(state_->mutex);
  return state_->finished_.wait_until(lock, until, [this] { return state_->done.load(); });
}

std::vector<std::string> Preload::Job::Files() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->files;
}

}  // namespace engine
