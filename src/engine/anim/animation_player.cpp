/*
 * Loads keyframed clips, moves the clock of the playing one and writes the sampled values onto the
 * target objects. play only marks a clip and rewinds it; no object changes until advance reaches
 * the clip and calls apply. Play state lives in the clips themselves, next to their content, and
 * play clears the flag on every clip before setting one.
 */
#include "engine/anim/animation_player.h"

#include <cmath>

#include "engine/core/field_reader.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace kaiwa {

namespace {

bool parseProperty(const std::string& s, AnimationPlayer::Property& out) {
  using P = AnimationPlayer::Property;
  if (s == "x")
    out = P::X;
  else if (s == "y")
    out = P::Y;
  else if (s == "scale_x")
    out = P::ScaleX;
  else if (s == "scale_y")
    out = P::ScaleY;
  else if (s == "scale")
    out = P::Scale;
  else if (s == "alpha")
    out = P::Alpha;
  else
    return false;
  return true;
}

// Before the first key its value holds, after the last key the last one. Keys must be in ascending
// time, since they are searched in list order and nothing sorts them. With keys (0, 0) and (0.5,
// 1), t = 0.25 gives u = 0.5 and the value 0.5.
float sample(const std::vector<AnimationPlayer::Key>& keys, float t) {
  // A track whose keys were all refused samples as 0, and apply still writes that to its property.
  if (keys.empty()) return 0.0f;
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    // Two keys at one time make a step: at exactly that time the earlier key's value is returned,
    // and past it interpolation starts from the later key.
    if (t <= keys[i].time) {
      const auto& a = keys[i - 1];
      const auto& b = keys[i];
      float span = b.time - a.time;
      float u = span > 0.0f ? (t - a.time) / span : 1.0f;
      return a.value + (b.value - a.value) * u;
    }
  }
  return keys.back().value;
}

}  // namespace

void AnimationPlayer::setFields(const FieldReader& f) {
  f.read("autoplay", autoplay);
  const Json& list = f.raw("clips");
  for (const Json& c : list.items()) {
    Clip clip;
    clip.name = c["name"].asString();
    const std::string where = "field 'clips': clip '" + clip.name + "'";
    // A clip that cannot advance (or would never wrap) is left out, said once.
    const Json& length = c["length"];
    if (!length.isNumber() || !toFloat(length.asNumber(), clip.length) ||
        !std::isfinite(clip.length) || !(clip.length > 0.0f)) {
      f.refuse(where + " needs a length in seconds, finite and above 0; the clip is left out");
      continue;
    }
    clip.loop = c["loop"].asBool();
    for (const Json& t : c["tracks"].items()) {
      Track track;
      track.path = t["path"].asString();
      // An unknown property drops the whole track without a message, while a bad key below drops
      // only itself.
      if (!parseProperty(t["property"].asString(), track.property)) continue;
      for (const Json& k : t["keys"].items()) {
        Key key{};
        if (!k[0].isNumber() || !k[1].isNumber() || !toFloat(k[0].asNumber(), key.time) ||
            !toFloat(k[1].asNumber(), key.value)) {
          f.refuse(where +
                   " has a key that is not two numbers a float can hold; the key is left out");
          continue;
        }
        track.keys.push_back(key);
      }
      clip.tracks.push_back(std::move(track));
    }
    clips.push_back(std::move(clip));
  }
}

void AnimationPlayer::onCreate() {
  if (!autoplay.empty()) play(autoplay);
}

// The first clip of that name wins, so a later duplicate cannot be reached by name. The pointer
// leads into `clips` and must not be kept across a change to that vector.
AnimationPlayer::Clip* AnimationPlayer::findClip(std::string_view name) {
  for (auto& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

const AnimationPlayer::Clip* AnimationPlayer::findClip(std::string_view name) const {
  for (auto& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

// An unknown name returns before anything is stopped, so the current clip plays on. `enabled` is
// left alone: a disabled clip is marked as playing but waits at time 0 until it is enabled.
bool AnimationPlayer::play(std::string_view name, float speed) {
  Clip* clip = findClip(name);
  if (!clip) return false;
  for (auto& c : clips) c.playing = false;
  clip->playing = true;
  clip->fresh = true;
  clip->time = 0.0f;
  clip->speed = speed;
  return true;
}

void AnimationPlayer::stop(std::string_view name) {
  if (Clip* c = findClip(name)) c->playing = false;
}

void AnimationPlayer::stopAll() {
  for (auto& c : clips) c.playing = false;
}

// Disabling works as a pause: advance skips the clip, its time is kept, and isPlaying still
// answers true.
void AnimationPlayer::setEnabled(std::string_view name, bool enabled) {
  if (Clip* c = findClip(name)) c->enabled = enabled;
}

bool AnimationPlayer::isPlaying(std::string_view name) const {
  const Clip* c = findClip(name);
  return c && c->playing;
}

bool AnimationPlayer::isPlaying() const {
  for (auto& c : clips)
    if (c.playing) return true;
  return false;
}

void AnimationPlayer::advance(float dt) {
  for (auto& clip : clips) {
    if (!clip.playing || !clip.enabled) continue;
    if (clip.fresh) {
      clip.fresh = false;  // the time-0 pose shows in the frame the clip was started
    } else {
      clip.time += dt * clip.speed;
    }
    if (!(clip.length > 0.0f) || !std::isfinite(clip.time)) {
      clip.time = 0.0f;  // a clip set up in code with no length holds its first pose
    } else if (clip.loop) {
      // One step however many lengths the frame covers; fmod is exact, so 0 <= time < length.
      if (clip.time >= clip.length || clip.time < 0.0f)
        clip.time = std::fmod(clip.time, clip.length);
      // fmod keeps the sign of the time, which is negative when a clip runs backwards: with length
      // 2, a time of -0.5 becomes 1.5.
      if (clip.time < 0.0f) clip.time += clip.length;
      // Adding the length to a tiny negative time can round to the length itself, which would
      // break time < length.
      if (!(clip.time < clip.length)) clip.time = 0.0f;
    } else if (clip.time >= clip.length) {
      // The last step usually overshoots, so the time is clamped and applied once more before the
      // clip stops; otherwise the final pose would be missed.
      clip.time = clip.length;
      apply(clip);
      clip.playing = false;
      continue;
    }
    apply(clip);
  }
}

void AnimationPlayer::apply(const Clip& clip) {
  for (const Track& track : clip.tracks) {
    GameObject* target = track.path.empty() ? &object() : object().find(track.path);
    if (!target) continue;
    float v = sample(track.keys, clip.time);
    // Position and scale are read afresh for each track, so an x track and a y track on one object
    // combine: the second keeps what the first wrote.
    Vec2 p = target->localPosition();
    Vec2 s = target->localScale();
    switch (track.property) {
      case Property::X:
        target->setLocalPosition({v, p.y});
        break;
      case Property::Y:
        target->setLocalPosition({p.x, v});
        break;
      case Property::ScaleX:
        target->setLocalScale({v, s.y});
        break;
      case Property::ScaleY:
        target->setLocalScale({s.x, v});
        break;
      case Property::Scale:
        target->setLocalScale({v, v});
        break;
      case Property::Alpha:
        target->setAlpha(v);
        break;
    }
  }
}

}  // namespace kaiwa
