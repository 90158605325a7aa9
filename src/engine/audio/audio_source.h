#pragma once
// One audio channel: a clip, loop, volume 0..1, pitch, play from the start, stop. The source
// only records what the game asked for; the sdl back end turns it into sound, the headless one
// keeps silent, and tests read the record.

#include <string>

#include "engine/core/component.h"

namespace kaiwa {

class AudioSource : public Component {
 public:
  void setFields(const FieldReader& f) override;

  void setClip(std::string clip) { clip_ = std::move(clip); }
  const std::string& clip() const { return clip_; }
  void setLoop(bool loop) { loop_ = loop; }
  bool loop() const { return loop_; }
  void setVolume(float v) { volume_ = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
  float volume() const { return volume_; }
  void setPitch(float p) { pitch_ = p; }
  float pitch() const { return pitch_; }

  void play() {
    playing_ = true;
    ++play_count_;
    played_volume_ = volume_;
  }
  void stop() {
    playing_ = false;
    ++stop_count_;
  }
  bool isPlaying() const { return playing_; }
  // The back end reports that a non-looping clip has ended.
  void finished() { playing_ = false; }

  // Every play() and stop() bumps these, so the back end notices a restart of the same clip.
  unsigned playCount() const { return play_count_; }
  unsigned stopCount() const { return stop_count_; }
  // The volume the last play() started at: what a clip shorter than a frame is heard at,
  // whatever the volume is set to after it.
  float playedVolume() const { return played_volume_; }

 private:
  std::string clip_;
  bool loop_ = false;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool playing_ = false;
  unsigned play_count_ = 0;
  unsigned stop_count_ = 0;
  float played_volume_ = 0.0f;
};

}  // namespace kaiwa
