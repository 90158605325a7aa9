// In the browser SDL2_mixer is linked into the program (there is nothing to load at run
// time): the table points straight at its functions.

#include "engine/sdl/mixer_library.h"

namespace kaiwa::sdl {

Result<const MixerLibrary*> MixerLibrary::open(const std::string&) {
  static const MixerLibrary linked = [] {
    MixerLibrary table;
#define KAIWA_MIXER_LINK(name) table.name = &::name;
    KAIWA_MIXER_FUNCTIONS(KAIWA_MIXER_LINK)
#undef KAIWA_MIXER_LINK
    return table;
  }();
  return &linked;
}

}  // namespace kaiwa::sdl
