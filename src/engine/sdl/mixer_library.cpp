#include "engine/sdl/mixer_library.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

namespace kaiwa::sdl {

namespace {

bool resolve(void* handle, const std::string& file, MixerLibrary& out, std::string& error) {
#define KAIWA_MIXER_RESOLVE(name)                                        \
  out.name = reinterpret_cast<decltype(out.name)>(dlsym(handle, #name)); \
  if (!out.name) {                                                       \
    error = file + " has no " #name;                                     \
    return false;                                                        \
  }
  KAIWA_MIXER_FUNCTIONS(KAIWA_MIXER_RESOLVE)
#undef KAIWA_MIXER_RESOLVE
  return true;
}

}  // namespace

const MixerLibrary* MixerLibrary::open(const std::string& file, std::string& error) {
  static std::mutex lock;
  // Never destroyed: a mixer may still be closing while static destructors run.
  static auto* loaded = new std::map<std::string, std::unique_ptr<MixerLibrary>>();
  const std::lock_guard<std::mutex> guard(lock);
  if (auto it = loaded->find(file); it != loaded->end()) return it->second.get();

  // RTLD_NOW: a library whose own dependencies do not resolve fails here, not in mid-game.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = why ? why : file + ": cannot be loaded";
    return nullptr;
  }
  auto library = std::make_unique<MixerLibrary>();
  if (!resolve(handle, file, *library, error)) {
    dlclose(handle);  // nothing of it was used
    return nullptr;
  }
  return loaded->emplace(file, std::move(library)).first->second.get();
}

}  // namespace kaiwa::sdl
