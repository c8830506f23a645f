// Preload: files read and decoded ahead of use on a worker thread, so that a
// scene loading in the background (SceneManager::LoadSceneAsync) leaves the
// main thread only the GL uploads and the creation of nodes and components.
//
// A Job reads the files it is given and every asset they name, and the
// assets those name (the strings of a JSON asset, the names in a slime
// record), and keeps each one decoded: an image's pixels, a sound's samples,
// a JSON document, a slime record. The loaders (resource store, sounds,
// slime files, scene files) Take() the decoded object instead of reading the
// file; an entry is given out once, and not at all when its file changed
// since it was read (size or modification time), so a loader never sees
// stale data. A file that does not decode is simply not kept: its loader
// then reads it as usual and reports the error itself.
//
// Kinds of file are registered by the layer that owns the decoded type (the
// JSON kinds are built in). Thread-safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class Preload {
 public:
  // Decodes a file's bytes on the worker; may append asset references that
  // the file names (resolved like the strings of a JSON asset). Throws for
  // bad data.
  using Decoder = std::function<std::shared_ptr<void>(std::span<const uint8_t> bytes, const std::string& path,
                                                      std::vector<std::string>& references)>;

  // Files named "<asset folder>/" + prefix + reference + suffix are of this
  // kind; a reference is looked up under each prefix (none: the kind is read
  // only when a Job names the file itself). Replaces a kind of the same suffix.
  template <class T>
  static void RegisterKind(std::string suffix, std::vector<std::string> prefixes, Decoder decode) {
    AddKind(std::move(suffix), std::move(prefixes), UINT64_MAX, std::move(decode), typeid(T));
  }
  // The same for files that are not read at all beyond `maxBytes` (files
  // from outside: the loader then reads and refuses them itself).
  template <class T>
  static void RegisterKind(std::string suffix, std::vector<std::string> prefixes, uint64_t maxBytes, Decoder decode) {
    AddKind(std::move(suffix), std::move(prefixes), maxBytes, std::move(decode), typeid(T));
  }

  // The decoded object a Job kept for the file at `path` (the loader's full
  // path), or null; taken out of the store.
  template <class T>
  static std::shared_ptr<T> Take(const std::string& path) {
    return std::static_pointer_cast<T>(TakeAs(path, typeid(T)));
  }

  class Job;
  // Starts a worker reading `files` (full paths) and what they name.
  static std::shared_ptr<Job> Start(std::vector<std::string> files);

  // Drops every entry not taken yet (after the scene they were read for started).
  static void Clear();
  // Entries kept and not yet taken.
  static size_t Size();
  // Paths taken since the last ForgetTaken (tests and benchmarks).
  static std::vector<std::string> Taken();
  static void ForgetTaken();

 private:
  static void AddKind(std::string suffix, std::vector<std::string> prefixes, uint64_t maxBytes, Decoder decode,
                      std::type_index type);
  static std::shared_ptr<void> TakeAs(const std::string& path, std::type_index type);
};

// One background read. Its destructor stops the worker (after the file in
// hand) and waits for it.
class Preload::Job {
 public:
  ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // Work done, 0 to 1: bytes read and decoded over the bytes of every file
  // found so far (it can fall back a little when a decoded file names more).
  float Progress() const;
  bool Done() const;
  // Blocks until the worker has finished.
  void Wait();
  // Without worker threads (the browser build) the files are read here, a
  // slice of a frame's time per call; with a worker it does nothing.
  void Advance();
  // Blocks until the worker has finished or `until` has come; returns Done().
  bool WaitUntil(std::chrono::steady_clock::time_point until);
  // Full paths of the files read so far, in the order read.
  std::vector<std::string> Files() const;

  struct State;  // shared with the worker

 private:
  friend class Preload;
  explicit Job(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace engine
