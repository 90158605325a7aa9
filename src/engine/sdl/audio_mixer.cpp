#include "engine/sdl/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/file_io.h"
#include "engine/core/object.h"
#include "engine/core/shared_library.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace kaiwa::sdl {

namespace {

void collect(GameObject& o, std::vector<AudioSource*>& out) {
  if (!o.alive()) return;
  for (auto& c : o.components())
    if (auto* s = dynamic_cast<AudioSource*>(c.get()); s && s->alive()) out.push_back(s);
  for (auto& child : o.children()) collect(*child, out);
}

std::vector<AudioSource*> sourcesOf(World& world) {
  std::vector<AudioSource*> out;
  for (auto& root : world.roots()) collect(*root, out);
  return out;
}

// alsa-lib prints its own complaints about a missing sound card straight to stderr, around
// our one log line. SDL loads the library at run time; loading it first lets us hand it a
// handler that says nothing. Without the library there is nothing to quieten.
void sayNothing(const char*, int, const char*, int, const char*, ...) {}

void quietenAlsa() {
  static const bool done = [] {
    SharedLibrary alsa;  // kept loaded on purpose: the handler must stay installed
    int (*set)(decltype(&sayNothing)) = nullptr;
    if (!alsa.open("libasound.so.2") || !alsa.resolve(set, "snd_lib_error_set_handler"))
      return false;
    set(&sayNothing);
    return true;
  }();
  (void)done;
}

// The device is asked for the mix's own format, and SDL converts to whatever it plays. 512
// samples at 22050 Hz are 23 ms a buffer.
constexpr SDL_AudioFormat kFormat = AUDIO_S16SYS;
constexpr int kChannels = 1;
constexpr int kSamples = 512;
constexpr int kAllowedChanges = 0;

// Why there is no sound, from SDL's last error.
std::string noDevice() {
  return std::string("no audio device (") + SDL_GetError() + ")";
}

bool safePath(const std::string& path) {
  return !path.empty() && path.front() != '/' && path.find("..") == std::string::npos &&
         path.find('\0') == std::string::npos;
}

}  // namespace

AudioMixer::AudioMixer(std::string resource_root, Log& log, Device device,
                       std::function<void()> before_open)
    : root_(std::move(resource_root)), log_(log) {
  if (device == Device::None) {
    log_.write("audio: off; the game runs silent");
    return;
  }
  before_open_ = std::move(before_open);
  unstarted_ = true;
  if (device == Device::Open) startOpening();
}

void AudioMixer::startOpening() {
  if (!unstarted_) return;
  unstarted_ = false;
  opening_ = Opening::Running;
  opener_ = SDL_CreateThread(
      [](void* self) {
        static_cast<AudioMixer*>(self)->openDevice();
        return 0;
      },
      "kaiwa-audio-open", this);
  // Without threads (a browser without shared memory) the device opens right here; the
  // result is taken up by the next call as usual.
  if (!opener_) openDevice();
}

// The game's thread starts and stops no SDL subsystem while this runs: SDL_Init is done
// before, and the destructor joins first.
void AudioMixer::joinOpener() {
  if (!opener_) return;
  SDL_WaitThread(opener_, nullptr);
  opener_ = nullptr;
}

void SDLCALL AudioMixer::feed(void* mix, Uint8* out, int bytes) {
  static_cast<ChannelMix*>(mix)->mix(reinterpret_cast<int16_t*>(out),
                                     static_cast<size_t>(bytes) / sizeof(int16_t));
}

void AudioMixer::openDevice() {
  if (before_open_) before_open_();
  quietenAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failure_ = noDevice();
    opening_ = Opening::Failed;
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kFrequency;
  want.format = kFormat;
  want.channels = kChannels;
  want.samples = kSamples;
  want.callback = &AudioMixer::feed;
  want.userdata = &mix_;  // not touched by the game's thread until Open is published
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, kAllowedChanges);
  if (id == 0) {
    failure_ = noDevice();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    opening_ = Opening::Failed;
    return;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  opened_ = std::to_string(kFrequency) + " Hz mono on " + (driver ? driver : "an unnamed driver");
  device_ = id;
  SDL_PauseAudioDevice(id, 0);  // silence until a channel plays
  opening_ = Opening::Open;
}

