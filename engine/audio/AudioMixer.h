// AudioMixer: mixes every playing AudioSource into interleaved float stereo.
// The main thread calls Update() once per frame: it reads back the play
// positions the audio thread reached, then publishes a snapshot of the sources
// (clip, gains, pitch, loop, position). The audio thread calls Mix(), which
// never allocates and never waits: it takes the newest snapshot with a
// try_lock and otherwise keeps mixing the one it has.
//
// While SetOwnsClock(true) is in force (an output device runs), the mixer
// owns the play positions and sources follow it; otherwise sources advance by
// the frame clock themselves, so isPlaying()/time() behave alike either way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClampedFloat.h"

namespace engine {

class AudioSource;

class AudioMixer {
 public:
  static constexpr int kMaxVoices = 64;  // sources heard at once; more are kept silent

  explicit AudioMixer(int sampleRate = 48000);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  int SampleRate() const { return sampleRate_; }

  // Output gain after the sum of the sources, before the limiter.
  ClampedFloat<UnitNaNOne> masterVolume = 1.0f;
  // Silences the output (the sources play on, unheard); masterVolume is kept.
  bool muted = false;
  // Stereo spread: 0 = centred (off), 1 = a source `panWidth` to the side is
  // silent on the far channel. Kept mild by default.
  ClampedFloat<UnitNaNZero> panStrength = 0.2f;
  float panWidth = 3.0f;  // world units from the listener for full spread

  // Main thread, once per frame: every enabled source, the listener at world
  // x `listenerX` (the main loop passes the main camera's), and
  // Time::UnscaledDelta() as the frame time.
  void Update(float listenerX);
  // Same with explicit inputs; `frameSeconds` advances sources that got no
  // voice (more than kMaxVoices playing) while the mixer owns the clock.
  void Update(std::span<AudioSource* const> sources, float listenerX, float frameSeconds);

  // Audio thread: fills out.size() / 2 stereo frames (L R L R ...); an odd
  // trailing float is zeroed. Safe to call concurrently with Update().
  void Mix(std::span<float> out) noexcept;

  // Whether Mix() owns the play positions (the device sets it while running).
  void SetOwnsClock(bool on);
  bool OwnsClock() const { return ownsClock_; }

  // Number of voices in the last published snapshot (main thread).
  int ActiveVoiceCount() const { return publishedVoices_; }

  // The limiter's transfer curve: identity up to 0.9, then a smooth knee that
  // approaches 1 and never exceeds it (exposed for tests and tools).
  static float SoftClip(float x);

 private:
  struct Command {
    const AudioClip* clip = nullptr;  // null: slot unused
    uint64_t playId = 0;
    uint32_t seekSerial = 0;
    double startFrame = 0;  // clip frame to (re)start from when the voice is new or sought
    double step = 1;        // clip frames per output frame (pitch × rate ratio)
    float gainL = 0, gainR = 0;
    bool loop = false;
  };
  struct Snapshot {
    std::array<Command, kMaxVoices> commands;
    uint64_t generation = 0;
    float master = 1;
  };
  struct Voice {
    uint64_t playId = 0;
    uint32_t seekSerial = 0;
    double frame = 0;  // read position in clip frames
    bool ended = false;
  };
  struct Feedback {
    uint64_t playId = 0;
    uint32_t seekSerial = 0;
    double seconds = 0;
    bool ended = false;
  };
  // Clips the snapshot of one generation points at, kept alive on the main
  // thread so the audio thread never frees memory.
  struct HeldClips {
    uint64_t generation = ~0ull;  // none yet
    std::array<std::shared_ptr<AudioClip>, kMaxVoices> clips;
  };

  void ReadBack(std::span<AudioSource* const> sources, float frameSeconds);
  void Publish(std::span<AudioSource* const> sources, float listenerX);
  int FindSlot(uint64_t playId) const;
  void PublishFeedback() noexcept;  // audio thread: positions for ReadBack
  void MixVoice(const Command& c, Voice& v, std::span<float> out, size_t frames) noexcept;

  const int sampleRate_;
  bool ownsClock_ = false;
  int publishedVoices_ = 0;

  // Main thread only.
  std::array<uint64_t, kMaxVoices> slotPlayId_{};
  Snapshot building_;
  std::array<Feedback, kMaxVoices> feedbackCopy_{};
  std::array<HeldClips, 3> held_;
  uint64_t nextGeneration_ = 1;
  uint64_t lastPublished_ = 0;  // generation last written to pending_
  uint64_t lastConsumed_ = 0;   // audio thread's generation as last seen
  bool warnedOverflow_ = false;

  // Shared, guarded by mutex_.
  std::mutex mutex_;
  Snapshot pending_;
  uint64_t consumedGeneration_ = 0;
  std::array<Feedback, kMaxVoices> feedback_{};

  // Audio thread only.
  Snapshot active_;
  std::array<Voice, kMaxVoices> voices_{};
  float limiterGain_ = 1;
  float limiterRelease_ = 0;  // per-frame recovery factor toward unity gain
};

}  // namespace engine
