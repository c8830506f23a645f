/*
 * Plays keyframed clips by writing interpolated values into scene nodes. ClipsFromJson turns a
 * scene's JSON into clips and checks the key order that Evaluate depends on. Play picks a clip by
 * name and poses it at time 0; each update then advances the clock and poses again. Pose maps the
 * clock to a clip time, evaluates the tracks and sets the node properties. An empty current name
 * means nothing is playing.
 */
#include "engine/ui/Animator.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/core/JsonValues.h"
#include "engine/core/Log.h"
#include "engine/core/NodeRef.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

Vec3 Mix(Vec3 a, Vec3 b, float u) { return a + (b - a) * u; }

// Catmull-Rom through p1 (u = 0) and p2 (u = 1).
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u) {
  // The slope at p1 is half of p2 - p0, and at p2 half of p3 - p1, so neighbouring segments join
  // smoothly. Evenly spaced values 0, 1, 2, 3 at u = 0.5 give 1.5, as a straight line would.
  const float u2 = u * u, u3 = u2 * u;
  return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
         0.5f;
}

}  // namespace

Vec3 AnimTrack::Evaluate(float t, bool loop) const {
  if (keys.empty()) return {};
  // This return and the next leave at least two keys and a time strictly between the first and
  // last, which the segment search below needs.
  if (keys.size() == 1 || t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Finds the last key at or before t, stopping at the second to last so that i + 1 exists. With
  // keys at 0, 0.3 and 1.2, t = 0.5 gives i = 1 and u = 0.2 / 0.9, about 0.22.
  size_t i = 0;
  while (i + 2 < keys.size() && t >= keys[i + 1].time) ++i;
  const AnimKey& a = keys[i];
  const AnimKey& b = keys[i + 1];
  // Strictly increasing key times keep this divisor above zero.
  float u = (t - a.time) / (b.time - a.time);
  switch (curve) {
    case AnimCurve::Linear:
      return Mix(a.value, b.value, u);
    case AnimCurve::Smooth:
      // The slope is zero at both keys: u = 0.25 becomes about 0.156, while 0.5 stays 0.5.
      return Mix(a.value, b.value, u * u * (3.0f - 2.0f * u));
    case AnimCurve::Spline: {
      // Neighbours beyond the ends: the other end of a loop (whose last key
      // repeats the first), else the end key itself.
      const size_t n = keys.size();
      // In a loop A, B, C, A the first segment takes C as its neighbour, not the final A, which
      // would only repeat its own start; the last segment likewise takes B. Two keys have no such
      // neighbour, hence n > 2.
      Vec3 before = i > 0 ? keys[i - 1].value : loop && n > 2 ? keys[n - 2].value : a.value;
      Vec3 after = i + 2 < n ? keys[i + 2].value : loop && n > 2 ? keys[1].value : b.value;
      return CatmullRom(before, a.value, b.value, after, u);
    }
  }
  return a.value;
}

// The first of several clips with the same name wins. The pointer leads into `clips` and is
// invalid once that list is reallocated.
const AnimClip* Animator::FindClip(std::string_view name) const {
  for (const AnimClip& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

void Animator::Play(std::string_view clip) {
  time_ = 0;
  if (clip.empty() || !FindClip(clip)) {
    if (!clip.empty()) log::Warning("Animator on " + Node().Name() + ": no clip \"" + std::string(clip) + "\"");
    current_.clear();
    return;
  }
  // The temporary copy lets `clip` be a view of current_ itself, as in Play(CurrentClip()).
  current_ = std::string(clip);
  Pose();
}

void Animator::Stop() {
  current_.clear();
  time_ = 0;
}

void Animator::OnStart() {
  // A clip already started through Play before this point keeps running.
  if (current_.empty() && !playOnStart.empty()) Play(playOnStart);
}

void Animator::OnUpdate() {
  if (current_.empty()) return;
  // Play has already shown time 0, so the first update moves on before posing.
  time_ += Time::Delta() * speed;
  Pose();
}

void Animator::Pose() {
  // Looked up by name on every pose, so `clips` may be replaced during playback. If the name is
  // gone the nodes keep their last pose.
  const AnimClip* clip = FindClip(current_);
  if (!clip) return;
  float t = time_;
  // At time 3.0 a clip of length 1.2 is posed at 0.6 when looping and at 1.2 when not. A length of
  // 0 leaves the time unwrapped, so tracks run through once and hold their last keys, even with
  // `loop` set.
  if (clip->length > 0) t = clip->loop ? std::fmod(t, clip->length) : std::min(t, clip->length);
  for (const AnimTrack& track : clip->tracks) {
    SceneNode* node = track.node.empty() ? &Node() : NodeRef::Resolve(Node(), track.node);
    // A path that leads nowhere skips just this track; the others still play.
    if (!node) continue;
    const Vec3 v = track.Evaluate(t, clip->loop);
    switch (track.property) {
      case AnimProperty::Position:
        if (auto* rect = node->GetComponent<RectTransform>()) rect->anchoredPosition = {v.x, v.y};
        else node->SetLocalPosition(v);
        break;
      case AnimProperty::Scale:
        node->SetLocalScale(v);
        break;
      case AnimProperty::Rotation:
        node->SetLocalEulerAngles(v);
        break;
      case AnimProperty::Alpha:
        // A graphic takes precedence over a canvas group on the same node; with neither, the track
        // has no effect.
        if (auto* graphic = node->GetComponent<Graphic>()) graphic->color.a = v.x;
        else if (auto* group = node->GetComponent<CanvasGroup>()) group->alpha = v.x;
        break;
    }
  }
}

// The first malformed entry throws, so a caller gets the complete list or nothing.
std::vector<AnimClip> Animator::ClipsFromJson(const nlohmann::json& list) {
  if (!list.is_array()) throw FormatError("clips: expected a list of clips");
  std::vector<AnimClip> clips;
  for (const nlohmann::json& jc : list) {
    if (!jc.is_object()) throw FormatError("clips: expected clip objects");
    AnimClip clip;
    clip.name = json::ToString(jc.value("name", nlohmann::json()), "clip name");
    const std::string where = "clip \"" + clip.name + "\"";
    clip.loop = json::GetBool(jc, "loop", true);
    if (!jc.contains("tracks") || !jc["tracks"].is_array()) throw FormatError(where + ": \"tracks\" must be a list");
    float last = 0;
    int number = 0;
    for (const nlohmann::json& jt : jc["tracks"]) {
      // Tracks are numbered from 1 in error messages.
      ++number;
      const std::string at = where + ", track " + std::to_string(number);
      if (!jt.is_object()) throw FormatError(at + ": expected an object");
      AnimTrack track;
      track.node = json::GetString(jt, "node", "");
      const std::string property = json::GetString(jt, "property", "");
      if (property == "position") track.property = AnimProperty::Position;
      else if (property == "scale") track.property = AnimProperty::Scale;
      else if (property == "rotation") track.property = AnimProperty::Rotation;
      else if (property == "alpha") track.property = AnimProperty::Alpha;
      else throw FormatError(at + ": \"property\" is one of position, scale, rotation, alpha");
      const std::string curve = json::GetString(jt, "curve", "linear");
      if (curve == "linear") track.curve = AnimCurve::Linear;
      else if (curve == "smooth") track.curve = AnimCurve::Smooth;
      else if (curve == "spline") track.curve = AnimCurve::Spline;
      else throw FormatError(at + ": \"curve\" is one of linear, smooth, spline");
      if (!jt.contains("keys") || !jt["keys"].is_array() || jt["keys"].empty())
        throw FormatError(at + ": \"keys\" must be a list of [time, value...]");
      for (const nlohmann::json& jk : jt["keys"]) {
        if (!jk.is_array() || jk.size() < 2 || jk.size() > 4) throw FormatError(at + ": a key is [time, value...]");
        AnimKey key;
        key.time = json::ToFloat(jk[0], at + " key time");
        std::vector<float> v;
        for (size_t i = 1; i < jk.size(); ++i) v.push_back(json::ToFloat(jk[i], at + " key value"));
        const bool alpha = track.property == AnimProperty::Alpha;
        if (alpha && v.size() != 1) throw FormatError(at + ": an alpha key is [time, alpha]");
        // A single value spreads by property: scale 0.9 becomes (0.9, 0.9, 0.9), rotation 45
        // becomes (0, 0, 45) and alpha goes into x. A single position value matches no case and
        // ends in the error below. Two values leave z at 1 for scale, so depth is not flattened,
        // and at 0 otherwise.
        if (v.size() == 1 && track.property == AnimProperty::Scale) key.value = {v[0], v[0], v[0]};
        else if (v.size() == 1 && track.property == AnimProperty::Rotation) key.value = {0, 0, v[0]};
        else if (v.size() == 1 && alpha) key.value = {v[0], 0, 0};
        else if (v.size() == 2) key.value = {v[0], v[1], track.property == AnimProperty::Scale ? 1.0f : 0.0f};
        else if (v.size() == 3) key.value = {v[0], v[1], v[2]};
        else throw FormatError(at + ": a position key is [time, x, y] or [time, x, y, z]");
        // Equal times are refused too, because Evaluate divides by the gap between keys. The first
        // key may come later than 0.
        if (key.time < 0 || (!track.keys.empty() && key.time <= track.keys.back().time))
          throw FormatError(at + ": key times must start at 0 or later and increase");
        track.keys.push_back(key);
      }
      // The check for an empty key list above makes back() valid.
      last = std::max(last, track.keys.back().time);
      clip.tracks.push_back(std::move(track));
    }
    // Tracks ending at 0.8 and 1.2 give a default of 1.2. A longer explicit length holds the last
    // values until the clip ends; a shorter one cuts off the later keys.
    clip.length = jc.contains("length") ? json::ToFloat(jc["length"], where + " length") : last;
    if (clip.length < 0) throw FormatError(where + ": \"length\" must not be negative");
    clips.push_back(std::move(clip));
  }
  return clips;
}

}  // namespace engine::ui
