/*
 * Keeps one table of function pointers for each file name and hands out the stored one when asked
 * again. Only a complete table is stored, so a file that failed is tried afresh on the next call.
 */
#include "engine/sdl/mixer_library.h"

#include <map>
#include <memory>
#include <mutex>

#include "engine/core/shared_library.h"

namespace kaiwa::sdl {

Result<const MixerLibrary*> MixerLibrary::open(const std::string& file) {
  static std::mutex lock;
  // Never destroyed: a mixer may still be closing while static destructors run.
  static auto* loaded = new std::map<std::string, std::unique_ptr<MixerLibrary>>();
  // Held through the whole load, so two threads cannot both load the same file.
  const std::lock_guard<std::mutex> guard(lock);
  if (auto it = loaded->find(file); it != loaded->end()) return it->second.get();

  SharedLibrary so;
  if (Result<> opened = so.open(file); !opened) return fail(opened.reason());
  auto library = std::make_unique<MixerLibrary>();
// One name serves as both the member to fill and, through #name, the symbol to look up.
#define KAIWA_MIXER_RESOLVE(name)                                  \
  if (Result<> found = so.resolve(library->name, #name); !found) { \
    so.close(); /* nothing of it was used */                       \
    return fail(found.reason());                                   \
  }
  KAIWA_MIXER_FUNCTIONS(KAIWA_MIXER_RESOLVE)
#undef KAIWA_MIXER_RESOLVE
  return loaded->emplace(file, std::move(library)).first->second.get();
}

}  // namespace kaiwa::sdl
