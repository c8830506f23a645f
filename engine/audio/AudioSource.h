// AudioSource: plays an AudioClip from its node's position. Settings are plain
// fields read once per frame; the play state (isPlaying, time) is advanced by
// the audio mixer while an output device runs, and by the frame clock
// (Time::UnscaledDelta() × pitch, during OnUpdate) when there is no device, so
// a headless run sees a non-looping clip end after length / pitch seconds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClampedFloat.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class AudioSource : public CloneableComponent<AudioSource> {
 public:
  AudioSource() = default;
  // Copies the settings (clip, loop, volume, pitch, playOnAwake, mute); the
  // copy starts stopped.
  AudioSource(const AudioSource& o);
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  ClampedFloat<UnitNaNZero> volume = 1.0f;  // linear gain
  ClampedFloat<PitchRange> pitch = 1.0f;  // playback speed factor; also shifts the tone
  bool playOnAwake = false;                      // play each time the source becomes enabled
  bool mute = false;                             // silent, but the position still advances

  // Starts the clip from the beginning (restarts if already playing). Without a
  // clip, or on a source that is not active and enabled, logs a warning and
  // does nothing.
  void Play();
  // Stops and rewinds to 0.
  void Stop();
  // Holds the position; isPlaying() turns false until UnPause() or Play().
  void Pause();
  // Resumes a paused source where it was; no effect otherwise.
  void UnPause();
  // True from Play()/UnPause() until Stop(), Pause(), disabling, or the end of
  // a non-looping clip.
  bool isPlaying() const { return playing_ && !paused_; }
  bool IsPaused() const { return paused_; }

  // Play position in seconds within the clip, in [0, length].
  float time() const { return static_cast<float>(position_); }
  // Seeks; clamped to [0, length]. Keeps the play state.
  void SetTime(float seconds);

  // World position used for panning (the node's position).
  Vec3 Position() const;

  // Every enabled source on an active node, in the order they were enabled.
  static const std::vector<AudioSource*>& AllSources();

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  friend class AudioMixer;
  // Frame-clock step when no device drives playback: advances by dt × pitch,
  // wrapping (loop) or stopping at the end.
  void AdvanceBy(double seconds);
  void Unregister();
  // True while a running output device's mixer owns the play positions.
  static bool& MixerOwnsClock();

  bool playing_ = false;
  bool paused_ = false;
  double position_ = 0;      // seconds into the clip
  int64_t playFrame_ = -1;   // frame of the last Play(): that frame is not advanced
  uint64_t playId_ = 0;      // new id per Play(); the mixer matches its voices by it
  uint32_t seekSerial_ = 0;  // bumped whenever the main thread sets the position
};

}  // namespace engine
