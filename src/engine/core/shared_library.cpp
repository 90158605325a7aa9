/*
 * Wraps dlopen, dlsym and dlclose around one handle, which is null while nothing is loaded.
 */
#include "engine/core/shared_library.h"

#include <dlfcn.h>

namespace kaiwa {

Result<> SharedLibrary::open(const std::string& file) {
  close();
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    // dlerror clears the message as it returns it, so it is called once.
    const char* why = dlerror();
    return fail(why ? why : file + ": cannot be loaded");
  }
  file_ = file;
  return success();
}

void* SharedLibrary::symbol(const char* name) const {
  return handle_ ? dlsym(handle_, name) : nullptr;
}

void SharedLibrary::close() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace kaiwa
