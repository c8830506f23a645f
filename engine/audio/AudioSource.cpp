/*
 * Holds the play state of each source and keeps one shared list of the enabled ones. Enabling adds
 * a source and may start it; disabling stops it before taking it off the list. While the mixer
 * does not own the clock, OnUpdate moves the position by frame time scaled with the pitch, and
 * AdvanceBy wraps or ends it. Play, Stop, UnPause and SetTime bump the seek serial, which marks a
 * position set here rather than reached by playback.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

std::vector<AudioSource*>& Registry() {
  static std::vector<AudioSource*> sources;
  return sources;
}

// Ids start at 1, so 0, the id of a source that was never played, is not handed out.
uint64_t NextPlayId() {
  static uint64_t next = 0;
  return ++next;
}

}  // namespace

bool& AudioSource::MixerOwnsClock() {
  static bool owned = false;
  return owned;
}

AudioSource::AudioSource(const AudioSource& o)
    : CloneableComponent<AudioSource>(o),
      clip(o.clip),
      loop(o.loop),
      volume(o.volume),
      pitch(o.pitch),
      playOnAwake(o.playOnAwake),
      mute(o.mute) {}

AudioSource::~AudioSource() { Unregister(); }

const std::vector<AudioSource*>& AudioSource::AllSources() { return Registry(); }

void AudioSource::Unregister() {
  auto& r = Registry();
  // Does nothing when the source is not listed, so the destructor can run this after OnDisable
  // already has.
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void AudioSource::OnEnable() {
  Registry().push_back(this);
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
  Unregister();
}

void AudioSource::Play() {
  if (!clip) {
    log::Warning("AudioSource.Play on \"" + Node().Name() + "\": no audio clip assigned");
    return;
  }
  if (!IsActiveAndEnabled()) {
    log::Warning("AudioSource.Play on \"" + Node().Name() + "\": the source is not active and enabled");
    return;
  }
  playing_ = true;
  paused_ = false;
  position_ = 0;
  playFrame_ = Time::FrameCount();
  playId_ = NextPlayId();
  ++seekSerial_;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  position_ = 0;
  ++seekSerial_;
}

void AudioSource::Pause() {
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  // The mixer resumes from the position the main thread holds.
  ++seekSerial_;
}

void AudioSource::SetTime(float seconds) {
  double length = clip ? clip->LengthSeconds() : 0.0;
  // NaN would pass through the clamp, so a non-finite time seeks to 0 instead.
  double s = std::isfinite(seconds) ? static_cast<double>(seconds) : 0.0;
  position_ = std::clamp(s, 0.0, length);
  ++seekSerial_;
}

Vec3 AudioSource::Position() const { return Node().Position(); }

void AudioSource::OnUpdate() {
  if (MixerOwnsClock() || !isPlaying()) return;
  // A source started during this frame begins counting from the next one.
  if (playFrame_ == Time::FrameCount()) return;
  AdvanceBy(static_cast<double>(Time::UnscaledDelta()) * pitch.get());
}

void AudioSource::AdvanceBy(double seconds) {
  if (!isPlaying()) return;
  double length = clip ? clip->LengthSeconds() : 0.0;
  double p = position_ + seconds;
  if (p < length) {
    position_ = p;
  } else if (loop && length > 0) {
    // Keeps the overshoot: at 1.9 s of a 2 s clip, a 0.3 s step lands on 0.2 s.
    position_ = std::fmod(p, length);
  } else {
    playing_ = false;
    paused_ = false;
    position_ = 0;
  }
}

}  // namespace engine
