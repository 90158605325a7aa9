#pragma once
// Turns the world's AudioSource components into sound with SDL2_mixer. Each source gets a
// mixer channel of its own (the game's five: one music, four effects), polled once per frame:
// a play or stop since the last frame (the source's counters) restarts or halts its channel,
// a looping source loops without a gap, the volume follows the source, and a clip that ended
// is reported back to its source. Pitch is kept by the source as a value and not applied.
//
// Clips are loaded once per resource path and shared. Without an audio device (CI, Xvfb) one
// log line says so and everything else runs unchanged, silent.

#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/handle.h"

struct Mix_Chunk;

namespace kaiwa {
class Log;
class World;
}  // namespace kaiwa

namespace kaiwa::sdl {

class AudioMixer {
 public:
  enum class Device { Open, None };
  // Opens the default audio device unless `device` is None.
  AudioMixer(std::string resource_root, Log& log, Device device = Device::Open);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  bool available() const { return open_; }
  // Once per frame, after the game's hooks.
  void sync(World& world);
  void setPaused(bool paused);
  // Drops clips no live source names.
  void reclaim(World& world);

  size_t channels() const { return channels_.size(); }
  size_t clips() const { return chunks_.size(); }

 private:
  struct Channel {
    Handle<AudioSource> source;
    bool bound = false;  // serves a source, which may have been destroyed since
    unsigned plays = 0;
    unsigned stops = 0;
    int volume = -1;
    bool started = false;  // we asked the mixer to play and have not seen it end
  };
  Mix_Chunk* clip(const std::string& path);
  void play(int index, AudioSource& source);

  std::string root_;
  Log& log_;
  bool open_ = false;
  bool paused_ = false;
  std::vector<Channel> channels_;  // index = mixer channel
  std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace kaiwa::sdl
