#pragma once
// SDL2_mixer, loaded at run time rather than linked. The library pulls in a dozen decoders and
// sound servers we never use (the game plays only WAV files), which cost resident memory and
// loader time at every start; loaded only once an audio device is known to open, a machine
// without sound never maps it at all.
//
// `open` loads a library file once per process and resolves exactly the functions the mixer
// calls (and `Mix_Paused`, which the tests read); the table it returns is complete, immutable
// and lives until the process ends (the library is never unloaded: a mixer may be closing it
// while static destructors run, and GLib under its decoders cannot be unloaded anyway). A file
// that cannot be loaded, or that lacks one of the functions, gives nothing and one sentence
// saying what is missing. Safe to call from any thread.
//
// `Mix_LoadWAV` and `Mix_PlayChannel` are macros before SDL2_mixer 2.6, `Mix_GetError` still
// is: the table holds the functions under them (`Mix_LoadWAV_RW`, `Mix_PlayChannelTimed`), and
// the mixer's errors are SDL's (`SDL_GetError`).

#include <SDL_mixer.h>

#include <string>

#include "engine/core/result.h"

namespace kaiwa::sdl {

#define KAIWA_MIXER_FUNCTIONS(X) \
  X(Mix_Linked_Version)          \
  X(Mix_OpenAudioDevice)         \
  X(Mix_CloseAudio)              \
  X(Mix_AllocateChannels)        \
  X(Mix_LoadWAV_RW)              \
  X(Mix_FreeChunk)               \
  X(Mix_PlayChannelTimed)        \
  X(Mix_HaltChannel)             \
  X(Mix_Playing)                 \
  X(Mix_Paused)                  \
  X(Mix_Pause)                   \
  X(Mix_Resume)                  \
  X(Mix_Volume)                  \
  X(Mix_GetChunk)

struct MixerLibrary {
  static constexpr const char* kFile = "libSDL2_mixer-2.0.so.0";

  // The loaded table, or the reason it cannot load ("libX.so: cannot open shared object file:
  // ..." or "libX.so has no Mix_Volume").
  static Result<const MixerLibrary*> open(const std::string& file);

#define KAIWA_MIXER_POINTER(name) decltype(&::name) name = nullptr;
  KAIWA_MIXER_FUNCTIONS(KAIWA_MIXER_POINTER)
#undef KAIWA_MIXER_POINTER
};

}  // namespace kaiwa::sdl
