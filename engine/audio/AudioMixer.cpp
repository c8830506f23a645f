#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

constexpr float kKnee = 0.9f;
constexpr double kLimiterReleaseSeconds = 0.25;

// Adds one voice into `out` (stereo frames), reading the clip from `frame`
// on with linear interpolation and leaving `frame` where it stopped. Away from the clip's last sample a tight loop
// runs without edge checks; the edge itself (wrap or end) goes sample by sample.
template <int Channels>
void MixRunImpl(const AudioClip& clip, double step, float gainL, float gainR, bool loop, double& frame,
                bool& ended, float* out, size_t frames) noexcept {
  const float* d = clip.Samples().data();
  const size_t n = clip.SampleCount();
  const double length = static_cast<double>(n);
  double pos = frame;
  size_t f = 0;
  while (f < frames) {
    if (pos >= length) {
      if (!loop || n == 0) {
        ended = true;
        break;
      }
      pos = std::fmod(pos, length);
    }
    // Frames that certainly read two samples inside the clip; one frame of
    // margin absorbs the rounding of the repeated additions.
    double room = (length - 1.0 - pos) / step - 1.0;
    size_t run = room > 0 ? static_cast<size_t>(std::min(room, static_cast<double>(frames - f))) : 0;
    for (size_t k = 0; k < run; ++k, ++f) {
      const int64_t i = static_cast<int64_t>(pos);
      const float t = static_cast<float>(pos - static_cast<double>(i));
      const float* p = d + i * Channels;
      float l = p[0] + (p[Channels] - p[0]) * t;
      float r = l;
      if constexpr (Channels == 2) r = p[1] + (p[3] - p[1]) * t;
      out[2 * f] += gainL * l;
      out[2 * f + 1] += gainR * r;
      pos += step;
    }
    if (run > 0) continue;
    // Near the last sample: the one after it is the first again when
    // looping, silence otherwise.
    const size_t i = static_cast<size_t>(pos);
    const float t = static_cast<float>(pos - static_cast<double>(i));
    const bool past = i + 1 >= n && !loop;
    const size_t j = i + 1 >= n ? 0 : i + 1;
    float l0 = d[i * Channels], l1 = past ? 0.0f : d[j * Channels];
    float l = l0 + (l1 - l0) * t;
    float r = l;
    if constexpr (Channels == 2) {
      float r0 = d[i * 2 + 1], r1 = past ? 0.0f : d[j * 2 + 1];
      r = r0 + (r1 - r0) * t;
    }
    out[2 * f] += gainL * l;
    out[2 * f + 1] += gainR * r;
    pos += step;
    ++f;
  }
  if (!ended && pos >= length) {
    if (loop && n > 0) pos = std::fmod(pos, length);
    else ended = true;
  }
  frame = pos;
}

}  // namespace

AudioMixer::AudioMixer(int sampleRate) : sampleRate_(sampleRate) {
  if (sampleRate < 8000 || sampleRate > 384000)
    throw ArgumentError("Audio mixer: sample rate " + std::to_string(sampleRate) + " is outside 8000..384000");
  limiterRelease_ = static_cast<float>(1.0 - std::exp(-1.0 / (kLimiterReleaseSeconds * sampleRate)));
}

AudioMixer::~AudioMixer() {
  if (ownsClock_) AudioSource::MixerOwnsClock() = false;
}

void AudioMixer::SetOwnsClock(bool on) {
  ownsClock_ = on;
  AudioSource::MixerOwnsClock() = on;
}

float AudioMixer::SoftClip(float x) {
  float a = std::fabs(x);
  if (a <= kKnee) return x;
  float y = kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee));
  return std::copysign(y, x);
}

int AudioMixer::FindSlot(uint64_t playId) const {
  for (int i = 0; i < kMaxVoices; ++i)
    if (slotPlayId_[static_cast<size_t>(i)] == playId) return i;
  return -1;
}

void AudioMixer::Update(float listenerX) { Update(AudioSource::AllSources(), listenerX, Time::UnscaledDelta()); }

void AudioMixer::Update(std::span<AudioSource* const> sources, float listenerX, float frameSeconds) {
  ReadBack(sources, frameSeconds);
  Publish(sources, listenerX);
}

void AudioMixer::ReadBack(std::span<AudioSource* const> sources, float frameSeconds) {
  {
    std::lock_guard lock(mutex_);
    feedbackCopy_ = feedback_;
  }
  if (!ownsClock_) return;
  double dt = std::isfinite(frameSeconds) && frameSeconds > 0 ? frameSeconds : 0.0;
  for (AudioSource* s : sources) {
    if (!s->isPlaying() || !s->clip) continue;
    int slot = FindSlot(s->playId_);
    if (slot < 0) {
      // No voice (just started, or more sources than voices): the frame clock
      // keeps it moving so it still ends on time.
      if (s->playFrame_ != Time::FrameCount()) s->AdvanceBy(dt * s->pitch.get());
      continue;
    }
    const Feedback& fb = feedbackCopy_[static_cast<size_t>(slot)];
    if (fb.playId != s->playId_ || fb.seekSerial != s->seekSerial_) continue;  // not heard yet
    if (fb.ended) {
      s->playing_ = false;
      s->paused_ = false;
      s->position_ = 0;
    } else {
      s->position_ = fb.seconds;
    }
  }
}