void AudioMixer::finishOpening() {
  joinOpener();
  const Opening result = opening_.exchange(Opening::Done);
  if (result == Opening::Open) {
    open_ = true;
    log_.write("audio: mixing " + opened_);
  } else if (result == Opening::Failed) {
    log_.write("audio: " + failure_ + "; the game runs silent");
  }
}

template <class F>
auto AudioMixer::locked(F&& f) {
  SDL_LockAudioDevice(device_);
  struct Unlock {
    SDL_AudioDeviceID id;
    ~Unlock() { SDL_UnlockAudioDevice(id); }
  } unlock{device_};
  return f(mix_);
}

bool AudioMixer::ready() {
  const Opening state = opening_.load();
  if (state == Opening::Open || state == Opening::Failed) {
    finishOpening();
    if (open_ && paused_) locked([](ChannelMix& m) { m.setPaused(true); });
  }
  return open_;
}

bool AudioMixer::waitUntilReady() {
  startOpening();
  joinOpener();
  return ready();
}

AudioMixer::~AudioMixer() {
  joinOpener();
  if (!open_ && opening_.load() != Opening::Open) return;
  // Closing waits for the callback to return; the clips and streams go after it.
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<AudioMixer::Clip> AudioMixer::load(const std::string& path) {
  const std::string file = root_ + "/" + path;
  std::string why;
  std::FILE* in = openRegularFile(file, &why);
  if (!in) {
    log_.warn("audio: cannot load " + path + ": " + why);
    return nullptr;
  }
  auto clip = std::make_unique<Clip>();
  // A long plain PCM file is read as it plays; anything else (short, or encoded in a way only
  // SDL knows) is read whole by SDL.
  if (Result<WavLayout> layout = readWavLayout(in); layout && layout->data_bytes > kStreamAbove) {
    std::fclose(in);
    clip->streamed = true;
    clip->file = file;
    clip->layout = *layout;
    return clip;
  }
  std::rewind(in);
  SDL_RWops* rw = SDL_RWFromFP(in, SDL_TRUE);
  if (!rw) {
    std::fclose(in);
    log_.warn(std::string("audio: cannot load ") + path + ": " + SDL_GetError());
    return nullptr;
  }
  Result<std::vector<int16_t>> samples = loadWholeClip(rw, kFrequency);
  if (!samples) {
    log_.warn("audio: cannot load " + path + ": " + samples.reason());
    return nullptr;
  }
  clip->samples = std::move(*samples);
  return clip;
}

const AudioMixer::Clip* AudioMixer::clip(const std::string& path) {
  auto it = clips_.find(path);
  if (it != clips_.end()) return it->second.get();
  std::unique_ptr<Clip> loaded;
  if (!safePath(path))
    log_.warn("audio: refused clip path '" + path + "'");
  else
    loaded = load(path);
  return clips_.emplace(path, std::move(loaded)).first->second.get();
}

void AudioMixer::halt(size_t index) {
  Channel& ch = channels_[index];
  locked([index](ChannelMix& m) { m.halt(index); });
  ch.clip = nullptr;
  ch.stream.reset();  // the mix no longer reads its ring
}

void AudioMixer::play(size_t index, AudioSource& source) {
  halt(index);
  Channel& ch = channels_[index];
  if (source.clip().empty()) return;  // an empty slot plays nothing
  const Clip* c = clip(source.clip());
  if (!c) return;
  if (!c->streamed) {
    locked(
        [&](ChannelMix& m) { m.play(index, c->samples.data(), c->samples.size(), source.loop()); });
  } else {
    Result<std::unique_ptr<WavStream>> stream =
        WavStream::open(c->file, c->layout, source.loop(), kFrequency);
    if (!stream) {
      log_.warn("audio: cannot read " + source.clip() + ": " + stream.reason());
      return;
    }
    ch.stream = std::move(*stream);
    ch.path = source.clip();
    locked([&](ChannelMix& m) { m.play(index, ch.stream->ring()); });
  }
  ch.clip = c;
}

void AudioMixer::sync(World& world) {
  if (!ready()) return;
  std::vector<AudioSource*> sources = sourcesOf(world);
  // A channel whose source was destroyed (its handle turned null) or left the tree falls
  // silent, and is free for a new source.
  for (size_t i = 0; i < channels_.size(); ++i) {
    Channel& ch = channels_[i];
    if (!ch.bound) continue;
    if (!ch.source || std::find(sources.begin(), sources.end(), ch.source.get()) == sources.end()) {
      halt(i);
      ch = Channel{};
    }
  }
  for (AudioSource* s : sources) {
    // Matched by the source's life, not its address: a new source may sit where a freed one was.
    const Handle<AudioSource> handle = s->handle<AudioSource>();
    auto it = std::find_if(channels_.begin(), channels_.end(),
                           [&](const Channel& c) { return c.bound && c.source.refersTo(handle); });
    if (it == channels_.end()) {
      it = std::find_if(channels_.begin(), channels_.end(),
                        [](const Channel& c) { return !c.bound; });
      if (it == channels_.end()) {
        channels_.emplace_back();
        const size_t count = channels_.size();
        locked([count](ChannelMix& m) { m.resize(count); });
        it = std::prev(channels_.end());
      }
      halt(static_cast<size_t>(it - channels_.begin()));
      *it = Channel{};
      it->source = handle;
      it->bound = true;
    }
    const size_t index = static_cast<size_t>(it - channels_.begin());
    Channel& ch = *it;
    if (!s->activeAndAlive()) {
      // A source on a hidden object is silent, as a disabled player is.
      if (ch.clip) halt(index);
      ch.plays = s->playCount();
      ch.stops = s->stopCount();
      continue;
    }
    const int volume = static_cast<int>(std::lround(s->volume() * ChannelMix::kMaxVolume));
    if (volume != ch.volume) {
      locked([&](ChannelMix& m) { m.setVolume(index, volume); });
      ch.volume = volume;
    }
    if (s->playCount() != ch.plays || s->stopCount() != ch.stops) {
      // Whatever happened since the last frame, the source's state says how it ended.
      ch.plays = s->playCount();
      ch.stops = s->stopCount();
      if (s->isPlaying())
        play(index, *s);
      else
        halt(index);
    } else if (locked([index](ChannelMix& m) { return m.takeEnded(index); })) {
      ch.clip = nullptr;
      ch.stream.reset();
      if (s->isPlaying()) s->finished();
    }
    if (ch.stream) {
      if (Result<> filled = ch.stream->fill(); !filled)
        log_.warn("audio: cannot read " + ch.path + ": " + filled.reason());
    }
  }
}

void AudioMixer::setPaused(bool paused) {
  paused_ = paused;
  if (!ready()) return;
  locked([paused](ChannelMix& m) { m.setPaused(paused); });
}

void AudioMixer::reclaim(World& world) {
  if (!ready()) return;
  std::set<std::string> used;
  for (AudioSource* s : sourcesOf(world)) used.insert(s->clip());
  // A clip still sounding on a channel stays, whatever its source names now; only this thread
  // starts a channel, so one that is silent now stays so.
  std::set<const Clip*> sounding;
  for (size_t i = 0; i < channels_.size(); ++i)
    if (channels_[i].clip && locked([i](ChannelMix& m) { return m.playing(i); }))
      sounding.insert(channels_[i].clip);
  for (auto it = clips_.begin(); it != clips_.end();) {
    if (used.count(it->first) || (it->second && sounding.count(it->second.get()))) {
      ++it;
      continue;
    }
    for (Channel& ch : channels_)
      if (ch.clip == it->second.get()) ch.clip = nullptr;
    it = clips_.erase(it);
  }
}

bool AudioMixer::playing(size_t channel) {
  if (!ready() || channel >= channels_.size()) return false;
  return locked([channel](ChannelMix& m) { return m.playing(channel); });
}

int AudioMixer::volume(size_t channel) {
  if (!ready() || channel >= channels_.size()) return 0;
  return locked([channel](ChannelMix& m) { return m.volume(channel); });
}

bool AudioMixer::paused() {
  if (!ready()) return false;
  return locked([](ChannelMix& m) { return m.paused(); });
}

size_t AudioMixer::heldClips() const {
  return static_cast<size_t>(std::count_if(
      clips_.begin(), clips_.end(), [](const auto& c) { return c.second && !c.second->streamed; }));
}

size_t AudioMixer::streams() const {
  return static_cast<size_t>(std::count_if(channels_.begin(), channels_.end(),
                                           [](const Channel& c) { return c.stream != nullptr; }));
}

}  // namespace kaiwa::sdl
