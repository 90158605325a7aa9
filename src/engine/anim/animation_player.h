#pragma once
// An animation player with named clips keyframed on local position, scale and alpha of its
// own object or of objects below it. Clips advance at the animations step of the frame, after
// the late ticks; a clip started in a late tick shows its time-0 pose in that same frame.
//
// Clip content: {"name": "fade_out", "length": 0.5, "loop": false,
//                "tracks": [{"path": "", "property": "alpha", "keys": [[0, 0], [0.5, 1]]}]}
// Properties: "x", "y", "scale_x", "scale_y", "scale" (both), "alpha". Keys interpolate linearly.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace kaiwa {

class AnimationPlayer : public Component {
 public:
  enum class Property { X, Y, ScaleX, ScaleY, Scale, Alpha };
  struct Key {
    float time;
    float value;
  };
  struct Track {
    std::string path;
    Property property = Property::Alpha;
    std::vector<Key> keys;
  };
  struct Clip {
    std::string name;
    float length = 0.0f;
    bool loop = false;
    std::vector<Track> tracks;
    // Play state.
    bool enabled = true;
    bool playing = false;
    bool fresh = false;  // started since the last advance
    float time = 0.0f;
    float speed = 1.0f;
  };

  void setFields(const FieldReader& f) override;
  void onCreate() override;
  unsigned frameHooks() const final { return kAnimation; }

  // Plays `name` from time 0 at `speed`, stopping the other clips; false if there is no such clip.
  bool play(std::string_view name, float speed = 1.0f);
  void stop(std::string_view name);
  void stopAll();
  void setEnabled(std::string_view name, bool enabled);
  bool isPlaying(std::string_view name) const;
  bool isPlaying() const;
  bool hasClip(std::string_view name) const { return findClip(name) != nullptr; }

  // Called by the world once per frame with the frame's game time.
  void advance(float dt);

  std::vector<Clip> clips;
  std::string autoplay;  // a clip to play when created

 private:
  Clip* findClip(std::string_view name);
  const Clip* findClip(std::string_view name) const;
  void apply(const Clip& clip);
};

}  // namespace kaiwa
