#include "engine/sdl/mixer_library.h"

#include <map>
#include <memory>
#include <mutex>

#include "engine/core/shared_library.h"

namespace kaiwa::sdl {

const MixerLibrary* MixerLibrary::open(const std::string& file, std::string& error) {
  static std::mutex lock;
  // Never destroyed: a mixer may still be closing while static destructors run.
  static auto* loaded = new std::map<std::string, std::unique_ptr<MixerLibrary>>();
  const std::lock_guard<std::mutex> guard(lock);
  if (auto it = loaded->find(file); it != loaded->end()) return it->second.get();

  SharedLibrary so;
  if (!so.open(file, error)) return nullptr;
  auto library = std::make_unique<MixerLibrary>();
#define KAIWA_MIXER_RESOLVE(name)                 \
  if (!so.resolve(library->name, #name, error)) { \
    so.close(); /* nothing of it was used */      \
    return nullptr;                               \
  }
  KAIWA_MIXER_FUNCTIONS(KAIWA_MIXER_RESOLVE)
#undef KAIWA_MIXER_RESOLVE
  return loaded->emplace(file, std::move(library)).first->second.get();
}

}  // namespace kaiwa::sdl
