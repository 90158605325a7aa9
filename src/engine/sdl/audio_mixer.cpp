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
#include "engine/sdl/library_versions.h"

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

// What the mixer asks the device for; the probe asks the same, so a device that passes it is
// one the mixer can open. It is the format the game's sounds are made in (tools/make_sounds.py:
// mono, 22050 Hz, 16 bit), and SDL converts the mix to whatever the device plays: a clip then
// loads as its file's samples. Mixed at 44.1 kHz stereo, the 64-second music alone was held
// as 11 MB, and its conversion took 35 MB at its peak. 512 samples are the latency 1024 had
// at twice the rate.
constexpr int kFrequency = 22050;
constexpr Uint16 kFormat = AUDIO_S16SYS;
constexpr int kChannels = 1;
constexpr int kSamples = 512;
constexpr int kAllowedChanges = 0;

// Opens and closes the default device: SDL2_mixer is loaded only when this works. The device
// may still go away before the mixer opens it; that open is checked as well.
bool deviceOpens() {
  SDL_AudioSpec want{};
  want.freq = kFrequency;
  want.format = kFormat;
  want.channels = kChannels;
  want.samples = kSamples;  // no callback: a queued device, never fed
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, kAllowedChanges);
  if (id == 0) return false;
  SDL_CloseAudioDevice(id);
  return true;
}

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
                       std::function<void()> before_open, std::string library_file)
    : root_(std::move(resource_root)), log_(log), library_file_(std::move(library_file)) {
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

void AudioMixer::openDevice() {
  if (before_open_) before_open_();
  quietenAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failure_ = noDevice();
    opening_ = Opening::Failed;
    return;
  }
  auto fail = [this](std::string reason) {
    failure_ = std::move(reason);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    opening_ = Opening::Failed;
  };
  if (!deviceOpens()) return fail(noDevice());
  const Result<const MixerLibrary*> loaded = MixerLibrary::open(library_file_);
  if (!loaded) return fail("no SDL2_mixer (" + loaded.reason() + ")");
  const MixerLibrary* mix = *loaded;
  if (mix->Mix_OpenAudioDevice(kFrequency, kFormat, kChannels, kSamples, nullptr,
                               kAllowedChanges) != 0)
    return fail(noDevice());
  mix->Mix_AllocateChannels(0);
  const char* driver = SDL_GetCurrentAudioDriver();
  opened_ = "SDL2_mixer " + versionText(*mix->Mix_Linked_Version()) + " on " +
            (driver ? driver : "an unnamed driver");
  mix_ = mix;
  opening_ = Opening::Open;
}

void AudioMixer::finishOpening() {
  joinOpener();
  const Opening result = opening_.exchange(Opening::Done);
  if (result == Opening::Open) {
    open_ = true;
    log_.write("audio: " + opened_);
  } else if (result == Opening::Failed) {
    log_.write("audio: " + failure_ + "; the game runs silent");
  }
}

bool AudioMixer::ready() {
  const Opening state = opening_.load();
  if (state == Opening::Open || state == Opening::Failed) {
    finishOpening();
    if (open_ && paused_) {
      mix_->Mix_Pause(-1);
      mixer_paused_ = true;
    }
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
  mix_->Mix_HaltChannel(-1);
  for (auto& [path, chunk] : chunks_)
    if (chunk) mix_->Mix_FreeChunk(chunk);
  mix_->Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* AudioMixer::clip(const std::string& path) {
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* chunk = nullptr;
  if (!safePath(path)) {
    log_.warn("audio: refused clip path '" + path + "'");
  } else {
    const std::string file = root_ + "/" + path;
    std::string why;
    if (std::FILE* in = openRegularFile(file, &why)) {
      if (SDL_RWops* rw = SDL_RWFromFP(in, SDL_TRUE)) {
        chunk = mix_->Mix_LoadWAV_RW(rw, 1);
      } else {
        std::fclose(in);
      }
      if (!chunk) why = SDL_GetError();
    }
    if (!chunk) log_.warn("audio: cannot load " + path + ": " + why);
  }
  chunks_.emplace(path, chunk);
  return chunk;
}

void AudioMixer::play(int index, AudioSource& source) {
  Channel& ch = channels_[static_cast<size_t>(index)];
  mix_->Mix_HaltChannel(index);
  ch.started = false;
  if (source.clip().empty()) return;  // an empty slot plays nothing
  Mix_Chunk* chunk = clip(source.clip());
  if (!chunk) return;
  if (mix_->Mix_PlayChannelTimed(index, chunk, source.loop() ? -1 : 0, -1) != index) return;
  ch.started = true;
  if (mixer_paused_)
    mix_->Mix_Pause(index);  // a channel started while suspended waits for the resume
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
      mix_->Mix_HaltChannel(static_cast<int>(i));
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
        mix_->Mix_AllocateChannels(static_cast<int>(channels_.size()));
        it = std::prev(channels_.end());
      }
      *it = Channel{};
      it->source = handle;
      it->bound = true;
    }
    const int index = static_cast<int>(it - channels_.begin());
    Channel& ch = *it;
    if (!s->activeAndAlive()) {
      // A source on a hidden object is silent, as a disabled player is.
      if (ch.started) mix_->Mix_HaltChannel(index);
      ch.started = false;
      ch.plays = s->playCount();
      ch.stops = s->stopCount();
      continue;
    }
    const int volume = static_cast<int>(std::lround(s->volume() * MIX_MAX_VOLUME));
    if (volume != ch.volume) {
      mix_->Mix_Volume(index, volume);
      ch.volume = volume;
    }
    if (s->playCount() != ch.plays || s->stopCount() != ch.stops) {
      // Whatever happened since the last frame, the source's state says how it ended.
      ch.plays = s->playCount();
      ch.stops = s->stopCount();
      if (s->isPlaying()) {
        play(index, *s);
      } else {
        mix_->Mix_HaltChannel(index);
        ch.started = false;
      }
    } else if (ch.started && !mixer_paused_ && !mix_->Mix_Playing(index)) {
      ch.started = false;
      if (s->isPlaying()) s->finished();
    }
  }
}

void AudioMixer::setPaused(bool paused) {
  paused_ = paused;
  if (!ready() || paused == mixer_paused_) return;
  mixer_paused_ = paused;
  if (paused)
    mix_->Mix_Pause(-1);
  else
    mix_->Mix_Resume(-1);
}

void AudioMixer::reclaim(World& world) {
  if (!ready()) return;
  std::set<std::string> used;
  for (AudioSource* s : sourcesOf(world)) used.insert(s->clip());
  // A clip still sounding on a channel stays, whatever its source names now.
  for (size_t i = 0; i < channels_.size(); ++i)
    if (mix_->Mix_Playing(static_cast<int>(i)))
      if (Mix_Chunk* c = mix_->Mix_GetChunk(static_cast<int>(i)))
        for (auto& [path, chunk] : chunks_)
          if (chunk == c) used.insert(path);
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    if (used.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second) mix_->Mix_FreeChunk(it->second);
    it = chunks_.erase(it);
  }
}

}  // namespace kaiwa::sdl