void AudioMixer::Publish(std::span<AudioSource* const> sources, float listenerX) {
  auto wantsVoice = [](const AudioSource* s) { return s->isPlaying() && s->clip != nullptr; };

  // Slots stay with their play id so the audio thread keeps its position.
  std::array<bool, kMaxVoices> keep{};
  for (AudioSource* s : sources)
    if (wantsVoice(s))
      if (int slot = FindSlot(s->playId_); slot >= 0) keep[static_cast<size_t>(slot)] = true;
  for (size_t i = 0; i < kMaxVoices; ++i)
    if (!keep[i]) slotPlayId_[i] = 0;

  // Pick the clip array no generation in use points at (one of the three
  // always qualifies: at most two generations are in use).
  size_t heldIndex = 0;
  while (held_[heldIndex].generation == lastConsumed_ || held_[heldIndex].generation == lastPublished_) ++heldIndex;
  HeldClips& held = held_[heldIndex];
  const uint64_t generation = nextGeneration_++;
  held.generation = generation;
  for (auto& c : held.clips) c.reset();
  for (auto& c : building_.commands) c = Command{};

  bool panOn = panStrength > 0.0f && panWidth > 0.0f && std::isfinite(panWidth) && std::isfinite(listenerX);
  int voices = 0;
  bool overflow = false;
  for (AudioSource* s : sources) {
    if (!wantsVoice(s)) continue;
    int slot = FindSlot(s->playId_);
    if (slot < 0) slot = FindSlot(0);
    if (slot < 0) {
      overflow = true;
      continue;
    }
    const size_t i = static_cast<size_t>(slot);
    slotPlayId_[i] = s->playId_;
    const AudioClip& clip = *s->clip;
    held.clips[i] = s->clip;

    float gain = s->mute ? 0.0f : s->volume.get();
    float pan = 0;
    if (panOn) {
      float x = s->Position().x;
      if (std::isfinite(x)) pan = mathf::Clamp((x - listenerX) / panWidth, -1.0f, 1.0f) * panStrength;
    }
    Command& c = building_.commands[i];
    c.clip = &clip;
    c.playId = s->playId_;
    c.seekSerial = s->seekSerial_;
    c.startFrame = s->position_ * clip.SampleRate();
    c.step = static_cast<double>(s->pitch.get()) * clip.SampleRate() / sampleRate_;
    c.gainL = gain * (pan > 0 ? 1.0f - pan : 1.0f);
    c.gainR = gain * (pan < 0 ? 1.0f + pan : 1.0f);
    c.loop = s->loop;
    ++voices;
  }
  if (overflow && !warnedOverflow_) {
    log::Warning("Audio: more than " + std::to_string(kMaxVoices) + " sources playing; the extra ones are silent");
    warnedOverflow_ = true;
  }
  publishedVoices_ = voices;
  building_.generation = generation;
  building_.master = muted ? 0.0f : masterVolume.get();

  std::lock_guard lock(mutex_);
  pending_ = building_;
  lastConsumed_ = consumedGeneration_;
  lastPublished_ = generation;
}

void AudioMixer::Mix(std::span<float> out) noexcept {
  std::fill(out.begin(), out.end(), 0.0f);
  const size_t frames = out.size() / 2;

  if (mutex_.try_lock()) {
    if (pending_.generation > active_.generation) {
      active_ = pending_;
      consumedGeneration_ = active_.generation;
    }
    mutex_.unlock();
  }

  for (size_t i = 0; i < kMaxVoices; ++i) {
    const Command& c = active_.commands[i];
    Voice& v = voices_[i];
    if (!c.clip) {
      v = Voice{};
      continue;
    }
    if (v.playId != c.playId || v.seekSerial != c.seekSerial) v = Voice{c.playId, c.seekSerial, c.startFrame, false};
    if (!v.ended) MixVoice(c, v, out, frames);
  }

  // Master gain, then a peak limiter (instant attack, slow release) ahead of
  // the soft knee, so a crowd of loud sources compresses instead of wrapping.
  const float master = active_.master;
  const size_t used = 2 * frames;
  float blockPeak = 0;
  for (size_t k = 0; k < used; ++k) {
    out[k] *= master;
    blockPeak = std::max(blockPeak, std::fabs(out[k]));
  }
  float g = limiterGain_;
  if (g == 1.0f && blockPeak <= kKnee) {  // the usual case: nothing to shape
    PublishFeedback();
    return;
  }
  for (size_t f = 0; f < frames; ++f) {
    float l = out[2 * f], r = out[2 * f + 1];
    float peak = std::max(std::fabs(l), std::fabs(r));
    if (peak * g > 1.0f) g = 1.0f / peak;
    out[2 * f] = SoftClip(l * g);
    out[2 * f + 1] = SoftClip(r * g);
    // Snap home once the residue is inaudible; float steps would stall short of 1.
    g = g < 0.9999f ? g + (1.0f - g) * limiterRelease_ : 1.0f;
  }
  limiterGain_ = g;
  PublishFeedback();
}

void AudioMixer::PublishFeedback() noexcept {
  if (mutex_.try_lock()) {
    for (size_t i = 0; i < kMaxVoices; ++i) {
      const Command& c = active_.commands[i];
      const Voice& v = voices_[i];
      Feedback& fb = feedback_[i];
      if (!c.clip) {
        fb = Feedback{};
        continue;
      }
      fb.playId = v.playId;
      fb.seekSerial = v.seekSerial;
      fb.seconds = v.frame / c.clip->SampleRate();
      fb.ended = v.ended;
    }
    mutex_.unlock();
  }
}

void AudioMixer::MixVoice(const Command& c, Voice& v, std::span<float> out, size_t frames) noexcept {
  if (c.clip->Channels() == 2)
    MixRunImpl<2>(*c.clip, c.step, c.gainL, c.gainR, c.loop, v.frame, v.ended, out.data(), frames);
  else
    MixRunImpl<1>(*c.clip, c.step, c.gainL, c.gainR, c.loop, v.frame, v.ended, out.data(), frames);
}

}  // namespace engine
