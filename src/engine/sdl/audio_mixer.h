#pragma once
// Turns the world's AudioSource components into sound with SDL2_mixer. Each source gets a
// mixer channel of its own (the game's five: one music, four effects), polled once per frame:
// a play or stop since the last frame (the source's counters) restarts or halts its channel,
// a looping source loops without a gap, the volume follows the source, and a clip that ended
// is reported back to its source. Pitch is kept by the source as a value and not applied.
//
// Clips are loaded once per resource path and shared. Without an audio device (CI, Xvfb) one
// log line says so and everything else runs unchanged, silent.
//
// The device is opened on a thread of its own, so the window and its first frame never wait
// for a sound server or a missing card. A window starts that thread only once its first frame
// is on screen (Device::Later, startOpening), so that loading the mixer and its decoders does
// not compete with making that frame. Until the device is open the mixer only watches:
// a source that is playing when it opens starts then (music asked for at start-up is heard), and
// the log line about the device is written by the next call on the game's thread.
//
// SDL2_mixer itself is loaded on that thread (MixerLibrary), and only once a probe has shown
// that the default device opens: without sound the process never maps it. A library that is
// missing or incomplete counts as no device: one log line names what is missing.

#include <SDL_thread.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/handle.h"
#include "engine/sdl/mixer_library.h"

namespace kaiwa {
class Log;
class World;
}  // namespace kaiwa

namespace kaiwa::sdl {

class AudioMixer {
 public:
  enum class Device { Open, Later, None };
  // Starts opening the default audio device when `device` is Open; Later: at startOpening().
  // SDL_Init must have run (its audio part is started here). `before_open`, when given, runs first
  // on the opening thread: tests hold the device back with it. `library_file` is the SDL2_mixer to
  // load.
  AudioMixer(std::string resource_root, Log& log, Device device = Device::Open,
             std::function<void()> before_open = {},
             std::string library_file = MixerLibrary::kFile);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Starts opening a Device::Later mixer's device (once; nothing for the others).
  void startOpening();
  // True once the device is open (false while it is still opening).
  bool available() const { return open_; }
  // Waits for the opening to end (starting it if it waits for startOpening); true when there is
  // a device.
  bool waitUntilReady();
  // Once per frame, after the game's hooks.
  void sync(World& world);
  void setPaused(bool paused);
  // Drops clips no live source names.
  void reclaim(World& world);

  // The loaded SDL2_mixer once available() (nullptr before): for the tests' checks.
  const MixerLibrary* library() const { return open_ ? mix_ : nullptr; }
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
  enum class Opening { Running, Open, Failed, Done };
  void openDevice();
  void joinOpener();
  // On the game's thread: takes the result of the opening once it is there. True when open.
  bool ready();
  void finishOpening();
  Mix_Chunk* clip(const std::string& path);
  void play(int index, AudioSource& source);

  std::string root_;
  Log& log_;
  std::atomic<Opening> opening_{Opening::Done};
  std::string library_file_;
  // Written by the opening thread before it publishes Open: the loaded library, and the log
  // line's "SDL2_mixer 2.6.2 on pulseaudio".
  const MixerLibrary* mix_ = nullptr;
  std::string opened_;
  std::string failure_;  // written by the opening thread before it publishes Failed
  // An SDL thread, not a std::thread: SDL frees the per-thread error text it keeps only for
  // threads it started itself.
  SDL_Thread* opener_ = nullptr;
  std::function<void()> before_open_;
  bool unstarted_ = false;  // the opening waits for startOpening()
  bool open_ = false;
  bool paused_ = false;            // what the game asked for
  bool mixer_paused_ = false;      // what the mixer was told
  std::vector<Channel> channels_;  // index = mixer channel
  std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace kaiwa::sdl
