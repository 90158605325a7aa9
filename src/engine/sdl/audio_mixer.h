#pragma once
// Turns the world's AudioSource components into sound on SDL's audio device, mixed by our own
// ChannelMix in the audio callback. Each source gets a channel of its own (the game's five:
// one music, four effects), polled once per frame: a play or stop since the last frame (the
// source's counters) restarts or halts its channel, a looping source loops without a gap, the
// volume follows the source, and a clip that ended is reported back to its source. Pitch is
// kept by the source as a value and not applied.
//
// Clips are loaded once per resource path, shared and reclaimed. A short clip is held whole in
// the mix's format (mono, 16-bit, 22050 Hz: the format the game's sounds are made in; a file in
// another format is converted once). A long one (the music) is streamed: only its layout is
// kept, and each play reads it from its file a piece at a time (WavStream), topped up here once
// per frame. Without an audio device (CI, Xvfb) one log line says so and everything else runs
// unchanged, silent; a clip that cannot be read is one log line and silence for its source.
//
// The device is opened on a thread of its own, so the window and its first frame never wait
// for a sound server or a missing card. A window starts that thread only once its first frame
// is on screen (Device::Later, startOpening), so that opening the device does not compete with
// making that frame. Until the device is open the mixer only watches: a source that is playing
// when it opens starts then (music asked for at start-up is heard), and the log line about the
// device is written by the next call on the game's thread.
//
// Threads: the callback runs on SDL's audio thread; every call into the ChannelMix from the
// game's thread holds the device's lock for a few assignments only (never over a file read),
// and the streams' rings are handed over without a lock.

#include <SDL_audio.h>
#include <SDL_thread.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/channel_mix.h"
#include "engine/core/handle.h"
#include "engine/sdl/wav_file.h"
#include "engine/sdl/wav_stream.h"

namespace kaiwa {
class Log;
class World;
}  // namespace kaiwa

namespace kaiwa::sdl {

class AudioMixer {
 public:
  enum class Device { Open, Later, None };
  static constexpr int kFrequency = 22050;
  // A clip with more sample bytes than this in its file is streamed rather than held whole.
  static constexpr size_t kStreamAbove = 256 * 1024;

  // Starts opening the default audio device when `device` is Open; Later: at startOpening().
  // SDL_Init must have run (its audio part is started here). `before_open`, when given, runs first
  // on the opening thread: tests hold the device back with it.
  AudioMixer(std::string resource_root, Log& log, Device device = Device::Open,
             std::function<void()> before_open = {});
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

  // What the mix is doing, for the tests' checks (all false / 0 without a device).
  bool playing(size_t channel);
  int volume(size_t channel);
  bool paused();
  size_t channels() const { return channels_.size(); }
  size_t clips() const { return clips_.size(); }
  // Clips held whole, and channels reading a clip from its file.
  size_t heldClips() const;
  size_t streams() const;

 private:
  // A clip as loaded: its samples, or where a streamed one lies in its file.
  struct Clip {
    std::vector<int16_t> samples;
    bool streamed = false;
    std::string file;
    WavLayout layout;
  };
  struct Channel {
    Handle<AudioSource> source;
    bool bound = false;  // serves a source, which may have been destroyed since
    unsigned plays = 0;
    unsigned stops = 0;
    int volume = -1;
    const Clip* clip = nullptr;  // what the mix was last told to play
    std::unique_ptr<WavStream> stream;
    std::string path;
  };
  enum class Opening { Running, Open, Failed, Done };
  void openDevice();
  void joinOpener();
  // On the game's thread: takes the result of the opening once it is there. True when open.
  bool ready();
  void finishOpening();
  const Clip* clip(const std::string& path);
  std::unique_ptr<Clip> load(const std::string& path);
  void play(size_t index, AudioSource& source);
  void halt(size_t index);
  // Runs `f` on the mix with the callback held off.
  template <class F>
  auto locked(F&& f);
  static void SDLCALL feed(void* mix, Uint8* out, int bytes);

  std::string root_;
  Log& log_;
  std::atomic<Opening> opening_{Opening::Done};
  // Written by the opening thread before it publishes Open: the device, and the log line's
  // "22050 Hz mono on pulseaudio".
  SDL_AudioDeviceID device_ = 0;
  std::string opened_;
  std::string failure_;  // written by the opening thread before it publishes Failed
  // An SDL thread, not a std::thread: SDL frees the per-thread error text it keeps only for
  // threads it started itself.
  SDL_Thread* opener_ = nullptr;
  std::function<void()> before_open_;
  bool unstarted_ = false;  // the opening waits for startOpening()
  bool open_ = false;
  bool paused_ = false;            // what the game asked for
  ChannelMix mix_;                 // read by the callback once the device is open
  std::vector<Channel> channels_;  // index = mix channel
  std::map<std::string, std::unique_ptr<Clip>> clips_;  // null: could not be loaded
};

}  // namespace kaiwa::sdl
